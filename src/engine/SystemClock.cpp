/*
 * Returns the held instant if one is set, else system time in microseconds.
 */
#include "engine/SystemClock.h"

namespace engine {

SystemClock::Instant SystemClock::Now() {
    if (sInstant) return *sInstant;
    return std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
}

}  // namespace engine
