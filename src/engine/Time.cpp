/*
 * Stores the frame values the player writes and derives the tick clocks from them or from the
 * monotonic clock. In stepped mode both ticks follow the stored real time, so they move only when
 * BeginFrame or Reset changes it.
 */
#include "engine/Time.h"

#include <cmath>
#include <ctime>

namespace engine {
namespace {

int64_t MonotonicNanos() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

}  // namespace

uint64_t Time::tickMs() {
    // With base 100 and 1.5 seconds this gives 1600; rounding keeps a step just under a
    // millisecond from losing one.
    if (sStepped) return sTickBase + static_cast<uint64_t>(std::llround(sRealtime * 1000.0));
    return sTickBase + static_cast<uint64_t>(MonotonicNanos() / 1000000);
}

int64_t Time::HighResolutionTicks() {
    if (sStepped) return static_cast<int64_t>(std::llround(sRealtime * 1e9));
    return MonotonicNanos();
}

void Time::BeginFrame(double unscaledNow, double scaledNow, float unscaledDelta, float scaledDelta, int frame) {
    sRealtime = unscaledNow;
    sUnscaledTime = static_cast<float>(unscaledNow);
    sTime = static_cast<float>(scaledNow);
    sUnscaledDeltaTime = unscaledDelta;
    sDeltaTime = scaledDelta;
    sFrameCount = frame;
}

void Time::Reset() {
    sTime = sUnscaledTime = sDeltaTime = sUnscaledDeltaTime = 0;
    sFixedDeltaTime = 0.02f;
    sTimeScale = 1;
    sFrameCount = 0;
    sRealtime = 0;
    sTickBase = 0;
    // Returns the ticks to the monotonic clock; stepping must be chosen again afterwards.
    sStepped = false;
}

}  // namespace engine
