/*
 * Keeps the list of attached hit shapes and tests rays against boxes. Colliders enter the list on
 * attach and leave it on detach, and the list does not own them. The ray test ignores the enabled
 * flag, which callers read through shapeEnabled.
 */
#include "engine/Collider.h"

#include <algorithm>

#include "engine/Bounds.h"
#include "engine/Transform.h"

namespace engine {
namespace {
std::vector<ColliderShape*>& Shapes() {
    static std::vector<ColliderShape*> shapes;
    return shapes;
}
}  // namespace

const std::vector<ColliderShape*>& ColliderShape::all() { return Shapes(); }

void ColliderShape::AddShape() { Shapes().push_back(this); }

void ColliderShape::RemoveShape() {
    auto& shapes = Shapes();
    auto it = std::find(shapes.begin(), shapes.end(), this);
    // Removing a shape that is not listed does nothing; erasing keeps the others in attach order.
    if (it != shapes.end()) shapes.erase(it);
}

bool BoxCollider::IntersectShape(const Ray& ray, float& distance) const {
    const Transform* t = transform();
    if (!t) return false;
    // In local space the ray's parameter is still the world distance: the map is affine.
    const Matrix4x4 toLocal = Matrix4x4::InverseTRS(t->position(), t->rotation(), t->lossyScale());
    Ray local;
    local.origin = toLocal.MultiplyPoint3x4(ray.origin);
    // Left unnormalised on purpose: at scale 2 a unit direction becomes 0.5 long and a face 4 away
    // becomes 2 away, and 2 / 0.5 is again 4.
    local.direction = toLocal.MultiplyVector(ray.direction);
    return Bounds(mCenter, mSize).IntersectRay(local, distance);
}

}  // namespace engine
