// The animator and tween rows of `Engine.GameObject`, and the coin flight along a curve.
// Tweens belong to the transform (moves, scales, swings), to the scene object (fades) or
// to the object key, the decimal text of the object's instance id (pops, punches, shakes),
// so that one call of a kind replaces the tween the last call of that kind left running.
#include <cmath>
#include <stdexcept>
#include <string>

#include "app/FWDebugUtil.h"
#include "app/GCOptimize.h"
#include "engine/Animator.h"
#include "content/PrefabPoolExtensions.h"
#include "engine/Transform.h"
#include "puzzle/board/CoinRouteeHandler.h"
#include "script/library/LuaToGameObject.h"
#include "script/library/Rotate2DComponent.h"
#include "script/runtime/LuaRgsHelper.h"
#include "toolkit/Panel.h"
#include "toolkit/ScaleTween.h"
#include "toolkit/SpriteAnimation.h"
#include "tween/Tweens.h"
#include "ui/AnimatePudding.h"
#include "ui/AnimateUpDown.h"
#include "ui/FlowTexture.h"
#include "ui/WidgetTweenExtension.h"

namespace quillon {
namespace {

using engine::Vector3;
using tween::Ease;
using tween::Tweens;

// These values step in when an optional slot holds no value of the right type. Scripts that leave
// an argument out depend on them, so a change here changes those calls.
constexpr float kDefaultSpeed = 1;
constexpr float kDefaultAngleSpeed = 20;
constexpr float kDefaultPopScale = 1.2f;
constexpr float kDefaultUpDownDuration = 1;
constexpr float kDefaultUpDownDelay = 0.5f;
constexpr int kDefaultPunchLoops = 1;
// Not above zero, so a swing with the default loop count is made without auto-kill.
constexpr int kDefaultSwingLoops = -1;
constexpr int kPathResolution = 10;
// The coin flight bows this far toward negative x at its middle.
constexpr Vector3 kCoinBow{-70, 0, 0};
// The icon flight: its default duration, its end scale and the time it takes to shrink.
constexpr float kRouteeDuration = 0.8f;
constexpr float kRouteeEndScale = 0.02f;
constexpr float kRouteeShrink = 0.2f;

// Rotate modes of GO_TweenUIRotate.
constexpr int kSpinRoutine = 1;
constexpr int kSpinWait = 2;
constexpr int kSpinStop = 3;
constexpr int kSpinEveryFrame = 4;

// Optional arguments count only when their slot holds a value of their type.
float OptionalNumber(lua_State* L, int slot, float fallback) {
    // Numeric text counts as a number too. Nil, a boolean or a missing slot gives the fallback,
    // while an explicit 0 is a value and is kept.
    return lua_isnumber(L, slot) ? LuaRgsHelper::Get<float>(slot) : fallback;
}

int OptionalInt(lua_State* L, int slot, int fallback) {
    return lua_isnumber(L, slot) ? LuaRgsHelper::Get<int32_t>(slot) : fallback;
}

bool OptionalFlag(lua_State* L, int slot, bool fallback) {
    // The type test comes first because lua_toboolean takes every value except nil and false as
    // true, even the number 0. With it, a number in a flag slot gives the fallback.
    return lua_isboolean(L, slot) ? lua_toboolean(L, slot) != 0 : fallback;
}

// Never returns, so the animator may be used right after the null test.
[[noreturn]] void NoAnimator(const char* row) { throw std::runtime_error(std::string(row) + ": no animator"); }

}  // namespace

tween::Ease LuaToGameObject::ReadEase(lua_State* L, int slot, tween::Ease fallback) {
    // A readable ease returns from inside its case. A number or text that names none breaks out to
    // the throw at the end, and any other type takes the fallback.
    switch (lua_type(L, slot)) {
        case LUA_TNUMBER: {
            // Read as a number, so that no text is made for it.
            const lua_Number n = lua_tonumber(L, slot);
            // The range is tested before the cast because converting a huge value or a NaN to an
            // integer is undefined; both fail these comparisons. The floor test turns away
            // fractions such as 2.5 instead of cutting them to 2.
            if (n >= 1 && n <= tween::Eases::kCount && n == std::floor(n)) {
                if (const auto ease = tween::Eases::FromNumber(static_cast<long long>(n))) return *ease;
            }
            break;
        }
        case LUA_TSTRING: {
            size_t len = 0;
            const char* p = lua_tolstring(L, slot, &len);
            if (const auto ease = tween::Eases::Parse({p, len})) return *ease;
            break;
        }
        default:
            return fallback;
    }
    // The text is made from a copy, because lua_tostring changes a number into a string in its
    // slot and the caller's argument should keep its type.
    lua_pushvalue(L, slot);
    // Copied into a std::string before the pop, after which Lua may free its own text.
    const std::string text = lua_tostring(L, -1);
    lua_pop(L, 1);
    throw std::invalid_argument("bad ease: " + text);
}

// ---- Animators ----

int LuaToGameObject::GO_PlayAnimation(lua_State* L) {
    engine::GameObject* go = LuaRgsHelper::GetGameObject(1);
    if (!go) return 0;
    const std::string state = LuaRgsHelper::Get<std::string>(2);
    auto* animator = GCOptimize::X_GetComponent<engine::Animator>(go);
    if (!animator) {
        FWDebugUtil::LogError("GO_PlayAnimation err.not find Animator");
        return 0;
    }
    // Rebinding resets the animator, so it has to come before the state is played; the other way
    // round it would throw the new state away.
    animator->Rebind();
    const float speed = OptionalNumber(L, 3, kDefaultSpeed);
    animator->set_enabled(true);
    animator->set_speed(speed);
    animator->Play(state);
    return 0;
}

int LuaToGameObject::Animator_Play(lua_State* L) {
    // The child path is in slot 3, after the state name. A path that names nothing already throws
    // inside the lookup, so the test below is for an object that has no animator.
    auto* animator = GetSelfComponent<engine::Animator>(3);
    if (!animator) NoAnimator("Animator_Play");
    const std::string state = LuaRgsHelper::Get<std::string>(2);
    // Undoes an earlier Animator_Stop, which leaves the component disabled.
    animator->set_enabled(true);
    animator->Play(state);
    return 0;
}

int LuaToGameObject::Animator_Stop(lua_State* L) {
    // There is no state name here, so the child path is in slot 2.
    auto* animator = GetSelfComponent<engine::Animator>(2);
    if (!animator) NoAnimator("Animator_Stop");
    animator->set_enabled(false);
    return 0;
}

int LuaToGameObject::Animator_PlayByParam(lua_State* L) {
    // Slot 1 is read as the animator itself here and in the next row, not as a scene object to
    // search.
    auto* animator = LuaRgsHelper::Get<engine::Animator*>(1);
    if (!animator) NoAnimator("Animator_PlayByParam");
    // The parameter is set before the state is played, so the state starts with the new value.
    animator->SetFloat(LuaRgsHelper::Get<std::string>(2), LuaRgsHelper::Get<float>(3));
    animator->Play(LuaRgsHelper::Get<std::string>(4), 0, LuaRgsHelper::Get<float>(5));
    return 0;
}

int LuaToGameObject::Animator_GetCurrentStateLength(lua_State* L) {
    auto* animator = LuaRgsHelper::Get<engine::Animator*>(1);
    if (!animator) NoAnimator("Animator_GetCurrentStateLength");
    return LuaRgsHelper::Put<float>(animator->GetCurrentAnimatorStateInfo(0).length);
}

// ---- Tweens ----

int LuaToGameObject::GO_TweenPosition(lua_State* L) {
    engine::Transform* t = LuaRgsHelper::GetTransform(1);
    if (!t) return 0;
    // This kill and the SetTarget below use the same key, which is how the next call finds this
    // tween. Moves, coin flights, scales and swings all share the transform as their target, so
    // starting one of them ends another that is still running on the object.
    Tweens::Kill(t);
    const Vector3 end = LuaRgsHelper::Get<Vector3>(2);
    const float duration = LuaRgsHelper::Get<float>(3);
    // All arguments are read before the tween is made, so a failing read cannot leave a
    // half-configured tween running.
    const Ease ease = ReadEase(L, 4, Ease::Linear);
    const bool speedBased = OptionalFlag(L, 5, false);
    Tweens::MoveLocal(t, end, duration)
        .SetSnapping(true)
        .SetTarget(t)
        .SetAutoKill(true)
        .SetEase(ease)
        .SetSpeedBased(speedBased);
    return 0;
}

int LuaToGameObject::GO_TweenCoinPosition(lua_State* L) {
    engine::Transform* t = LuaRgsHelper::GetTransform(1);
    if (!t) return 0;
    Tweens::Kill(t);
    const Vector3 end = LuaRgsHelper::Get<Vector3>(2);
    const float duration = LuaRgsHelper::Get<float>(3);
    const bool speedBased = OptionalFlag(L, 5, false);
    array[0] = t->localPosition();
    array[2] = end;
    // The middle of the straight line, pushed sideways. From (0, 0, 0) to (200, 100, 0) the middle
    // is (100, 50, 0) and the point becomes (30, 50, 0).
    array[1] = (array[0] + array[2]) * 0.5f + kCoinBow;
    const Ease ease = ReadEase(L, 4, Ease::InSine);
    // The path starts where the transform is when the tween starts, which is array[0]:
    // the tween is given the two points after it, since a doubled first point would make
    // the curve loop back on itself.
    Tweens::PathLocal(t, std::span<const Vector3>(array).subspan(1), duration, tween::PathType::CatmullRom,
                      kPathResolution)
        .SetTarget(t)
        .SetAutoKill(true)
        .SetEase(ease)
        .SetSpeedBased(speedBased);
    return 0;
}

int LuaToGameObject::GO_TweenUICoinRoutee(lua_State* L) {
    engine::GameObject* parent = LuaRgsHelper::GetGameObject(1);
    if (!parent) return 0;
    const int32_t shape = LuaRgsHelper::Get<int32_t>(2);
    // The limit is the size of the shape table, so a new entry there widens the range by itself.
    // The test comes before the spawn, so a bad shape leaves no icon behind.
    if (shape < 0 || shape >= static_cast<int32_t>(CoinRouteeHandler::ShapeUri.size())) {
        throw std::out_of_range("GO_TweenUICoinRoutee: no icon of shape " + std::to_string(shape));
    }
    engine::GameObject* icon = CoinRouteeHandler::CreateShape(parent, shape);
    if (!icon) return 0;
    // The key is made from the icon and not from the parent, so several flights with different
    // icons can run under one parent without replacing each other.
    const std::string key = GCOptimize::X_IntToString(icon->GetInstanceID());
    // The icon is this call's from here on: nothing left under its key may take it back.
    Tweens::Complete(key, false);
    engine::Transform* t = icon->transform();
    array[0] = LuaRgsHelper::Get<Vector3>(3);
    array[2] = LuaRgsHelper::Get<Vector3>(4);
    array[1] = (array[0] + array[2]) * 0.5f + CoinRouteeHandler::kBend;
    // A pooled icon may come back with the small scale that its last flight ended on, so the size
    // is restored before it is shown at the start point.
    t->set_localScale(Vector3::one());
    t->set_position(array[0]);
    // The slots shift with the type of slot 5. With true there, the duration is 0.8 and the flight
    // is speed-based; with 1.5 there, that is the duration and the flag is looked for in slot 6.
    const bool timed = lua_isnumber(L, 5);
    const float duration = timed ? LuaRgsHelper::Get<float>(5) : kRouteeDuration;
    const bool speedBased = OptionalFlag(L, timed ? 6 : 5, false);

    // The callback runs long after this call has returned, when the icon may be gone. It therefore
    // captures this reference, whose get can come back null, and not the raw pointer.
    const engine::Ref<engine::GameObject> held(icon);
    tween::Sequence seq = Tweens::NewSequence();
    // All three points are passed although the icon already stands on the first one. The segments
    // are straight, so the doubled start only adds a stretch of no length and cannot bend the
    // path.
    seq.Insert(0, Tweens::Path(t, array, duration, tween::PathType::Linear, kPathResolution)
                      .SetEase(Ease::InSine)
                      .SetSpeedBased(speedBased));
    // Appended steps wait for the flight to end. With the default duration and no speed basing,
    // the icon flies until 0.8 s, shrinks until 1.0 s and is then recycled.
    seq.Append(Tweens::ScaleLocal(t, kRouteeEndScale, kRouteeShrink).SetEase(Ease::InSine));
    seq.AppendCallback([held] {
        if (engine::GameObject* go = held.get()) PrefabPoolExtensions::GreenRecycle(go);
    });
    seq.SetId(key).SetAutoKill(true);
    // The trail gets the same points and timing as the icon, so the shared array must not be
    // rewritten between building the path and this call.
    CoinRouteeHandler::AnimationStarFlow(array, duration, speedBased);
    return 0;
}

int LuaToGameObject::GO_TweenUIScale(lua_State* L) {
    engine::Transform* t = LuaRgsHelper::GetTransform(1);
    if (!t) return 0;
    Tweens::Kill(t);
    // The object's own scale component is switched off because it would write the same local scale
    // as the tween made here.
    if (auto* own = GCOptimize::X_GetComponent<toolkit::ScaleTween>(t->gameObject())) own->set_enabled(false);
    t->set_localScale(LuaRgsHelper::Get<Vector3>(2));
    const Vector3 end = LuaRgsHelper::Get<Vector3>(3);
    const float duration = LuaRgsHelper::Get<float>(4);
    const Ease ease = ReadEase(L, 5, Ease::InOutBack);
    Tweens::ScaleLocal(t, end, duration).SetTarget(t).SetAutoKill(true).SetEase(ease);
    return 0;
}

int LuaToGameObject::GO_TweenUIFade(lua_State* L) {
    engine::GameObject* go = LuaRgsHelper::GetGameObject(1);
    if (!go) return 0;
    // Fades are keyed by the scene object and not by its transform, so starting one leaves a
    // running move or scale alone. The kill comes before the panel test and so takes effect even
    // when there is no panel to fade.
    Tweens::Kill(go);
    auto* panel = GCOptimize::X_GetComponent<toolkit::Panel>(go);
    if (!panel) return 0;
    panel->set_alpha(LuaRgsHelper::Get<float>(2));
    const float end = LuaRgsHelper::Get<float>(3);
    const float duration = LuaRgsHelper::Get<float>(4);
    const Ease ease = ReadEase(L, 5, Ease::InOutBack);
    WidgetTweenExtension::DOFade(panel, end, duration).SetTarget(go).SetAutoKill(true).SetEase(ease);
    return 0;
}

int LuaToGameObject::GO_TweenUIKill(lua_State* L) {
    engine::GameObject* go = LuaRgsHelper::GetGameObject(1);
    if (!go) return 0;
    // By default the tweens stop where they are; with true they are brought to their end values
    // first. The flag applies to both kills, which cover the tweens under the object key and those
    // on the transform.
    const bool complete = OptionalFlag(L, 2, false);
    Tweens::Kill(WidgetTweenExtension::ObjectKey(go), complete);
    Tweens::Kill(go->transform(), complete);
    return 0;
}

int LuaToGameObject::GO_TweenUIRotate(lua_State* L) {
    // The component is fetched before the mode is looked at, so a missing object raises an error
    // even for a mode that does nothing.
    Rotate2DComponent* spin = Rotate2DComponent::CheckArg(SelfObject("GO_TweenUIRotate"));
    switch (LuaRgsHelper::Get<int32_t>(2)) {
        case kSpinRoutine:
            // The speed is written before the start. A missing number puts the default of 20 back
            // rather than keeping the speed of an earlier call.
            spin->YO_angleSpeed = OptionalNumber(L, 3, kDefaultAngleSpeed);
            Rotate2DComponent::Play(spin);
            break;
        case kSpinWait:
            // Unlike the speeds, this number has no fallback: the slot is read as it is.
            spin->Wait(LuaRgsHelper::Get<float>(3));
            break;
        case kSpinStop:
            // Stopping takes two steps, lowering the update flag and calling Stop; the number in
            // slot 3 is not used.
            spin->YO_angleUpdate = false;
            spin->Stop();
            break;
        case kSpinEveryFrame:
            spin->YO_angleSpeed = OptionalNumber(L, 3, kDefaultAngleSpeed);
            Rotate2DComponent::PlayUpdate(spin);
            break;
        default:
            break;
    }
    return 0;
}

int LuaToGameObject::GO_TweenUIPunch(lua_State* L) {
    engine::GameObject* go = LuaRgsHelper::GetGameObject(1);
    if (!go) return 0;
    const Vector3 punch = LuaRgsHelper::Get<Vector3>(2);
    const float duration = LuaRgsHelper::Get<float>(3);
    // With the default of one loop the punch plays once, and the yoyo setting shows only from the
    // second loop on.
    const int loops = OptionalInt(L, 4, kDefaultPunchLoops);
    WidgetTweenExtension::DOSpritePunch(go, punch, duration)
        .SetAutoKill(true)
        .SetLoops(loops, tween::LoopType::Yoyo);
    return 0;
}

int LuaToGameObject::GO_TweenUIPopScale(lua_State* L) {
    engine::GameObject* go = LuaRgsHelper::GetGameObject(1);
    if (!go) return 0;
    WidgetTweenExtension::DOPopScale(go, OptionalNumber(L, 2, kDefaultPopScale));
    return 0;
}

int LuaToGameObject::GO_TweenUIShakePunch(lua_State* L) {
    engine::GameObject* go = LuaRgsHelper::GetGameObject(1);
    if (!go) return 0;
    WidgetTweenExtension::DOShakePunch(go);
    return 0;
}

int LuaToGameObject::GO_TweenUIUpDown(lua_State* L) {
    engine::GameObject* go = LuaRgsHelper::GetGameObject(1);
    AnimateUpDown* floating = go ? go->GetComponent<AnimateUpDown>() : nullptr;
    // One test covers a missing object and a missing component.
    if (!floating) return 0;
    // Stopping returns before the timings are touched, so the component keeps those of its last
    // start.
    if (!LuaRgsHelper::Get<bool>(2)) {
        floating->StopAnimation();
        return 0;
    }
    // Both timings are set before the start that uses them. A missing number means the default and
    // not the previous value: after a run with duration 3, a call without numbers floats with 1
    // again.
    floating->p_duration = OptionalNumber(L, 3, kDefaultUpDownDuration);
    floating->p_delay = OptionalNumber(L, 4, kDefaultUpDownDelay);
    floating->StartAnimation();
    return 0;
}

int LuaToGameObject::GO_TweenUIPudding(lua_State* L) {
    engine::GameObject* go = LuaRgsHelper::GetGameObject(1);
    AnimatePudding* pudding = go ? go->GetComponent<AnimatePudding>() : nullptr;
    // The hierarchy test also sees inactive parents. It comes before the flag is read, so on a
    // hidden object a request to stop is ignored as well.
    if (!pudding || !go->activeInHierarchy()) return 0;
    if (!LuaRgsHelper::Get<bool>(2)) {
        pudding->StopAnimation();
        return 0;
    }
    // Written on each start, so a fixed wait asked for once does not carry over to the next call.
    pudding->playNotRandom = OptionalFlag(L, 3, false);
    pudding->StartAnimation();
    return 0;
}

int LuaToGameObject::GO_TweenUISwing(lua_State* L) {
    engine::Transform* t = LuaRgsHelper::GetTransform(1);
    if (!t) return 0;
    Tweens::Kill(t);
    const Vector3 offset = LuaRgsHelper::Get<Vector3>(2);
    const float duration = LuaRgsHelper::Get<float>(3);
    const Ease ease = ReadEase(L, 4, Ease::Linear);
    const int loops = OptionalInt(L, 5, kDefaultSwingLoops);
    // Read after the kill, so the offset counts from wherever a killed tween left the object, not
    // from where that tween began.
    const Vector3 at = t->localPosition();
    // Only x and y of the offset are used, and the target z is 0. At (10, 20, 0), an offset of (0,
    // 30, 0) swings between y 20 and y 50. A counted swing is removed when it finishes; one with a
    // loop count of zero or below is not.
    Tweens::MoveLocal(t, {at.x + offset.x, at.y + offset.y, 0}, duration)
        .SetSnapping(true)
        .SetTarget(t)
        .SetAutoKill(loops > 0)
        .SetEase(ease)
        .SetLoops(loops, tween::LoopType::Yoyo);
    return 0;
}

int LuaToGameObject::GO_TweenUIAnimSprite(lua_State* L) {
    engine::GameObject* go = LuaRgsHelper::GetGameObject(1);
    if (!go) return 0;
    if (auto* animation = GCOptimize::X_GetComponent<toolkit::SpriteAnimation>(go)) {
        // The rewind comes first so that playback starts at the first frame and not where the last
        // run stopped.
        animation->ResetToBeginning();
        animation->Play();
    }
    return 0;
}

int LuaToGameObject::GO_TweenUIFlowLight(lua_State* L) {
    engine::GameObject* go = LuaRgsHelper::GetGameObject(1);
    if (!go) return 0;
    auto* flow = GCOptimize::X_GetComponent<FlowTexture>(go);
    if (!flow) return 0;
    // Missing numbers leave the component's present values alone, where the floating row would put
    // its defaults back.
    if (lua_isnumber(L, 2)) flow->mTimeInteval = LuaRgsHelper::Get<float>(2);
    if (lua_isnumber(L, 3)) flow->mUvSpeed = LuaRgsHelper::Get<float>(3);
    // The texture is taken up again before the sweep restarts, so the new sweep runs with the
    // picture now shown.
    flow->RetryTexture();
    flow->PlayOnceAgain();
    return 0;
}

}  // namespace quillon
