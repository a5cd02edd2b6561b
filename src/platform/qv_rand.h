// The process-wide linear congruential generator: the portable rand() of the C
// standard's example, with a second rule that shares its state. It starts at 1, so
// every run draws the same sequence until a caller seeds it. Main thread only.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace quillon {

class qv_rand {
public:
    static inline uint32_t g_next = 1;

    static void g_srand(uint32_t seed) { g_next = seed; }
    static uint32_t g_seed() { return g_next; }

    // min + x mod (max - min), from min up to max; an empty range gives min and draws nothing.
    static int32_t g_rand(int32_t min, int32_t max) {
        if (max <= min) return min;
        const int64_t range = static_cast<int64_t>(max) - min;
        return static_cast<int32_t>(min + static_cast<int64_t>(Step()) % range);
    }
    // From min up to max in steps of max / 32768; max must be positive and above min,
    // else min, with nothing drawn.
    static float g_rand(float min, float max) {
        if (!(max > 0.0f) || !(min < max)) return min;
        const float lo = std::ceil(min * 32768.0f / max);
        const int32_t low = lo > static_cast<float>(std::numeric_limits<int32_t>::min())
                                ? static_cast<int32_t>(lo)
                                : std::numeric_limits<int32_t>::min();
        return static_cast<float>(g_rand(low, 32768)) * max / 32768.0f;
    }
    // min + (max - min) x f for the second rule's f in [0, 1), truncated toward zero.
    static int32_t g_rand2(int32_t min, int32_t max) {
        g_next = (g_next * 9301u + 49297u) % 233280u;
        const auto f = static_cast<float>(static_cast<double>(g_next) / 233280.0);
        const float v = static_cast<float>(min) + static_cast<float>(static_cast<int64_t>(max) - min) * f;
        if (!(v > -2147483648.0f)) return std::numeric_limits<int32_t>::min();
        if (!(v < 2147483648.0f)) return std::numeric_limits<int32_t>::max();
        return static_cast<int32_t>(v);
    }
    // r from 1 to 9999 into rst0; r / 10000.
    static float g_rand_10kf(int32_t& rst0) {
        rst0 = g_rand(1, 10000);
        return static_cast<float>(rst0) / 10000.0f;
    }
    // From -range up to, not including, range.
    static float g_float_range(float range) { return static_cast<float>(g_rand(0, 32768) - 16384) * range / 16384.0f; }
    // From 0 up to, not including, range.
    static float g_float0(float range) { return static_cast<float>(g_rand(0, 32768)) * range / 32768.0f; }

private:
    // One step of the first rule: a number from 0 to 32767.
    static uint32_t Step() {
        g_next = g_next * 1103515245u + 12345u;
        return (g_next >> 16) & 0x7FFF;
    }
};

}  // namespace quillon
