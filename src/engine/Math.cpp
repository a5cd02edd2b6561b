#include "engine/Math.h"

#include <numbers>

namespace engine {
namespace {
constexpr float kDeg2Rad = std::numbers::pi_v<float> / 180.0f;
constexpr float kRad2Deg = 180.0f / std::numbers::pi_v<float>;

float Normalize360(float deg) {
    float d = std::fmod(deg, 360.0f);
    return d < 0 ? d + 360.0f : d;
}
}  // namespace

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
    auto axis = [](float deg, float ax, float ay, float az) {
        const float h = deg * kDeg2Rad * 0.5f;
        const float s = std::sin(h);
        return Quaternion{ax * s, ay * s, az * s, std::cos(h)};
    };
    return axis(yDeg, 0, 1, 0) * axis(xDeg, 1, 0, 0) * axis(zDeg, 0, 0, 1);
}

Vector3 Quaternion::eulerAngles() const {
    const float sinX = 2 * (w * x - y * z);
    float ex;
    if (std::fabs(sinX) >= 1) {
        ex = std::copysign(90.0f, sinX);
    } else {
        ex = std::asin(sinX) * kRad2Deg;
    }
    const float ey = std::atan2(2 * (w * y + x * z), 1 - 2 * (x * x + y * y)) * kRad2Deg;
    const float ez = std::atan2(2 * (w * z + x * y), 1 - 2 * (x * x + z * z)) * kRad2Deg;
    return {Normalize360(ex), Normalize360(ey), Normalize360(ez)};
}

}  // namespace engine
