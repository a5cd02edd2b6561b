// A floating up-and-down of an object's local position while it is active: up by
// `offset` and back in `p_duration` each way, with a pause of `p_delay` at the end of the
// loop. The loop runs back and forth, so the object hops once, pauses twice the delay,
// then hops twice between each following pause. Added from code by `Create`.
#pragma once

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "tween/Sequence.h"

namespace quillon {

class AnimateUpDown : public engine::Behaviour {
    ENGINE_TYPE(AnimateUpDown, engine::Behaviour, "")
public:
    AnimateUpDown() = default;
    static void DescribeFields(engine::FieldList& fields);

    // The floating of `GO`, added when missing, with these timings and offset, resting
    // where the object is now; started. None without an object.
    static AnimateUpDown* Create(engine::GameObject* GO, float p_duration, float p_delay,
                                 const engine::Vector3& yOffset);
    // Stops the floating of `GO` when it has one.
    static void Stop(engine::GameObject* GO);

    void StartAnimation();
    // Kills the floating and puts the object back at its rest position.
    void StopAnimation();
    void ResetOrgPosition();

    engine::Vector3 offset{0, 2, 0};
    float p_duration = 0.42f;
    float p_delay = 0.5f;
    engine::Ref<engine::Transform> mTrans;
    tween::Sequence mSequence;
    engine::Vector3 orgPosition;

protected:
    void Awake() override;
    void OnEnable() override { StartAnimation(); }
    void OnDisable() override { StopAnimation(); }

private:
    void KillSequence();
};

}  // namespace quillon
