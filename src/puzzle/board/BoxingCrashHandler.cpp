/*
 * Plays the punch and the stun effect with one component. The Create functions take an object from
 * the pool, Awake caches its parts, and each Play function starts the matching coroutine. The
 * punch coroutine runs to the end of the effect and recycles the object, while the stun coroutine
 * only starts a looping animation and ends. Pooled objects keep the state of their last use, so
 * both coroutines reset what they show before playing.
 */
#include "puzzle/board/BoxingCrashHandler.h"

#include <utility>

#include "app/AudioSourceMgr.h"
#include "app/CoroutineTool.h"
#include "app/CoroutineToolX.h"
#include "content/PrefabPoolExtensions.h"
#include "puzzle/board/CrossBoard.h"
#include "puzzle/board/KindViews.h"
#include "toolkit/Sprite.h"
#include "toolkit/SpriteAnimation.h"
#include "tween/Tweens.h"
#include "ui/WidgetTweenExtension.h"

namespace quillon {

BoxingCrashHandler* BoxingCrashHandler::CreateBoxingShock(engine::GameObject* parent) {
    return KindViews::Spawn<BoxingCrashHandler>(parent, kBoxingTemplate);
}

BoxingCrashHandler* BoxingCrashHandler::CreateStunShock(engine::GameObject* parent) {
    return KindViews::Spawn<BoxingCrashHandler>(parent, kStunTemplate);
}

void BoxingCrashHandler::Awake() {
    mTrans = transform();
    engine::GameObject* balloon = OrlUIPrefs::GO_FindCall_X(gameObject(), kBalloonPath);
    // The trail and the flash are looked up beneath this object, so without it all four part
    // references stay empty.
    if (!balloon) return;
    mBalloon = balloon->GetComponent<toolkit::Sprite>();
    mAnimCtrl = balloon->GetComponent<toolkit::SpriteAnimation>();
    mTrail = KindViews::PartAt<toolkit::Sprite>(balloon, kTrailPath);
    mExpo = KindViews::PartAt<toolkit::Sprite>(balloon, kExpoPath);
}

void BoxingCrashHandler::PlayBoxingShock(const engine::Vector3& from, const engine::Vector3& to,
                                         tween::Callback onComplete) {
    CoroutineToolX::X_StartBoostCoroutine(this, "CoStartBoxingShock",
                                          CoStartBoxingShock(from, to, std::move(onComplete)));
}

void BoxingCrashHandler::PlayStunShock() {
    CoroutineToolX::X_StartBoostCoroutine(this, "CoStartStunShock", CoStartStunShock());
}

// The points are taken by value because the coroutine outlives the call that started it;
// references could dangle after the first wait.
engine::Routine BoxingCrashHandler::CoStartBoxingShock(engine::Vector3 from, engine::Vector3 to,
                                                       tween::Callback onComplete) {
    AudioSourceMgr::PlaySound(kPunchSound, false, -1, -1, 0);
    CrossBoard::BossAIBubble_PlayAnimation(mAnimCtrl.get(), "boxing_", false, kFps);

    const std::string id = WidgetTweenExtension::ObjectKey(gameObject());
    // Stops a slide left under the same id, so that two moves never pull the object towards
    // different points.
    tween::Tweens::Kill(id);
    engine::Transform* t = transform();
    t->set_position(from);
    // The slide takes 0.1 s and the wait below 0.12 s, so the glove has arrived before the flash
    // appears.
    tween::Tweens::Move(t, to, kPunchTime).SetEase(tween::Ease::InQuad).SetId(id);
    gameObject()->set_name(kShockName);

    if (toolkit::Sprite* trail = mTrail.get()) {
        // An earlier punch with this pooled object faded the trail to 0, so it has to be made
        // opaque before it can fade again.
        trail->set_alpha(1);
        WidgetTweenExtension::DOFade(trail, 0, kTrailFade);
    }
    co_yield CoroutineTool::waitForSeconds_0_12;

    if (toolkit::Sprite* expo = mExpo.get()) {
        tween::Tweens::Kill(WidgetTweenExtension::ObjectKey(expo));
        expo->set_alpha(1);
        co_yield CoroutineTool::waitForSeconds_0_12;
        // Looked up again: the flash may have gone during the wait.
        if (toolkit::Sprite* still = mExpo.get()) WidgetTweenExtension::DOFade(still, 0, kExpoFade);
    }
    // With a flash part, its fade starts at about 0.24 s and ends at 0.36 s, well before the
    // object is recycled at 0.12 + 0.12 + 0.42 = 0.66 s.
    co_yield CoroutineTool::waitForSeconds_0_42;

    PrefabPoolExtensions::GreenRecycle(gameObject());
    if (onComplete) onComplete();
}

engine::Routine BoxingCrashHandler::CoStartStunShock() {
    if (toolkit::Sprite* stars = mBalloon.get()) {
        tween::Tweens::Kill(WidgetTweenExtension::ObjectKey(stars));
        stars->set_alpha(1);
    }
    CrossBoard::BossAIBubble_PlayAnimation(mAnimCtrl.get(), "stun_", true, kFps);
    // This single yield makes the function a coroutine, so it can be started the same way as the
    // punch. The stars go on because the animation was started as a loop.
    co_yield CoroutineTool::waitForEndOfFrame;
}

}  // namespace quillon
