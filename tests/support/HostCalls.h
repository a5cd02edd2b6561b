// The calls the host activity stand-in recorded since a test last looked, each as
// "method(arg,arg)", so that a test can compare a whole sequence at once.
#pragma once

#include <string>
#include <vector>

#include "host/HostActivity.h"

namespace testsupport {

class HostCalls {
public:
    // Starts after the calls recorded so far.
    HostCalls() : mSeen(host::HostActivity::calls().size()) {}

    std::vector<std::string> Take() {
        std::vector<std::string> out;
        const auto& calls = host::HostActivity::calls();
        if (mSeen > calls.size()) mSeen = 0;  // the record was reset
        for (size_t i = mSeen; i < calls.size(); ++i) {
            std::string text = calls[i].method + "(";
            for (size_t a = 0; a < calls[i].args.size(); ++a) text += (a ? "," : "") + calls[i].args[a];
            out.push_back(text + ")");
        }
        mSeen = calls.size();
        return out;
    }

private:
    size_t mSeen;
};

}  // namespace testsupport
