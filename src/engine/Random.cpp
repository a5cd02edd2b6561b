/*
 * Draws numbers from one four-word state shared by all callers: InitState refills it and NextUInt
 * steps it for the other methods, so each draw shifts what later callers get.
 */
#include "engine/Random.h"

namespace engine {
namespace {
uint32_t s[4] = {123456789u, 362436069u, 521288629u, 88675123u};
}

void Random::InitState(int32_t seed) {
    // Seeds the four words with a multiplicative sequence, as common engines do.
    s[0] = static_cast<uint32_t>(seed);
    // The added 1 keeps the state from being all zero, where the generator would stick: seed 0
    // gives s[1] = 1.
    s[1] = s[0] * 1812433253u + 1u;
    s[2] = s[1] * 1812433253u + 1u;
    s[3] = s[2] * 1812433253u + 1u;
}

uint32_t Random::NextUInt() {
    uint32_t t = s[0] ^ (s[0] << 11);
    s[0] = s[1];
    s[1] = s[2];
    s[2] = s[3];
    s[3] = s[3] ^ (s[3] >> 19) ^ t ^ (t >> 8);
    return s[3];
}

int32_t Random::Range(int32_t min, int32_t maxExclusive) {
    if (maxExclusive <= min) return min;
    // Taken in 64 bits, as a wide range overflows int32_t. Range(-2, 3) has span 5, so a draw of
    // 13 gives -2 + 3 = 1.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
    return static_cast<int32_t>(min + static_cast<int64_t>(NextUInt() % span));
}

float Random::value() { return static_cast<float>(NextUInt() & 0x7FFFFF) / static_cast<float>(0x7FFFFF); }

float Random::Range(float min, float max) { return min + (max - min) * value(); }

}  // namespace engine
