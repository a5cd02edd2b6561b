// Short animation recipes for widgets, panels, sprite renderers and scene objects: fades,
// colour changes, a hit flash, width changes, punches, pops, a hop and two endless wobbles.
// Every recipe first kills or completes what still runs under the same key, so a recipe
// triggered again restarts cleanly instead of stacking offsets or drifting colours.
//
// Keys: the object key of a scene object (the text of its instance id, as bubble view
// objects use for their own tweens) for the hit flash (the widget's object), punch, pops,
// TweenKill and the wobbles; the widget component's own key for a widget's DOFade; the
// target object itself for the other recipes; Bounce leaves its tween on the transform.
// A recipe given a missing or destroyed object does nothing and returns no tween.
// Main thread only.
#pragma once

#include <array>
#include <string>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/SpriteRenderer.h"
#include "toolkit/Panel.h"
#include "toolkit/Widget.h"
#include "tween/Tweens.h"

namespace quillon {

class WidgetTweenExtension {
public:
    using Callback = tween::Callback;

    // Durations of the recipes that build their own sequences (seconds).
    static constexpr float kHitFlashIn = 0.2f;
    static constexpr float kHitFlashBackAt = 0.3f;
    static constexpr float kHitFlashBack = 0.2f;
    static constexpr float kPopOut = 0.2f;
    static constexpr float kPopBackAt = 0.3f;
    static constexpr float kPopBack = 0.2f;
    static constexpr float kPopFastOut = 0.12f;
    static constexpr float kPopFastBackAt = 0.2f;
    static constexpr float kPopFastBack = 0.12f;
    static constexpr float kWobbleStep = 0.2f;
    static constexpr float kBounceOvershoot = 10;

    // The object key of `obj`: the decimal text of its instance id.
    static std::string ObjectKey(const engine::Object* obj);

    static tween::Tween DOColorFade(engine::SpriteRenderer* sr, const engine::Color& endValue, float duration,
                                    float delay);
    static tween::Tween DOFade(toolkit::Panel* panel, float endValue, float duration);
    // Under the widget component's own key; `callback` runs on completion.
    static tween::Tween DOFade(toolkit::Widget* widget, float endValue, float duration, Callback callback = nullptr);
    // Whole widths, rounded down.
    static tween::Tween DOSpriteWidth(toolkit::Widget* widget, float endValue, float duration);
    static tween::Tween DOColor(toolkit::Widget* widget, const engine::Color& endValue, float duration);
    // To `endValue` in 0.2 s, held 0.1 s, back to the rest colour by 0.5 s; then `callback`.
    static void DOHittedColor(toolkit::Widget* widget, const engine::Color& endValue, Callback callback = nullptr);
    static tween::Tween DOSpritePunch(engine::GameObject* go, const engine::Vector3& punch, float dur);
    // Scale to s0 × `scale` and back: 0.5 s in all (DOPopScale), 0.32 s (DOPopFastScale).
    static void DOPopScale(engine::GameObject* go, float scale);
    static void DOPopFastScale(engine::GameObject* go, float scale);
    // Up by `offsetY` and back down along a path, `count` times (-1: endless).
    static tween::Tween Bounce(engine::GameObject* go, float offsetY, int count, float period);
    static void TweenKill(engine::GameObject* go);
    // Endless 2.2 s wobbles about z, with hops (DOShakePunch) or without. They assume an
    // object at rest at local position zero without rotation, and end with the object.
    static void DOShakePunch(engine::GameObject* go);
    static void DOShakeRoundZAxis(engine::GameObject* go);

    // Accessors of the colour, alpha and width tweens.
    static engine::Color Color2Getter(const engine::SpriteRenderer* sr) { return sr->color(); }
    static void Color2Setter(engine::SpriteRenderer* sr, const engine::Color& c) { sr->set_color(c); }
    static engine::Color Color2Getter(const toolkit::Widget* w) { return w->color(); }
    static void Color2Setter(toolkit::Widget* w, const engine::Color& c) { w->set_color(c); }
    static float AlphaGetter(const toolkit::Panel* p) { return p->alpha(); }
    static void AlphaSetter(toolkit::Panel* p, float a) { p->set_alpha(a); }
    static float AlphaGetter(const toolkit::Widget* w) { return w->alpha(); }
    static void AlphaSetter(toolkit::Widget* w, float a) { w->set_alpha(a); }
    static float WidthGetter(const toolkit::Widget* w) { return static_cast<float>(w->width()); }
    static void WidthSetter(toolkit::Widget* w, float width);

    // The hop's three points, refilled by every Bounce (the path tween copies them).
    static inline std::array<engine::Vector3, 3> PlugVector3Path{};

private:
    static void Pop(engine::GameObject* go, float scale, float out, float backAt, float back);
    static void Wobble(engine::GameObject* go, bool hops);
};

}  // namespace quillon
