/*
 * Turns pointer callbacks and enabling into one of four states held in mState. The callbacks first
 * ask interactable(), then DoStateTransition records the new state and TriggerAnimation passes its
 * trigger to the animator found by OnInit. That animator must be known before the first
 * transition, so Start, OnHover, OnPress and set_interactable call InitWhenNeeded ahead of it.
 */
#include "ui/JellyButton.h"

#include "engine/Collider.h"
#include "engine/Collider2D.h"
#include "engine/GameObject.h"
#include "toolkit/Camera.h"
#include "toolkit/ScaleTween.h"
#include "ui/AnimatorTriggers.h"

namespace quillon {

engine::Transform* JellyButton::CachedTransform() {
    if (!m_TransformCache) m_TransformCache = transform();
    return m_TransformCache.get();
}

// The box found is kept, and one that has expired is looked up again. The 3D box wins when the
// object has both kinds.
engine::Component* JellyButton::Collider() {
    if (!mIsCachedCollider || cachedCollider.expired()) {
        mIsCachedCollider = true;
        engine::Component* box = GetComponent<engine::BoxCollider>();
        if (!box) box = GetComponent<engine::BoxCollider2D>();
        cachedCollider = box;
    }
    return cachedCollider.get();
}

bool JellyButton::interactable() {
    if (!enabled()) return false;
    engine::Component* collider = Collider();
    if (auto* box = dynamic_cast<engine::Collider*>(collider)) return box->enabled();
    if (auto* box = dynamic_cast<engine::Collider2D*>(collider)) return box->enabled();
    return false;
}

void JellyButton::set_interactable(bool value) {
    if (auto* box = GetComponent<engine::BoxCollider>()) {
        box->set_enabled(value);
    } else if (auto* box2D = GetComponent<engine::BoxCollider2D>()) {
        box2D->set_enabled(value);
    } else {
        set_enabled(value);
    }
    // Initialised before the transition: without an animator the trigger would be lost, and a
    // repeat of the same state returns early.
    InitWhenNeeded();
    DoStateTransition(value ? JellyState::Normal : JellyState::Disabled, true);
}

void JellyButton::OnInit() {
    mStarted = true;
    engine::GameObject* go = gameObject();
    mAnimator = go ? go->GetComponentInChildren<engine::Animator>() : nullptr;
    mScale = CachedTransform()->localScale();
}

std::string_view JellyButton::TriggerName(JellyState state) {
    switch (state) {
        case JellyState::Normal: return kDefaultNormalStateName;
        case JellyState::Hover: return kDefaultHoverStateName;
        case JellyState::Pressed: return kDefaultPressedStateName;
        case JellyState::Disabled: return kDefaultDisabledStateName;
    }
    return {};
}

// mState is recorded even when TriggerAnimation finds no usable animator, and that trigger is not
// played later. As mState starts at Normal, a first change to Normal plays nothing.
void JellyButton::DoStateTransition(JellyState ToState, bool /*instant*/) {
    const engine::GameObject* go = gameObject();
    if (!go || !go->activeInHierarchy() || ToState == mState) return;
    mState = ToState;
    TriggerAnimation(TriggerName(ToState));
}

void JellyButton::TriggerAnimation(std::string_view triggername) {
    engine::Animator* animator = mAnimator.get();
    if (!animator || !animator->isActiveAndEnabled() || !animator->hasBoundPlayables() || triggername.empty()) return;
    AnimatorTriggers::Retrigger(*animator,
                                {kDefaultNormalStateName, kDefaultPressedStateName, kDefaultHoverStateName,
                                 kDefaultDisabledStateName},
                                triggername);
}

void JellyButton::Start() {
    InitWhenNeeded();
    if (!interactable()) DoStateTransition(JellyState::Disabled, true);
}

void JellyButton::OnEnable() {
    if (mStarted) OnHover(toolkit::Camera::IsHighlighted(gameObject()));
    // A touch already on the button is applied after the hover check, so a held press ends in
    // Pressed rather than Hover.
    if (const toolkit::TouchInfo* touch = toolkit::Camera::currentTouch) {
        if (touch->pressed == gameObject()) {
            OnPress(true);
        } else if (touch->current == gameObject()) {
            OnHover(true);
        }
    }
}

void JellyButton::OnDisable() {
    // Goes straight to DoStateTransition, since OnHover would return early on a disabled
    // component.
    if (mStarted && mState != JellyState::Normal) DoStateTransition(JellyState::Normal, true);
    if (auto* tween = GetComponent<toolkit::ScaleTween>()) {
        // The tween is set to the resting scale before it is switched off, so the button does not
        // stay at a half-way size.
        tween->set_value(mScale);
        tween->set_enabled(false);
    }
}

void JellyButton::OnHover(bool isOver) {
    if (!interactable()) return;
    InitWhenNeeded();
    DoStateTransition(isOver ? JellyState::Hover : JellyState::Normal, false);
}

void JellyButton::OnPress(bool isPressed) {
    const toolkit::TouchInfo* touch = toolkit::Camera::currentTouch;
    if (!interactable() || !touch) return;
    InitWhenNeeded();
    if (isPressed) {
        DoStateTransition(JellyState::Pressed, false);
        return;
    }
    // A finger has nothing left hovering once it lifts; a mouse or a controller may.
    const toolkit::ControlScheme scheme = toolkit::Camera::currentScheme;
    // For example, a mouse released over the button gives Hover, one released elsewhere gives
    // Normal, and a scheme other than Mouse or Controller gives Normal even over the button.
    const bool over = touch->current == gameObject() &&
                      (scheme == toolkit::ControlScheme::Controller ||
                       (scheme == toolkit::ControlScheme::Mouse && toolkit::Camera::hoveredObject() == gameObject()));
    DoStateTransition(over ? JellyState::Hover : JellyState::Normal, false);
}

void JellyButton::OnDragOver(engine::GameObject* /*dragged*/) {
    if (interactable()) DoStateTransition(JellyState::Pressed, false);
}

void JellyButton::OnDragOut(engine::GameObject* /*dragged*/) {
    if (interactable()) DoStateTransition(JellyState::Normal, false);
}

}  // namespace quillon
