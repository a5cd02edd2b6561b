/*
 * Spawns pooled fires and plays them. PlayFire poses the sprite that Awake looked up, replays its
 * clip and starts the timer whose end recycles the handler.
 */
#include "puzzle/board/BurningBigHandler.h"

#include "app/CoroutineTool.h"
#include "app/CoroutineToolX.h"
#include "engine/Random.h"
#include "puzzle/board/BubblesFooter.h"
#include "puzzle/board/KindViews.h"

namespace quillon {

BurningBigHandler* BurningBigHandler::Create(engine::GameObject* parent) {
    return KindViews::Spawn<BurningBigHandler>(parent, kTemplate);
}

BurningBigHandler* BurningBigHandler::CreateBurningCat(engine::GameObject* parent) {
    return KindViews::Spawn<BurningBigHandler>(parent, kBurningCat);
}

void BurningBigHandler::Awake() {
    BurstHandler::Awake();
    mSpriteRenderer = KindViews::PartAt<SpriteAnim>(gameObject(), kFireball);
}

void BurningBigHandler::PlayFire(float maxTilt, float scale) {
    if (SpriteAnim* fireball = mSpriteRenderer.get()) {
        engine::Transform* t = fireball->transform();
        // Tilt and scale are set outright on each play, so a reused instance keeps nothing of its
        // last pose. With PixSpriteScale 1.25 and scale 0.42 the fireball shows at 0.525.
        t->set_localRotation(engine::Quaternion::Euler(0, 0, engine::Random::Range(-maxTilt, maxTilt)));
        t->set_localScale(engine::Vector3::one() * (BubblesFooter::PixSpriteScale * scale));
        fireball->ReplayDefault();
    }
    // Runs without a fireball too, so the handler still goes back to its pool.
    CoroutineToolX::X_StartBoostCoroutine(this, "CoStartAnimation", CoStartAnimation());
}

engine::Routine BurningBigHandler::CoStartAnimation() { co_yield Tail(kLife); }

}  // namespace quillon
