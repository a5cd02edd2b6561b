// The component on the root of every pooled particle effect of the board and the puzzle
// (star trails, confetti, box and pop bursts, flow effects): plays, loops and stops all of
// the effect's particle systems together and returns the effect to the object pool, at
// once or after a delay. Visual only.
//
// A delayed return runs under the timer id; the instance's own return to the pool (by any
// path) kills it, so a stale delayed return never takes back an instance that a later user
// holds.
#pragma once

#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/ParticleSystem.h"
#include "engine/Transform.h"

namespace quillon {

class FlowParticleHandler : public engine::Behaviour {
    ENGINE_TYPE(FlowParticleHandler, engine::Behaviour, "")
public:
    static constexpr std::string_view kTimerSuffix = "Flow";

    FlowParticleHandler() = default;
    static void DescribeFields(engine::FieldList& fields) { Behaviour::DescribeFields(fields); }

    // Clears the live particles of every system and sets their looping.
    void SetLoop(bool isLoop);
    void Play();
    // Live particles finish.
    void Stop();
    // Back to the pool `secs` from now; a later call replaces an earlier one.
    void DeadToGreenRecycle(float secs);
    // Kills the tweens under the object id and the pending return, and goes back to the pool now.
    void Dead();
    // The end of a delayed return.
    void DeadToTweenCallBack();

    // The key of tweens that move the effect: the text of the object's instance id.
    const std::string& objectId() const { return mObjectId; }
    // The key of the delayed return: the object id and "Flow".
    const std::string& timerId() const { return mTimerId; }

    std::vector<engine::Ref<engine::ParticleSystem>> array;
    bool mIsLoop = false;
    engine::Ref<engine::Transform> mTransformCache;

protected:
    void Awake() override;
    void OnDisable() override;

private:
    std::string mObjectId;
    std::string mTimerId;
};

}  // namespace quillon
