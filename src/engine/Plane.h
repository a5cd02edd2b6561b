// An infinite plane: the points p with Dot(normal, p) + distance = 0.
#pragma once

#include <cmath>

#include "engine/Math.h"
#include "engine/Ray.h"

namespace engine {

struct Plane {
    Plane() = default;
    // Through `point`, facing along `normal` (made unit length).
    Plane(const Vector3& normal, const Vector3& point)
        : normal(normal.normalized()), distance(-Vector3::Dot(this->normal, point)) {}

    float GetDistanceToPoint(const Vector3& p) const { return Vector3::Dot(normal, p) + distance; }
    // Where `ray` meets the plane: true with `enter` the distance along the ray when it meets
    // it ahead of its origin; false for a ray parallel to the plane (enter 0) or one that
    // meets it behind its origin (enter negative).
    bool Raycast(const Ray& ray, float& enter) const {
        const float along = Vector3::Dot(ray.direction, normal);
        const float toPlane = -Vector3::Dot(ray.origin, normal) - distance;
        if (std::fabs(along) < 1e-6f) {
            enter = 0;
            return false;
        }
        enter = toPlane / along;
        return enter > 0;
    }

    Vector3 normal{0, 0, 1};
    float distance = 0;
};

}  // namespace engine
