// An animated UI button: follows the toolkit's pointer notifications on its object
// (hover, press, drag over and out) and its enabled state, keeps one of four visual
// states, and plays each change by setting that state's trigger on the button's
// animator, whose clips do the wobbling. Whether it is interactable comes from its box
// collider (3D, else 2D).
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/Animator.h"
#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "toolkit/EventReceiver.h"

namespace quillon {

enum class JellyState : int32_t { Normal = 0, Hover = 1, Pressed = 2, Disabled = 3 };

class JellyButton : public engine::Behaviour, public toolkit::EventReceiver {
    ENGINE_TYPE(JellyButton, engine::Behaviour, "")
public:
    static constexpr std::string_view kDefaultNormalStateName = "Normal";
    static constexpr std::string_view kDefaultHoverStateName = "Highlighted";
    static constexpr std::string_view kDefaultPressedStateName = "Pressed";
    static constexpr std::string_view kDefaultDisabledStateName = "Disabled";

    JellyButton() = default;

    bool mStarted = false;
    JellyState mState = JellyState::Normal;
    // The local scale at initialisation, where a disabled button's scale tween rests.
    engine::Vector3 mScale = engine::Vector3::one();
    engine::Ref<engine::Transform> m_TransformCache;
    engine::Ref<engine::Animator> mAnimator;
    bool mIsCachedCollider = false;
    engine::Ref<engine::Component> cachedCollider;

    engine::Transform* CachedTransform();
    // False while the component is disabled or without an enabled box collider.
    bool interactable();
    // Switches the box collider (else this component) and shows Normal or Disabled at once.
    void set_interactable(bool value);

    virtual void OnInit();
    // Nothing on an inactive object or for the current state; `instant` changes nothing.
    virtual void DoStateTransition(JellyState ToState, bool instant);
    void TriggerAnimation(std::string_view triggername);
    static std::string_view TriggerName(JellyState state);

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnHover(bool isOver) override;
    void OnPress(bool isPressed) override;
    void OnDragOver(engine::GameObject* dragged) override;
    void OnDragOut(engine::GameObject* dragged) override;

private:
    void InitWhenNeeded() {
        if (!mStarted) OnInit();
    }
    engine::Component* Collider();
};

}  // namespace quillon
