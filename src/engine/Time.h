// The engine's clocks, as game code reads them. The player writes these values at
// the start of each frame; with a stepped clock every value follows the steps, so
// tests see exact times.
#pragma once

#include <cstdint>

namespace engine {

class Time {
public:
    static float time() { return sTime; }                     // scaled game time of this frame, seconds
    static float unscaledTime() { return sUnscaledTime; }     // unscaled time of this frame
    static float deltaTime() { return sDeltaTime; }           // scaled duration of the last frame
    static float unscaledDeltaTime() { return sUnscaledDeltaTime; }
    // The frame time for smooth motion: the last frame's scaled duration, which a stepped
    // clock gives exactly and the real-time loop paces at the target rate.
    static float smoothDeltaTime() { return sDeltaTime; }
    static float fixedDeltaTime() { return sFixedDeltaTime; }
    static float timeScale() { return sTimeScale; }
    static void setTimeScale(float scale) { sTimeScale = scale < 0 ? 0 : scale; }
    static int frameCount() { return sFrameCount; }
    static double realtimeSinceStartup() { return sRealtime; }

    // The system tick: milliseconds from the tick base, 64-bit, so it never wraps.
    static uint64_t tickMs();
    // Its low 32 bits: the wrapping tick count. Compare with wrapping subtraction.
    static uint32_t TickCount() { return static_cast<uint32_t>(tickMs()); }
    // High-resolution clock in ticks of `HighResolutionFrequency()` per second.
    static int64_t HighResolutionTicks();
    static int64_t HighResolutionFrequency() { return 1000000000; }

    // The tick starts from this base: under a stepped clock it follows the player's
    // unscaled time, under the real clock the monotonic clock. Tests pick a base near a
    // wrap of the 32-bit count to check wrapping arithmetic.
    static void SetTickBase(uint64_t base) { sTickBase = base; }
    static void UseSteppedClock(bool stepped) { sStepped = stepped; }
    static bool IsStepped() { return sStepped; }

    // Player-side writers.
    static void BeginFrame(double unscaledNow, double scaledNow, float unscaledDelta, float scaledDelta, int frame);
    static void SetFixedDeltaTime(float dt) { sFixedDeltaTime = dt; }
    static void SetFixedTime(float t) { sTime = t; }
    static void Reset();

private:
    static inline float sTime = 0;
    static inline float sUnscaledTime = 0;
    static inline float sDeltaTime = 0;
    static inline float sUnscaledDeltaTime = 0;
    static inline float sFixedDeltaTime = 0.02f;
    static inline float sTimeScale = 1;
    static inline int sFrameCount = 0;
    static inline double sRealtime = 0;
    static inline uint64_t sTickBase = 0;
    static inline bool sStepped = false;
};

}  // namespace engine
