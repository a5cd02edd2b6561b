// The engine's seedable random generator (xorshift128).
#pragma once

#include <cstdint>

namespace engine {

class Random {
public:
    static void InitState(int32_t seed);
    // [min, max) for integers; an empty range gives min.
    static int32_t Range(int32_t min, int32_t maxExclusive);
    // [min, max] for floats.
    static float Range(float min, float max);
    // [0, 1]
    static float value();
    static uint32_t NextUInt();
};

}  // namespace engine
