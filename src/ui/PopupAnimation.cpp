/*
 * Plays a popup's opening as one tween sequence and forwards named triggers to its animators.
 * Awake saves the body's rest pose, its panel, the animators below the object and an id string;
 * ShowPopup depends on that saved pose and tags its sequence with the id so the next opening can
 * find and kill it. The two TOLUA functions read script arguments from the Lua stack and pass them
 * to the same public methods that C++ callers use.
 */
#include "ui/PopupAnimation.h"

#include <utility>

#include "app/AudioSourceMgr.h"
#include "app/FWDebugUtil.h"
#include "app/GCOptimize.h"
#include "engine/GameObject.h"
#include "script/runtime/LuaRgsHelper.h"
#include "tween/Tweens.h"
#include "ui/AnimatorTriggers.h"

namespace quillon {
namespace {

// The rise takes 0.2 s and each of the two settling steps 0.1 s, so a whole pop lasts 0.4 s.
constexpr float kOutSeconds = 0.2f;
constexpr float kSettleSeconds = 0.1f;

int TOLUA_ShowPopup(lua_State* L) {
    PopupAnimation* popup = LuaRgsHelper::GetComponent<PopupAnimation>(1);
    if (!popup) return 0;
    std::function<void()> callback;
    if (lua_isfunction(L, 2)) {
        // A script error in the callback is the script's own: logged, the popup stays open.
        callback = [fn = LuaRgsHelper::Get<ScriptFunctionPtr>(2)] {
            try {
                LuaRgsHelper::VCall(fn);
            } catch (const std::exception& e) {
                FWDebugUtil::Exception(e, "UIPopup.ShowPopup");
            }
        };
    }
    // Without a number as third argument the default sound plays; the callback in second place may
    // be left out too, since anything but a function leaves it empty.
    const int32_t sound = lua_isnumber(L, 3) ? LuaRgsHelper::Get<int32_t>(3) : PopupAnimation::kDefaultSoundId;
    popup->ShowPopup(std::move(callback), sound);
    return 0;
}

int TOLUA_PopupState(lua_State* /*L*/) {
    if (PopupAnimation* popup = LuaRgsHelper::GetComponent<PopupAnimation>(1)) {
        popup->PopupAnimatorState(LuaRgsHelper::Get<std::string>(2));
    }
    return 0;
}

}  // namespace

void PopupAnimation::DescribeFields(engine::FieldList& fields) {
    Behaviour::DescribeFields(fields);
    fields.Field("mTarget", &PopupAnimation::mTarget);
}

void PopupAnimation::Awake() {
    if (const engine::GameObject* target = mTarget.get()) {
        // The rest pose is read once, here. ShowPopup scales from this copy and not from the live
        // transform, so an opening that interrupts another doesn't build on a half-scaled body.
        originalPos = target->transform()->localPosition();
        originalScale = target->transform()->localScale();
        originalCanvasGroup = target->GetComponent<toolkit::Panel>();
    }
    std::vector<engine::Animator*> animators;
    gameObject()->GetComponentsInChildren(animators);
    animatorsList.assign(animators.begin(), animators.end());
    GameObjectUniqueIDStr = GCOptimize::X_IntToString(gameObject()->GetInstanceID());
}

void PopupAnimation::ShowPopup(std::function<void()> callback, int32_t efxSoundId) {
    engine::GameObject* target = mTarget.get();
    // Running tweens are stopped before the pose is reset, or they would go on writing over it.
    // The first kill finds the sequence by its id, the second finds tweens by the transform they
    // act on.
    tween::Tweens::Kill(GameObjectUniqueIDStr);
    if (target) tween::Tweens::Kill(target->transform());
    AudioSourceMgr::PlaySound(efxSoundId, false, -1, -1, 0);
    if (!target) {
        // Nothing to pop: whoever opened it still hears that it is open.
        if (callback) callback();
        return;
    }
    engine::Transform* body = target->transform();
    target->SetActive(true);
    body->set_localPosition(originalPos);
    // With a saved scale of 2 the body starts at 1.84, grows to 2.16, shrinks to 1.92 and ends at
    // exactly 2.
    body->set_localScale(originalScale * kStartScale);

    tween::Sequence pop = tween::Tweens::NewSequence();
    pop.SetId(GameObjectUniqueIDStr);
    pop.Append(tween::Tweens::ScaleLocal(body, originalScale * kOvershootScale, kOutSeconds).SetEase(tween::Ease::InSine));
    if (toolkit::Panel* panel = originalCanvasGroup.get()) {
        panel->set_alpha(0);
        const engine::Ref<toolkit::Panel> faded = panel;
        // Inserted at time 0, the fade runs beside the first scale step and not after it; both
        // last kOutSeconds, so the panel is opaque when the overshoot peaks. Getter and setter
        // test the reference at each step because the panel may be gone before the fade ends.
        pop.Insert(0, tween::Tweens::ToFloat([faded] { return faded ? faded->alpha() : 0.0f; },
                                             [faded](float a) {
                                                 if (toolkit::Panel* p = faded.get()) p->set_alpha(a);
                                             },
                                             1, kOutSeconds)
                          .SetTarget(panel)
                          .SetEase(tween::Ease::InSine));
    }
    pop.Append(tween::Tweens::ScaleLocal(body, originalScale * kUndershootScale, kSettleSeconds)
                   .SetEase(tween::Ease::InSine));
    pop.Append(tween::Tweens::ScaleLocal(body, originalScale, kSettleSeconds).SetEase(tween::Ease::InSine));
    // Appended last, so the opener is called once the body has settled, not when the popup first
    // shows.
    if (callback) pop.AppendCallback(std::move(callback));
}

void PopupAnimation::PopupAnimatorState(std::string_view triggername) {
    for (const engine::Ref<engine::Animator>& ref : animatorsList) {
        engine::Animator* animator = ref.get();
        // Animators that are gone, or have no parameters and so no trigger to set, are passed
        // over.
        if (!animator || animator->parameterCount() == 0) continue;
        AnimatorTriggers::Retrigger(*animator, {kDefaultOpenStateName, kDefaultCloseStateName}, triggername);
    }
}

void PopupAnimation::Register(lua_State* /*state*/) {
    LuaRgsHelper::RgsModule lib = LuaRgsHelper::RgsM(libName);
    LuaRgsHelper::FunctionX("ShowPopup", TOLUA_ShowPopup);
    LuaRgsHelper::FunctionX("PopupState", TOLUA_PopupState);
}

}  // namespace quillon
