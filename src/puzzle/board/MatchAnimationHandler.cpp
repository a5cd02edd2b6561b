/*
 * Plays the pop bursts as coroutines on a pooled handler. Each Play method starts a routine that
 * spawns an effect, places it at the handler's position with unit scale, sees to its return and
 * then yields the tail. The colour burst has its own routine because it must also start the juice;
 * cloud, wood and stone share CoStartEffect and differ in spawner and tail.
 */
#include "puzzle/board/MatchAnimationHandler.h"

#include "app/CoroutineTool.h"
#include "app/CoroutineToolX.h"
#include "app/FWDebugUtil.h"
#include "puzzle/board/FlowParticleHandler.h"
#include "puzzle/board/JuiceExplosionHandler.h"
#include "puzzle/board/KindViews.h"

namespace quillon {

MatchAnimationHandler* MatchAnimationHandler::Create(engine::GameObject* parent) {
    return KindViews::Spawn<MatchAnimationHandler>(parent, kTemplate);
}

void MatchAnimationHandler::Play(int32_t color) {
    if (color < 0) {
        // The flag is shared by all handlers, so one warning covers the whole run of the program.
        static bool logged = false;
        if (!logged) {
            logged = true;
            FWDebugUtil::LogWarning("[MatchAnimationHandler] colour {0} plays the plain burst", color);
        }
    }
    CoroutineToolX::X_StartBoostCoroutine(this, "CoStartAnimation", CoStartAnimation(color));
}

void MatchAnimationHandler::PlayCloudEffect() {
    CoroutineToolX::X_StartBoostCoroutine(this, "CoStartCloudEffect", CoStartEffect(CreateCloudEffect, kCloudTail));
}

void MatchAnimationHandler::PlayWoodEffect() {
    CoroutineToolX::X_StartBoostCoroutine(this, "CoStartWoodExplosion", CoStartEffect(CreateWoodEffect, kWoodTail));
}

void MatchAnimationHandler::PlayStoneEffect() {
    CoroutineToolX::X_StartBoostCoroutine(this, "CoStartStoneExplosion", CoStartEffect(CreateStoneEffect, kStoneTail));
}

engine::Routine MatchAnimationHandler::CoStartAnimation(int32_t color) {
    engine::GameObject* explosion = CreateExplosion(color);
    PooledReturn shown(explosion);
    if (explosion) {
        engine::Transform* t = explosion->transform();
        t->set_position(transform()->position());
        t->set_localScale(engine::Vector3::one());
        if (IsJuice(color)) {
            if (JuiceExplosionHandler* juice = explosion->GetComponent<JuiceExplosionHandler>()) juice->Init(color);
        }
        co_yield CoroutineTool::waitForSeconds_1;
        // Returned by hand because the guard's scope also spans the tail; otherwise the burst
        // would stay out for another 2 s.
        shown.Return();
    }
    co_yield Tail(kColorTail);
}

engine::Routine MatchAnimationHandler::CoStartEffect(Spawner spawn, float tail) {
    engine::GameObject* effect = spawn();
    if (effect) {
        engine::Transform* t = effect->transform();
        t->set_position(transform()->position());
        t->set_localScale(engine::Vector3::one());
        if (FlowParticleHandler* flow = effect->GetComponent<FlowParticleHandler>()) {
            // The effect returns itself here, so there is no wait and the tail starts at once: a
            // wood burst takes 0.8 s this way, against 1 + 0.8 = 1.8 s in the other branch.
            flow->DeadToGreenRecycle(kEffectTime);
        } else {
            PooledReturn shown(effect);
            co_yield CoroutineTool::waitForSeconds_1;
        }
    }
    // Outside the null check, so the handler still runs its tail when the pool gives no effect.
    co_yield Tail(tail);
}

}  // namespace quillon
