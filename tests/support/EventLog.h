// Records every event raised on the event bus while it lives, as "NAME:arg:arg".
#pragma once

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/FWArg.h"
#include "ui/OrlUI2DParent.h"

namespace testsupport {

// The observer captures this object's address, so copying is deleted and the destructor has to
// unregister it before the lines go away.
class EventLog {
public:
    EventLog() {
        mObserver = quillon::OrlUI2DParent::AddObserver(
            [this](std::string_view name, std::span<const quillon::FWArg> args) {
                // An event without arguments is recorded as its bare name, with no colon.
                std::string line(name);
                for (const quillon::FWArg& arg : args) {
                    line += ":";
                    arg.AppendTo(line);
                }
                lines.push_back(line);
            });
    }
    ~EventLog() { quillon::OrlUI2DParent::RemoveObserver(mObserver); }
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    // Compares whole lines, arguments included: counting "A" does not find "A:1".
    int Count(std::string_view line) const { return static_cast<int>(std::count(lines.begin(), lines.end(), line)); }

    std::vector<std::string> lines;

private:
    int mObserver = 0;
};

}  // namespace testsupport
