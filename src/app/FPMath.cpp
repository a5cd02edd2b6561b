/*
 * Stateless number helpers: trigonometry on degrees, truncation by scaling, and 64-bit arithmetic
 * that saturates where it would overflow.
 */
#include "app/FPMath.h"

#include <cmath>
#include <limits>

namespace quillon {
namespace {

constexpr float cRadToDeg = -57.29578f;  // negated: headings grow clockwise
constexpr float cPi = 3.1415927f;

// Truncation toward zero in float arithmetic; std::trunc stays defined where an int
// cast would overflow.
float Truncate(float f, float scale) { return std::trunc(f * scale) / scale; }

}  // namespace

float FPMath::GetAngle(float x, float y) {
    float a = std::atan2(y, x) * cRadToDeg + 90.0f;
    // fmod keeps the sign of its input, so 360 is added first: (-1, 0) gives -180 + 90 = -90,
    // which becomes 270.
    a = std::fmod(a + 360.0f, 360.0f);
    return Truncate(a, 100.0f);
}

float FPMath::Sin(float angle) { return std::sin(angle * cPi / 180.0f); }

float FPMath::Cos(float angle) { return std::cos(angle * cPi / 180.0f); }

engine::Vector3 FPMath::GetDirection(float angle) { return {std::sin(angle), 0.0f, std::cos(angle)}; }

float FPMath::GetFloat1(float f) { return Truncate(f, 10.0f); }

float FPMath::GetFloat2(float f) { return Truncate(f, 100.0f); }

float FPMath::GetFloat3(float f) { return Truncate(f, 1000.0f); }

int64_t FPMath::ClampLong(int64_t value, int64_t min, int64_t max) {
    // If min is above max, the second test wins and the result is max.
    if (value < min) value = min;
    if (value > max) value = max;
    return value;
}

int64_t FPMath::ClampAddLong(int64_t value, int64_t num) {
    // Added as unsigned because signed overflow is undefined. The value must not be negative on
    // entry: only then does a negative sum with a positive num prove an overflow.
    const auto sum = static_cast<int64_t>(static_cast<uint64_t>(value) + static_cast<uint64_t>(num));
    if (num > 0 && sum < 0) return std::numeric_limits<int64_t>::max();
    if (num < 0 && sum < 0) return 0;
    return sum;
}

uint64_t FPMath::ClockSeed() {
    return static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
}

}  // namespace quillon
