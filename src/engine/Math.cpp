/*
 * Builds rotations and affine matrices from angles and vectors, and turns them back. Angles cross
 * the interface in degrees and become radians only around the trigonometric calls. TRS and
 * InverseTRS share one rotation formula, which holds for unit quaternions only.
 */
#include "engine/Math.h"

#include <numbers>

namespace engine {
namespace {
constexpr float kDeg2Rad = std::numbers::pi_v<float> / 180.0f;
constexpr float kRad2Deg = 180.0f / std::numbers::pi_v<float>;

// std::fmod keeps the sign of its first argument, so a negative remainder is moved up one turn:
// -90 gives 270.
float Normalize360(float deg) {
    float d = std::fmod(deg, 360.0f);
    return d < 0 ? d + 360.0f : d;
}
}  // namespace

// From 350 to 10 the difference -340 wraps to 20; from 10 to 350 it is 340, which becomes -20.
float DeltaAngle(float current, float target) {
    const float d = Normalize360(target - current);
    return d > 180.0f ? d - 360.0f : d;
}

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
    auto axis = [](float deg, float ax, float ay, float az) {
        const float h = deg * kDeg2Rad * 0.5f;
        const float s = std::sin(h);
        return Quaternion{ax * s, ay * s, az * s, std::cos(h)};
    };
    // The rightmost factor turns a vector first, so reordering these changes the resulting
    // rotation.
    return axis(yDeg, 0, 1, 0) * axis(xDeg, 1, 0, 0) * axis(zDeg, 0, 0, 1);
}

Vector3 Quaternion::eulerAngles() const {
    const float sinX = 2 * (w * x - y * z);
    float ex;
    // Rounding can push the sine just past 1, where std::asin would return NaN, so the pitch is
    // pinned to 90 degrees.
    if (std::fabs(sinX) >= 1) {
        ex = std::copysign(90.0f, sinX);
    } else {
        ex = std::asin(sinX) * kRad2Deg;
    }
    const float ey = std::atan2(2 * (w * y + x * z), 1 - 2 * (x * x + y * y)) * kRad2Deg;
    const float ez = std::atan2(2 * (w * z + x * y), 1 - 2 * (x * x + z * z)) * kRad2Deg;
    return {Normalize360(ex), Normalize360(ey), Normalize360(ez)};
}

Matrix4x4 Matrix4x4::TRS(const Vector3& position, const Quaternion& q, const Vector3& scale) {
    // Rotation matrix of a unit quaternion, columns scaled.
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z, wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    Matrix4x4 r;
    const float rot[3][3] = {{1 - 2 * (yy + zz), 2 * (xy - wz), 2 * (xz + wy)},
                             {2 * (xy + wz), 1 - 2 * (xx + zz), 2 * (yz - wx)},
                             {2 * (xz - wy), 2 * (yz + wx), 1 - 2 * (xx + yy)}};
    const float s[3] = {scale.x, scale.y, scale.z};
    const float t[3] = {position.x, position.y, position.z};
    for (int i = 0; i < 3; ++i) {
        // Scaling column j by s[j] applies the scale before the rotation. The last row keeps its
        // identity default.
        for (int j = 0; j < 3; ++j) r.m[i][j] = rot[i][j] * s[j];
        r.m[i][3] = t[i];
    }
    return r;
}

Matrix4x4 Matrix4x4::InverseTRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
    // S^-1 * R^T * T^-1, rows scaled.
    const Matrix4x4 rot = TRS({}, rotation.Inverse(), Vector3::one());
    const float inv[3] = {scale.x != 0 ? 1 / scale.x : 0, scale.y != 0 ? 1 / scale.y : 0, scale.z != 0 ? 1 / scale.z : 0};
    Matrix4x4 r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) r.m[i][j] = rot.m[i][j] * inv[i];
    }
    // The translation has to pass through the inverse rotation and scale too: without rotation,
    // position 10 and scale 2 give -5, so x maps to x / 2 - 5.
    const Vector3 t = r.MultiplyVector(-position);
    r.m[0][3] = t.x;
    r.m[1][3] = t.y;
    r.m[2][3] = t.z;
    return r;
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
    Matrix4x4 r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            r.m[i][j] = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j] + m[i][3] * o.m[3][j];
        }
    }
    return r;
}

}  // namespace engine
