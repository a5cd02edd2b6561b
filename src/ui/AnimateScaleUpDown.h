// A breathing scale while the object is active: up to `upScale` and back to the rest
// scale, endlessly. Disabled mid-breath the object keeps the scale it had; enabled again
// it starts from the rest scale.
#pragma once

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "tween/Sequence.h"

namespace quillon {

class AnimateScaleUpDown : public engine::Behaviour {
    ENGINE_TYPE(AnimateScaleUpDown, engine::Behaviour, "")
public:
    AnimateScaleUpDown() = default;
    static void DescribeFields(engine::FieldList& fields);

    void StartAnimation();
    // Kills the breath where it is; the scale stays.
    void StopAnimation();

    engine::Vector3 upScale{1.05f, 1.1f, 1};
    float p_duration = 0.48f;
    engine::Ref<engine::Transform> mTrans;
    tween::Sequence mSequence;
    engine::Vector3 orgScale = engine::Vector3::one();

protected:
    void Awake() override;
    void OnEnable() override { StartAnimation(); }
    void OnDisable() override { StopAnimation(); }
};

}  // namespace quillon
