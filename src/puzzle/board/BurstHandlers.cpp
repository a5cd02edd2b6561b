/*
 * Creates the pooled handlers of four board effects and holds the play routines of two. The storm
 * only picks a scale and leaves the rest to StartBurst. The lightning runs its own routine with
 * the same order of spawn, show, return and tail, because its position goes into a line's end
 * points and not into a transform.
 */
#include "app/CoroutineTool.h"
#include "app/CoroutineToolX.h"
#include "app/FWDebugUtil.h"
#include "puzzle/board/IceCubeCrashHandler.h"
#include "puzzle/board/KindViews.h"
#include "puzzle/board/LadybugCrashHandler.h"
#include "puzzle/board/LightningCrashHandler.h"
#include "puzzle/board/WaterBombPangHandler.h"
#include "ui/LineBBParticle.h"

namespace quillon {

WaterBombPangHandler* WaterBombPangHandler::Create(engine::GameObject* parent2) {
    return KindViews::Spawn<WaterBombPangHandler>(parent2, kTemplate);
}

IceCubeCrashHandler* IceCubeCrashHandler::Create(engine::GameObject* parent2) {
    return KindViews::Spawn<IceCubeCrashHandler>(parent2, kTemplate);
}

void IceCubeCrashHandler::PlayStormEffect(int32_t shape) {
    float scale = 1;
    // The shape is an index into Scale3. A negative or too large one is logged and the storm still
    // plays, at scale 1.
    if (shape >= 0 && shape < static_cast<int32_t>(Scale3.size())) {
        scale = Scale3[static_cast<size_t>(shape)];
    } else {
        FWDebugUtil::LogWarning("[IceCubeCrashHandler] no storm scale for shape {0}", shape);
    }
    // The empty name leaves the spawned object's own name as it is.
    StartBurst("CoStartStormAnimation", CreateStormEffect, {}, scale, kTail);
}

LadybugCrashHandler* LadybugCrashHandler::Create(engine::GameObject* parent2) {
    return KindViews::Spawn<LadybugCrashHandler>(parent2, kTemplate);
}

LightningCrashHandler* LightningCrashHandler::Create(engine::GameObject* parent2) {
    return KindViews::Spawn<LightningCrashHandler>(parent2, kTemplate);
}

void LightningCrashHandler::Play() {
    CoroutineToolX::X_StartBoostCoroutine(this, "CoStartAnimation", CoStartAnimation());
}

engine::Routine LightningCrashHandler::CoStartAnimation() {
    engine::GameObject* go = CreateLightning();
    PooledReturn shown(go);
    if (go) {
        engine::Transform* t = go->transform();
        // The object stays at the origin at unit scale; the handler's place enters through the end
        // points below.
        t->set_position(engine::Vector3::zero());
        t->set_localScale(engine::Vector3::one());
        go->set_name("LightningTrail");
        if (LineBBParticle* line = go->GetComponent<LineBBParticle>()) {
            line->Clear();
            const engine::Vector3 at = transform()->position();
            // The handler's x is not used: at y 120 the line runs from -kHalfWidth to kHalfWidth,
            // both ends at 120.
            line->mStartPos = {-kHalfWidth, at.y, at.z};
            line->mEndPos = {kHalfWidth, at.y, at.z};
            line->mInterval = kInterval;
        }
        co_yield CoroutineTool::GetWaitForSeconds(kBurstTime);
        shown.Return();
    }
    // Reached with or without a lightning object, so the handler is recycled either way.
    co_yield Tail(kTail);
}

}  // namespace quillon
