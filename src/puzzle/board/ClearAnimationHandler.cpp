/*
 * Hides the picture, waits, fades it in and recycles the object. PlayHappyPop resets what an
 * earlier use left, and CoHappyPop does the timed part; both reach the fade by the key made in
 * Awake.
 */
#include "puzzle/board/ClearAnimationHandler.h"

#include "app/CoroutineTool.h"
#include "app/CoroutineToolX.h"
#include "app/GCOptimize.h"
#include "content/PrefabPoolExtensions.h"
#include "puzzle/board/KindViews.h"
#include "tween/Tweens.h"
#include "ui/WidgetTweenExtension.h"

namespace quillon {

ClearAnimationHandler* ClearAnimationHandler::Create(engine::GameObject* parent) {
    return KindViews::Spawn<ClearAnimationHandler>(parent, kTemplate);
}

void ClearAnimationHandler::Awake() {
    mTrans = transform();
    mGreatTex = KindViews::PartAt<LazyTexture>(gameObject(), kGreatPath);
    mKey = GCOptimize::X_IntToString(gameObject()->GetInstanceID());
}

void ClearAnimationHandler::PlayHappyPop() {
    if (LazyTexture* great = mGreatTex.get()) {
        // The old fade is stopped before alpha is cleared, or it could bring the picture back
        // during the pause.
        tween::Tweens::Kill(mKey);
        great->set_alpha(0);
    }
    CoroutineToolX::X_StartBoostCoroutine(this, "CoHappyPop", CoHappyPop());
}

engine::Routine ClearAnimationHandler::CoHappyPop() {
    co_yield CoroutineTool::waitForSeconds_0_6;
    if (LazyTexture* great = mGreatTex.get()) {
        tween::Sequence seq = tween::Tweens::NewSequence();
        seq.SetId(mKey).SetAutoKill(true);
        great->set_alpha(0);
        seq.Append(WidgetTweenExtension::DOFade(great, 1, kFadeIn).SetEase(tween::Ease::OutBack));
    }
    // Counted from the start of the fade: 1.5 s fading in, then 1.5 s fully shown. Without a
    // picture the waits still run and the object is recycled.
    co_yield CoroutineTool::waitForSeconds_3;
    PrefabPoolExtensions::GreenRecycle(gameObject());
}

}  // namespace quillon
