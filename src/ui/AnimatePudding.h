// An endless jelly wobble of an object's x and y scale while it is active: x and y each
// tween back and forth to absolute targets, the y cycle shifted by a random start wait
// so that neighbouring objects do not wobble in step. With `playOnce` it wobbles once and
// settles back to its rest scale.
#pragma once

#include <array>
#include <string_view>

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/Routine.h"
#include "tween/Eases.h"

namespace quillon {

class AnimatePudding : public engine::Behaviour {
    ENGINE_TYPE(AnimatePudding, engine::Behaviour, "")
public:
    static constexpr std::string_view kRoutineName = "CoAnimate";

    AnimatePudding() = default;
    static void DescribeFields(engine::FieldList& fields);

    // The wobble of `target`, added when missing, from its rest scale.
    static AnimatePudding* Do(engine::GameObject* target);
    void StartAnimation();
    void StopAnimation();
    // Kills the transform's tweens (no completion) and puts back the rest scale.
    void ResetOriginal();
    void TweenScaleToOriginal();

    engine::Vector2 kTargetScale{1.02f, 0.97f};
    float kDuration = 1.2f;  // of the x tween; the y tween takes half
    bool playOnce = false;
    bool playNotRandom = false;
    tween::Ease ease = tween::Ease::InOutCubic;
    engine::Ref<engine::Transform> mTransformCache;
    engine::Vector3 originalScale = engine::Vector3::one();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    static const std::array<const engine::WaitForSeconds*, 5>& ArrayYieldWait();
    engine::Routine CoAnimate();
    engine::Transform* Trans();
};

}  // namespace quillon
