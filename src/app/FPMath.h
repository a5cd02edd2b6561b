// Angles in degrees and decimal truncation for board angles and circular motions,
// clamped 64-bit counter arithmetic, and a list shuffle.
#pragma once

#include <chrono>
#include <cstdint>
#include <random>
#include <span>
#include <utility>
#include <vector>

#include "engine/Math.h"

namespace quillon {

class FPMath {
public:
    // Heading of (x, y): 0 along +y, 90 along +x, growing clockwise; in [0, 360),
    // truncated to 2 decimals.
    static float GetAngle(float x, float y);
    static float GetAngle(const engine::Vector3& value) { return GetAngle(value.x, value.z); }
    static float GetAngle(const engine::Vector2& value) { return GetAngle(value.x, value.y); }

    static float Sin(float angle);
    static float Cos(float angle);
    // (sin angle, 0, cos angle) for an angle in radians.
    static engine::Vector3 GetDirection(float angle);

    // Truncated toward zero to 1, 2 or 3 decimals.
    static float GetFloat1(float f);
    static float GetFloat2(float f);
    static float GetFloat3(float f);

    // `value` raised to `min`, then lowered to `max`.
    static int64_t ClampLong(int64_t value, int64_t min, int64_t max);
    // `value` + `num` for counters that never go below 0: an overflow upwards gives the
    // largest value, a negative sum gives 0.
    static int64_t ClampAddLong(int64_t value, int64_t num);

    // Uniform in-place shuffle (Fisher-Yates) drawing from `rng`.
    template <class T, class Rng>
    static void Shuffle(std::span<T> list, Rng& rng) {
        for (size_t i = list.size(); i > 1; --i) {
            std::uniform_int_distribution<size_t> pick(0, i - 1);
            const size_t r = pick(rng);
            if (r != i - 1) std::swap(list[i - 1], list[r]);
        }
    }
    template <class T, class Rng>
    static void Shuffle(std::vector<T>& list, Rng& rng) {
        Shuffle(std::span<T>(list), rng);
    }
    // With a new generator seeded from the high-resolution clock.
    template <class T>
    static void Shuffle(std::span<T> list) {
        std::mt19937_64 rng(ClockSeed());
        Shuffle(list, rng);
    }
    template <class T>
    static void Shuffle(std::vector<T>& list) {
        Shuffle(std::span<T>(list));
    }

private:
    static uint64_t ClockSeed();
};

}  // namespace quillon
