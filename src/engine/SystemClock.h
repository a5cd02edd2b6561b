// The device's wall clock: the instant now (UTC) and the device's time zone, for the few
// readings of calendar time the game makes. Frame timing never reads it (that is `Time`).
// The stand-in device sits in GMT+8 unless told otherwise, so its readings do not depend
// on the machine it runs on; tests fix the instant and the zone.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace engine {

class SystemClock {
public:
    // A moment, counted from the Unix epoch.
    using Instant = std::chrono::sys_time<std::chrono::microseconds>;
    // What a wall clock shows, with no zone attached.
    using WallTime = std::chrono::local_time<std::chrono::microseconds>;

    static constexpr int32_t kDefaultZoneOffset = 8 * 3600;

    // The fixed instant, else the machine's clock.
    static Instant Now();
    // `instant` on the device's clock and on a UTC clock.
    static WallTime ToLocal(Instant instant) {
        return WallTime(instant.time_since_epoch() + std::chrono::seconds(sZoneOffset));
    }
    static WallTime ToUtc(Instant instant) { return WallTime(instant.time_since_epoch()); }
    static WallTime LocalNow() { return ToLocal(Now()); }
    static WallTime UtcNow() { return ToUtc(Now()); }

    // Seconds east of UTC.
    static int32_t ZoneOffset() { return sZoneOffset; }
    static void SetZoneOffset(int32_t seconds) { sZoneOffset = seconds; }
    // Holds the clock at `instant`; none: the machine's clock again.
    static void SetInstant(std::optional<Instant> instant) { sInstant = instant; }
    static void Reset() {
        sInstant.reset();
        sZoneOffset = kDefaultZoneOffset;
    }

private:
    static inline std::optional<Instant> sInstant;
    static inline int32_t sZoneOffset = kDefaultZoneOffset;
};

}  // namespace engine
