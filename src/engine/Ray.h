// A half-line: an origin and a unit direction. Cameras make them through screen points;
// physics queries and drag planes take them.
#pragma once

#include "engine/Math.h"

namespace engine {

struct Ray {
    Ray() = default;
    // The direction is made unit length.
    Ray(const Vector3& origin, const Vector3& direction) : origin(origin), direction(direction.normalized()) {}
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }

    Vector3 origin;
    Vector3 direction{0, 0, 1};
};

}  // namespace engine
