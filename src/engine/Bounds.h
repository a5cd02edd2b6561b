// An axis-aligned box: a centre and half-extents.
#pragma once

#include <algorithm>
#include <cmath>

#include "engine/Math.h"
#include "engine/Ray.h"

namespace engine {

// Stores a box as centre and half-size and derives its corners on demand; growing it goes through
// the corners and back. Extents are expected to be non-negative, since the containment and ray
// tests take min() as the lower corner. The ray test narrows one interval of ray parameters axis
// by axis.
struct Bounds {
    Bounds() = default;
    Bounds(const Vector3& center, const Vector3& size) : center(center), extents(size * 0.5f) {}

    Vector3 size() const { return extents * 2; }
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    void SetMinMax(const Vector3& lo, const Vector3& hi) {
        // The corners must be ordered, as nothing swaps them. On one axis, 1 and 5 give extent 2
        // and centre 3.
        extents = (hi - lo) * 0.5f;
        center = lo + extents;
    }
    void Encapsulate(const Vector3& p) {
        // Both corners are taken before SetMinMax overwrites the fields they derive from.
        const Vector3 lo = min(), hi = max();
        SetMinMax({std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)},
                  {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)});
    }
    void Encapsulate(const Bounds& b) {
        // Two opposite corners are enough, because both boxes are axis-aligned.
        Encapsulate(b.min());
        Encapsulate(b.max());
    }
    // Faces included.
    bool Contains(const Vector3& p) const {
        const Vector3 lo = min(), hi = max();
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
    }
    // Where `ray` enters the box: the distance along it, 0 when it starts inside.
    bool IntersectRay(const Ray& ray, float& distance) const {
        float near = -INFINITY, far = INFINITY;
        const float o[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
        const float d[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
        const Vector3 loV = min(), hiV = max();
        const float lo[3] = {loV.x, loV.y, loV.z}, hi[3] = {hiV.x, hiV.y, hiV.z};
        for (int i = 0; i < 3; ++i) {
            // A ray parallel to this pair of faces never crosses them, so it must already start
            // between them; this also avoids dividing by zero.
            if (std::fabs(d[i]) < 1e-12f) {
                if (o[i] < lo[i] || o[i] > hi[i]) return false;
                continue;
            }
            float t0 = (lo[i] - o[i]) / d[i], t1 = (hi[i] - o[i]) / d[i];
            // A negative direction meets the high face first: faces 1 and 3 seen from 5 along -1
            // give 4 and 2, swapped to 2 and 4.
            if (t0 > t1) std::swap(t0, t1);
            near = std::max(near, t0);
            far = std::min(far, t1);
            if (near > far) return false;
        }
        // The whole box lies behind the origin.
        if (far < 0) return false;
        // Measured in lengths of the direction, which is not normalised here.
        distance = std::max(near, 0.0f);
        return true;
    }

    Vector3 center;
    Vector3 extents;
};

}  // namespace engine
