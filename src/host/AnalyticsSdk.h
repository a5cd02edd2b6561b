// Stand-in for the analytics SDK: the dependency check (which finishes on a task
// thread on a device; here it completes at once) and the default application object.
#pragma once

#include <functional>

namespace host {

class AnalyticsSdk {
public:
    static void CheckAndFixDependenciesAsync(std::function<void(bool available)> done);
    static bool dependencyCheckStarted() { return sChecked; }
    static void ReleaseDefaultApp() { ++sReleased; }
    static int releasedCount() { return sReleased; }
    static void Reset() {
        sChecked = false;
        sReleased = 0;
    }

private:
    static inline bool sChecked = false;
    static inline int sReleased = 0;
};

}  // namespace host
