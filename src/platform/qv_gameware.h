// Utility toolkit statics: the path of the application package file and the game clock.
// The clock is the device's wall clock in whole seconds plus the server's offset; tests
// set the device clock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quillon {

class qv_gameware {
public:
    // The engine's data path at first; the root object replaces it with the
    // application package ("<folder of the data path>/base.apk").
    static std::string dataPath;
    // Seconds to add to the device clock to get the server's time.
    static inline int32_t nSvrTimeDiff = 0;

    // Whole seconds of the device clock plus nSvrTimeDiff.
    static int32_t GetCurTime();
    // Holds the device clock at `seconds` (tests); nothing: the system clock again.
    static void SetDeviceClock(std::optional<int64_t> seconds) { sDeviceClock = seconds; }

private:
    static inline std::optional<int64_t> sDeviceClock;
};

}  // namespace quillon
