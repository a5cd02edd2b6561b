/*
 * Builds animations in two shapes: single tweens that drive a value through a getter and setter
 * pair, and sequences that lay colour or transform tweens on a timeline. How the previous run ends
 * matters: the flash, pops, punch and bounce complete it, so the state they start from is the rest
 * state, while fades and width changes kill it and go on from the current value. The closures hold
 * raw pointers, so they depend on the tween's target or on HeldWidget to outlive a destroyed
 * object without touching it.
 */
#include "ui/WidgetTweenExtension.h"

#include <cmath>

#include "app/GCOptimize.h"

namespace quillon {
namespace {

using engine::Vector3;

bool Alive(const engine::Object* obj) { return obj && !obj->destroyed(); }

// A widget held by a tween that has no target: the tween library cannot tell when it
// goes, so every access looks it up by its instance id first. Small enough for the
// accessor's inline storage.
struct HeldWidget {
    toolkit::Widget* widget;
    int32_t id;
    // The stored pointer is only compared, never followed, until the lookup confirms it. The
    // comparison also rejects an id that leads to a different object.
    toolkit::Widget* get() const { return engine::Object::FindByInstanceID(id) == widget ? widget : nullptr; }
};

// One step of the endless wobbles: z angle from the start of each 0.2 s step.
constexpr std::array<float, 11> kWobbleAngles = {5, -5, 5, -5, 5, -5, 5, -5, 0, -5, 0};

// `start` and `duration` are seconds within one cycle; `y` is an absolute local height, not an
// offset.
struct Hop {
    float start;
    float y;
    float duration;
};
// No hop begins before the previous one has ended, so two moves never compete for the position.
// The last ends at 1.2 s, and the rest of the 2.2 s cycle only rotates.
constexpr std::array<Hop, 6> kWobbleHops = {{
    {0.0f, 0.19f, 0.2f},
    {0.2f, 0.0f, 0.2f},
    {0.6f, 0.19f, 0.2f},
    {0.8f, 0.0f, 0.2f},
    {1.0f, 0.09f, 0.1f},
    {1.1f, 0.0f, 0.1f},
}};

// Leaves earlier tweens alone; callers clear them first. DOHittedColor needs this, since it puts
// two of these on one widget.
tween::Tween WidgetColorTween(toolkit::Widget* widget, const engine::Color& endValue, float duration) {
    return tween::Tweens::ToColor([widget] { return WidgetTweenExtension::Color2Getter(widget); },
                                  [widget](const engine::Color& c) { WidgetTweenExtension::Color2Setter(widget, c); },
                                  endValue, duration)
        .SetTarget(widget);
}

}  // namespace

// Follows `obj` without a test, so callers check it with Alive first.
std::string WidgetTweenExtension::ObjectKey(const engine::Object* obj) {
    return GCOptimize::X_IntToString(obj->GetInstanceID());
}

void WidgetTweenExtension::WidthSetter(toolkit::Widget* w, float width) {
    // Floor keeps fractions from rounding up: 99.7 sets a width of 99.
    w->set_width(static_cast<int>(std::floor(width)));
}

tween::Tween WidgetTweenExtension::DOColorFade(engine::SpriteRenderer* sr, const engine::Color& endValue,
                                               float duration, float delay) {
    if (!Alive(sr)) return {};
    // The colour stays where the old fade left it, so the new one starts there without a jump.
    tween::Tweens::Kill(sr);
    return tween::Tweens::ToColor([sr] { return Color2Getter(sr); },
                                  [sr](const engine::Color& c) { Color2Setter(sr, c); }, endValue, duration)
        .SetDelay(delay)
        .SetTarget(sr);
}

tween::Tween WidgetTweenExtension::DOFade(toolkit::Panel* panel, float endValue, float duration) {
    if (!Alive(panel)) return {};
    tween::Tweens::Kill(panel);
    return tween::Tweens::ToFloat([panel] { return AlphaGetter(panel); }, [panel](float a) { AlphaSetter(panel, a); },
                                  endValue, duration)
        .SetTarget(panel);
}

tween::Tween WidgetTweenExtension::DOFade(toolkit::Widget* widget, float endValue, float duration, Callback callback) {
    if (!Alive(widget)) return {};
    // This is the id of the component, not of its scene object, so TweenKill on the object does
    // not stop this fade.
    const std::string key = ObjectKey(widget);
    tween::Tweens::Kill(key);
    const HeldWidget held{widget, widget->GetInstanceID()};
    tween::Tween t = tween::Tweens::ToFloat(
        [held] {
            toolkit::Widget* w = held.get();
            // With the widget gone the tween reads 0 and writes nothing, but it is not ended here,
            // so `callback` must not assume that the widget still exists.
            return w ? AlphaGetter(w) : 0.0f;
        },
        [held](float a) {
            if (toolkit::Widget* w = held.get()) AlphaSetter(w, a);
        },
        endValue, duration);
    t.SetId(key);
    if (callback) t.OnComplete(std::move(callback));
    return t;
}

tween::Tween WidgetTweenExtension::DOSpriteWidth(toolkit::Widget* widget, float endValue, float duration) {
    if (!Alive(widget)) return {};
    // Clears by target, so a DOColor still running on the same widget stops as well.
    tween::Tweens::Kill(widget);
    return tween::Tweens::ToFloat([widget] { return WidthGetter(widget); },
                                  [widget](float w) { WidthSetter(widget, w); }, endValue, duration)
        .SetTarget(widget);
}

tween::Tween WidgetTweenExtension::DOColor(toolkit::Widget* widget, const engine::Color& endValue, float duration) {
    if (!Alive(widget)) return {};
    // An unfinished colour change jumps to its end value, and the new one starts from there.
    tween::Tweens::Complete(widget, false);
    return WidgetColorTween(widget, endValue, duration);
}

void WidgetTweenExtension::DOHittedColor(toolkit::Widget* widget, const engine::Color& endValue, Callback callback) {
    // The key comes from the widget's scene object, so a widget without one gets no flash.
    if (!Alive(widget) || !widget->gameObject()) return;
    const std::string key = ObjectKey(widget->gameObject());
    tween::Tweens::Complete(key, false);
    // Read after the completion: an interrupted flash is back at the rest colour by now.
    const engine::Color rest = widget->color();
    tween::Sequence s = tween::Tweens::NewSequence();
    s.Append(WidgetColorTween(widget, endValue, kHitFlashIn));
    // Aims at the stored colour because by then the widget shows `endValue`.
    s.Insert(kHitFlashBackAt, WidgetColorTween(widget, rest, kHitFlashBack));
    if (callback) s.AppendCallback(std::move(callback));
    s.SetId(key);
}

tween::Tween WidgetTweenExtension::DOSpritePunch(engine::GameObject* go, const Vector3& punch, float dur) {
    if (!Alive(go)) return {};
    const std::string key = ObjectKey(go);
    // Pops and the hit flash share this key, so a punch also finishes one of those on the same
    // object and starts from its rest position.
    tween::Tweens::Complete(key, false);
    tween::Tween t = tween::Tweens::PunchLocal(go->transform(), punch, dur, 0, 1);
    t.SetId(key);
    return t;
}

// `backAt` must not be less than `out`, or both scale tweens would run at once; the gap between
// them is the hold at full size.
void WidgetTweenExtension::Pop(engine::GameObject* go, float scale, float out, float backAt, float back) {
    if (!Alive(go)) return;
    const std::string key = ObjectKey(go);
    // A pop still running snaps back to the rest scale first.
    tween::Tweens::Complete(key, false);
    engine::Transform* t = go->transform();
    // Read after the completion, or a repeated pop would take an enlarged scale as its rest. With
    // a rest scale of 1 and `scale` 1.2, the regular pop reaches 1.2 at 0.2 s, holds until 0.3 s
    // and is back at 1 by 0.5 s.
    const Vector3 s0 = t->localScale();
    tween::Sequence s = tween::Tweens::NewSequence();
    s.Append(tween::Tweens::ScaleLocal(t, s0 * scale, out));
    s.Insert(backAt, tween::Tweens::ScaleLocal(t, s0, back));
    s.SetId(key);
}

void WidgetTweenExtension::DOPopScale(engine::GameObject* go, float scale) {
    Pop(go, scale, kPopOut, kPopBackAt, kPopBack);
}

void WidgetTweenExtension::DOPopFastScale(engine::GameObject* go, float scale) {
    Pop(go, scale, kPopFastOut, kPopFastBackAt, kPopFastBack);
}

tween::Tween WidgetTweenExtension::Bounce(engine::GameObject* go, float offsetY, int count, float period) {
    if (!Alive(go)) return {};
    engine::Transform* t = go->transform();
    tween::Tweens::Complete(t, false);
    // Read once the old bounce is finished; a position taken in mid-hop would shift the object a
    // little further each time.
    const Vector3 p = t->localPosition();
    // From y = 10 with `offsetY` 5 the path runs 10, 15, 10. It ends where it began, so a
    // restarted loop does not jump, and `period` covers the whole way up and down.
    PlugVector3Path = {p, p + Vector3{0, offsetY, 0}, p};
    return tween::Tweens::PathLocal(t, PlugVector3Path, period, tween::PathType::Linear,
                                    tween::TweenPath::kDefaultResolution)
        .SetEase(tween::Ease::OutBounce, kBounceOvershoot)
        .SetLoops(count, tween::LoopType::Restart);
}

void WidgetTweenExtension::TweenKill(engine::GameObject* go) {
    if (!Alive(go)) return;
    // Kills without restoring: the object keeps the scale, angle or position it has at that
    // moment.
    tween::Tweens::Kill(ObjectKey(go));
}

void WidgetTweenExtension::Wobble(engine::GameObject* go, bool hops) {
    if (!Alive(go)) return;
    const std::string key = ObjectKey(go);
    tween::Tweens::Kill(key);
    engine::Transform* t = go->transform();
    tween::Sequence s = tween::Tweens::NewSequence();
    for (size_t i = 0; i < kWobbleAngles.size(); ++i) {
        // Angles are absolute and set x and y to zero too. Step 3 starts at 0.6 s and turns to -5;
        // eleven steps of 0.2 s make the 2.2 s cycle.
        s.Insert(kWobbleStep * static_cast<float>(i), tween::Tweens::RotateLocal(t, {0, 0, kWobbleAngles[i]}, kWobbleStep));
    }
    if (hops) {
        // Moves to absolute local positions, so x and z are drawn to zero along with the hop.
        for (const Hop& h : kWobbleHops) s.Insert(h.start, tween::Tweens::MoveLocal(t, {0, h.y, 0}, h.duration));
    }
    // The last angle and the last hop height are both 0, so each cycle starts again from rest.
    s.SetLoops(-1, tween::LoopType::Restart);
    s.SetId(key);
    // Endless: the object as the target ends the sequence with the object.
    s.SetTarget(go);
}

void WidgetTweenExtension::DOShakePunch(engine::GameObject* go) { Wobble(go, true); }

void WidgetTweenExtension::DOShakeRoundZAxis(engine::GameObject* go) { Wobble(go, false); }

}  // namespace quillon
