#include "toolkit/ToolkitMath.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "toolkit/Widget.h"

namespace toolkit {
namespace {

int Steps(float deltaTime) {
    const float t = std::min(deltaTime, 1.0f);
    return t > 0 ? static_cast<int>(std::nearbyint(t * 1000.0f)) : 0;
}

// (p − 1) / ln d for p = d^n, with the limits where ln d has none.
float DampenScale(float strength, float deltaTime, float& p) {
    const int n = Steps(deltaTime);
    const float d = 1 - 0.001f * strength;
    if (d >= 1) {
        p = 1;
        return static_cast<float>(n);  // the limit of (d^n − 1) / ln d as d goes to 1
    }
    if (d <= 0) {
        p = n > 0 ? 0.0f : 1.0f;
        return 0;
    }
    p = std::pow(d, static_cast<float>(n));
    return (p - 1) / std::log(d);
}

template <class V>
V Dampen(V& velocity, float strength, float deltaTime) {
    float p = 1;
    const float scale = DampenScale(strength, deltaTime, p);
    const V displacement = velocity * (scale * 0.06f);
    velocity = velocity * p;
    return displacement;
}

engine::Matrix4x4 LocalMatrix(const engine::Transform* t) {
    return engine::Matrix4x4::TRS(t->localPosition(), t->localRotation(), t->localScale());
}

// The placement of `t` in `relativeTo`'s space (the world's without it): the local
// placements up to `relativeTo` when it is above `t`, else through the world.
engine::Matrix4x4 PlacementIn(const engine::Transform* t, const engine::Transform* relativeTo) {
    engine::Matrix4x4 m;
    const engine::Transform* at = t;
    for (; at && at != relativeTo; at = at->parent()) m = LocalMatrix(at) * m;
    if (at == relativeTo) return m;
    engine::Matrix4x4 inverse;
    for (const engine::Transform* r = relativeTo; r; r = r->parent()) {
        inverse = inverse * engine::Matrix4x4::InverseTRS(r->localPosition(), r->localRotation(), r->localScale());
    }
    return inverse * m;
}

// Every enabled widget on `t` and below it (active objects only), with its placement in
// the space that `placement` maps `t` into. One matrix a level: no walk up per corner.
template <class Visit>
void ForEachWidget(const engine::Transform* t, const engine::Matrix4x4& placement, const Visit& visit) {
    engine::GameObject* go = t->gameObject();
    if (!go || !go->activeInHierarchy()) return;
    for (engine::Component* c : go->components()) {
        // The engine's own type chain: far cheaper than a dynamic_cast on every component.
        if (!c->GetType().IsAssignableTo(Widget::StaticType())) continue;
        if (const auto* w = static_cast<const Widget*>(c); w->enabled()) visit(*w, placement);
    }
    for (const engine::Transform* child : t->children()) ForEachWidget(child, placement * LocalMatrix(child), visit);
}

// The widgets' corners in `relativeTo`'s space, or in world space without it.
engine::Bounds WidgetBounds(const engine::Transform* content, const engine::Transform* relativeTo) {
    engine::Bounds b;
    if (!content) return b;
    bool any = false;
    engine::Vector3 lo, hi;
    ForEachWidget(content, PlacementIn(content, relativeTo), [&](const Widget& w, const engine::Matrix4x4& m) {
        for (const engine::Vector3& corner : w.localCorners()) {
            const engine::Vector3 p = m.MultiplyPoint3x4(corner);
            if (!any) {
                lo = hi = p;
                any = true;
                continue;
            }
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
    });
    if (any) b.SetMinMax(lo, hi);
    return b;
}

}  // namespace

float ToolkitMath::SpringLerp(float strength, float deltaTime) {
    const int n = Steps(deltaTime);
    const float step = engine::Clamp01(0.001f * strength);
    float f = 0;
    for (int i = 0; i < n; ++i) f = engine::Lerp(f, 1, step);
    return f;
}

float ToolkitMath::SpringLerp(float from, float to, float strength, float deltaTime) {
    const int n = Steps(deltaTime);
    const float step = engine::Clamp01(0.001f * strength);
    for (int i = 0; i < n; ++i) from = engine::Lerp(from, to, step);
    return from;
}

engine::Vector3 ToolkitMath::SpringLerp(const engine::Vector3& from, const engine::Vector3& to, float strength,
                                        float deltaTime) {
    return engine::Vector3::Lerp(from, to, SpringLerp(strength, deltaTime));
}

engine::Vector3 ToolkitMath::SpringDampen(engine::Vector3& velocity, float strength, float deltaTime) {
    return Dampen(velocity, strength, deltaTime);
}

engine::Vector2 ToolkitMath::SpringDampen(engine::Vector2& velocity, float strength, float deltaTime) {
    return Dampen(velocity, strength, deltaTime);
}

engine::Bounds ToolkitMath::CalculateRelativeWidgetBounds(const engine::Transform* relativeTo,
                                                          const engine::Transform* content) {
    return relativeTo ? WidgetBounds(content, relativeTo) : engine::Bounds();
}

engine::Bounds ToolkitMath::CalculateAbsoluteWidgetBounds(const engine::Transform* content) {
    return WidgetBounds(content, nullptr);
}

}  // namespace toolkit
