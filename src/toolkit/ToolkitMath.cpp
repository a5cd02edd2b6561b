/*
 * Turns a frame time into whole millisecond steps for the springs, and walks a transform tree to
 * box in the corners of its widgets. The two dampers share one template, which gets its decay and
 * distance from DampenScale, and the two bounds functions share one walk that differs only in the
 * space of the corners. Nothing is remembered between calls; a damper's only lasting effect is on
 * the velocity passed in.
 */
#include "toolkit/ToolkitMath.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "toolkit/Widget.h"

namespace toolkit {
namespace {

// A negative, zero or NaN time gives 0 steps and anything over a second gives 1000; 0.0166 s gives
// 17.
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
    // From a strength of 1000 up one step takes all the speed, and the logarithm below would have
    // no value.
    if (d <= 0) {
        p = n > 0 ? 0.0f : 1.0f;
        return 0;
    }
    p = std::pow(d, static_cast<float>(n));
    // This is the area under d^x from 0 to n. Strength 9 over 17 steps gives d = 0.991, p about
    // 0.858 and a result of about 15.8, against 17 without damping.
    return (p - 1) / std::log(d);
}

template <class V>
V Dampen(V& velocity, float strength, float deltaTime) {
    float p = 1;
    const float scale = DampenScale(strength, deltaTime, p);
    // Taken before the velocity is scaled down, as the distance belongs to the speed at the start
    // of the frame.
    const V displacement = velocity * (scale * 0.06f);
    velocity = velocity * p;
    return displacement;
}

// An inactive object ends the walk for its whole subtree, while a disabled widget is only passed
// over and its children are still visited.
template <class Visit>
void ForEachWidget(const engine::Transform* t, const Visit& visit) {
    engine::GameObject* go = t->gameObject();
    if (!go || !go->activeInHierarchy()) return;
    for (engine::Component* c : go->components()) {
        if (auto* w = dynamic_cast<Widget*>(c); w && w->enabled()) visit(*w);
    }
    for (const engine::Transform* child : t->children()) ForEachWidget(child, visit);
}

// The widgets' corners in `relativeTo`'s space, or in world space without it.
engine::Bounds WidgetBounds(const engine::Transform* content, const engine::Transform* relativeTo) {
    engine::Bounds b;
    if (!content) return b;
    bool any = false;
    ForEachWidget(content, [&](const Widget& w) {
        for (const engine::Vector3& corner : w.worldCorners()) {
            const engine::Vector3 p = relativeTo ? relativeTo->InverseTransformPoint(corner) : corner;
            // The first corner starts the box; encapsulating it into the default box would pull
            // the origin in as well.
            if (!any) {
                b = engine::Bounds(p, {});
                any = true;
            } else {
                b.Encapsulate(p);
            }
        }
    });
    return b;
}

}  // namespace

float ToolkitMath::SpringLerp(float strength, float deltaTime) {
    const int n = Steps(deltaTime);
    // Clamped so that a strength above 1000 arrives in one step instead of overshooting, and a
    // negative one does not move.
    const float step = engine::Clamp01(0.001f * strength);
    float f = 0;
    // Strength 10 over 0.1 s is 100 steps of 0.01, which cover 1 − 0.99^100, about 0.63 of the
    // way.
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
    // Without a reference transform the result is the default box, not world bounds, although
    // WidgetBounds reads null as world space.
    return relativeTo ? WidgetBounds(content, relativeTo) : engine::Bounds();
}

engine::Bounds ToolkitMath::CalculateAbsoluteWidgetBounds(const engine::Transform* content) {
    return WidgetBounds(content, nullptr);
}

}  // namespace toolkit
