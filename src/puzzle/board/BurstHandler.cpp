/*
 * Runs a burst's life as one coroutine: spawn, pose, show, return, tail, then recycle the handler.
 * The PooledReturn guard lives in the coroutine's frame, so destroying the frame early also
 * returns the burst.
 */
#include "puzzle/board/BurstHandler.h"

#include "app/CoroutineTool.h"
#include "app/CoroutineToolX.h"
#include "content/PrefabPoolExtensions.h"
#include "tween/Tweens.h"

namespace quillon {

void PooledReturn::Return() {
    engine::GameObject* go = mObj.get();
    // Cleared before the checks, so a second call, such as the destructor's after an explicit
    // Return, does nothing. An object already inactive is left alone.
    mObj.reset();
    if (!go || !go->activeSelf()) return;
    tween::Tweens::Kill(go->transform());
    PrefabPoolExtensions::GreenRecycle(go);
}

engine::GameObject* BurstHandler::SpawnBurst(std::string_view file) {
    return PrefabPoolExtensions::SpawnGameObject(nullptr, file);
}

void BurstHandler::StartBurst(std::string_view routine, Spawner spawn, std::string_view name, float scale,
                              float tail) {
    // Only a view of the name is kept by the routine, hence the need for literals.
    CoroutineToolX::X_StartBoostCoroutine(this, routine, CoBurst(spawn, name, scale, tail));
}

engine::Routine BurstHandler::CoBurst(Spawner spawn, std::string_view name, float scale, float tail) {
    engine::GameObject* burst = spawn();
    PooledReturn shown(burst);
    if (burst) {
        if (!name.empty()) burst->set_name(name);
        engine::Transform* t = burst->transform();
        t->set_position(transform()->position());
        t->set_localScale(engine::Vector3::one() * scale);
        co_yield CoroutineTool::GetWaitForSeconds(kBurstTime);
        // Returned here, not at scope end, or the burst would stay up through the tail.
        shown.Return();
    }
    co_yield Tail(tail);
}

engine::Routine BurstHandler::Tail(float tail) {
    co_yield CoroutineTool::GetWaitForSeconds(tail);
    PrefabPoolExtensions::GreenRecycle(gameObject());
}

}  // namespace quillon
