// Collects engine log lines (and, with the game log switched to the engine, game lines) for a test.
#pragma once

#include <string>
#include <vector>

#include "engine/Debug.h"

namespace testsupport {

class LogCapture {
public:
    struct Line {
        engine::LogType type;
        std::string text;
    };

    // `gameLines` routes the game log to the engine log for the capture's life.
    explicit LogCapture(bool gameLines = true);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Line>& lines() const { return mLines; }
    // How many lines contain `text`.
    int Count(const std::string& text) const;
    bool Has(const std::string& text) const { return Count(text) > 0; }
    void Clear() { mLines.clear(); }
    std::string Dump() const;

private:
    int mHook;
    bool mPrevious;
    std::vector<Line> mLines;
};

}  // namespace testsupport
