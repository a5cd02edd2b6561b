/*
 * Drives a group of particle systems as one effect and times its return to the pool. Awake
 * collects the systems and builds two tween keys from the instance id, so it has to run before the
 * other methods are of use. DeadToGreenRecycle starts a timer that ends in DeadToTweenCallBack,
 * while Dead cancels it and recycles at once; OnDisable cancels it too.
 */
#include "puzzle/board/FlowParticleHandler.h"

#include "app/GCOptimize.h"
#include "content/PrefabPoolExtensions.h"
#include "tween/Tweens.h"

namespace quillon {

// Inactive children are collected as well. An instance id of 42 gives the keys "42" and "42Flow";
// as they differ, cancelling the return leaves the motion tweens running. The loop flag is taken
// from the first system alone.
void FlowParticleHandler::Awake() {
    mTransformCache = transform();
    std::vector<engine::ParticleSystem*> systems;
    gameObject()->GetComponentsInChildren(systems, true);
    array.assign(systems.begin(), systems.end());
    mIsLoop = !systems.empty() && systems.front()->loop();
    mObjectId = GCOptimize::X_IntToString(gameObject()->GetInstanceID());
    mTimerId = mObjectId + std::string(kTimerSuffix);
}

void FlowParticleHandler::OnDisable() { tween::Tweens::Kill(mTimerId); }

void FlowParticleHandler::SetLoop(bool isLoop) {
    for (const engine::Ref<engine::ParticleSystem>& ref : array) {
        if (engine::ParticleSystem* ps = ref.get()) {
            ps->Clear();
            ps->set_loop(isLoop);
        }
    }
    mIsLoop = isLoop;
}

void FlowParticleHandler::Play() {
    for (const engine::Ref<engine::ParticleSystem>& ref : array) {
        if (engine::ParticleSystem* ps = ref.get()) ps->Play();
    }
}

void FlowParticleHandler::Stop() {
    for (const engine::Ref<engine::ParticleSystem>& ref : array) {
        if (engine::ParticleSystem* ps = ref.get()) ps->Stop();
    }
}

void FlowParticleHandler::DeadToGreenRecycle(float secs) {
    tween::Tweens::Kill(mTimerId);
    // The callback holds a reference it can test, since the handler may be destroyed before the
    // delay ends.
    engine::Ref<FlowParticleHandler> self(this);
    tween::Sequence seq = tween::Tweens::NewSequence();
    seq.AppendInterval(secs);
    seq.SetId(mTimerId).SetAutoKill(true).OnComplete([self] {
        if (FlowParticleHandler* handler = self.get()) handler->DeadToTweenCallBack();
    });
}

void FlowParticleHandler::Dead() {
    tween::Tweens::Kill(mObjectId);
    tween::Tweens::Kill(mTimerId);
    PrefabPoolExtensions::GreenRecycle(gameObject());
}

void FlowParticleHandler::DeadToTweenCallBack() { PrefabPoolExtensions::GreenRecycle(gameObject()); }

}  // namespace quillon
