#include "engine/Collider2D.h"

#include <cmath>

#include "engine/Transform.h"

namespace engine {

bool BoxCollider2D::IntersectShape(const Ray& ray, float& distance) const {
    const Transform* t = transform();
    if (!t) return false;
    // The ray's parameter is the world distance in local space too: the map is affine.
    const Matrix4x4 toLocal = Matrix4x4::InverseTRS(t->position(), t->rotation(), t->lossyScale());
    const Vector3 o = toLocal.MultiplyPoint3x4(ray.origin);
    const Vector3 d = toLocal.MultiplyVector(ray.direction);
    if (std::fabs(d.z) < 1e-9f) return false;
    const float along = -o.z / d.z;
    if (along < 0) return false;
    const Vector3 p = o + d * along;
    if (std::fabs(p.x - mOffset.x) > mSize.x * 0.5f || std::fabs(p.y - mOffset.y) > mSize.y * 0.5f) return false;
    distance = along;
    return true;
}

}  // namespace engine
