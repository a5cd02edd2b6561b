// Ray queries against the colliders of the scene (Collider.h, Collider2D.h).
#pragma once

#include <limits>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Ray.h"

namespace engine {

struct RaycastHit {
    Ref<Component> collider;  // a Collider or a Collider2D
    Vector3 point;
    float distance = 0;
    GameObject* gameObject() const {
        Component* c = collider.get();
        return c ? c->gameObject() : nullptr;
    }
};

class Physics {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();
    static constexpr int kAllLayers = -1;

    // Every enabled collider on an active object of a layer in `layerMask` that `ray` meets
    // within `maxDistance`, nearest first, into `hits` (cleared first; its capacity is kept,
    // so a warm query allocates nothing). Returns the number of hits.
    static int RaycastAll(const Ray& ray, float maxDistance, int layerMask, std::vector<RaycastHit>& hits);
};

}  // namespace engine
