/*
 * Tests the ray against each registered collider shape in turn, with no spatial index, so a query
 * costs time in proportion to all colliders, not to hits.
 */
#include "engine/Physics.h"

#include "engine/Collider.h"

namespace engine {

int Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask, std::vector<RaycastHit>& hits) {
    hits.clear();
    const auto mask = static_cast<unsigned>(layerMask);
    for (ColliderShape* shape : ColliderShape::all()) {
        if (!shape->shapeEnabled()) continue;
        Component& c = shape->shapeComponent();
        GameObject* go = c.gameObject();
        if (!go || c.destroyed()) continue;
        const int layer = go->layer();
        // The range check comes before the shift, which is undefined for a negative count or for
        // 32 and more. Layer 5 passes when the mask has bit 0x20.
        if (layer < 0 || layer > 31 || !(mask & (1u << layer)) || !go->activeInHierarchy()) continue;
        float distance = 0;
        if (!shape->IntersectShape(ray, distance) || distance > maxDistance) continue;
        // Nearest first; a handful of hits, so an insertion keeps it cheap.
        RaycastHit hit{Ref<Component>(&c), ray.GetPoint(distance), distance};
        // The strict comparison below leaves hits at equal distance in iteration order.
        auto at = hits.end();
        while (at != hits.begin() && (at - 1)->distance > distance) --at;
        hits.insert(at, std::move(hit));
    }
    return static_cast<int>(hits.size());
}

}  // namespace engine
