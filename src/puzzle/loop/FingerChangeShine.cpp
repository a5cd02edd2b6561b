/*
 * Runs an arrow's alpha through a repeating cycle of a dark wait and a timed fade. Update counts
 * the wait while mIsAnimation is false, then starts the fade sequence and sets the flag; the end
 * of that sequence clears the flag and the timer, which begins the next wait. Both sequences carry
 * the same key, so starting one kills the other along with its completion callback.
 */
#include "puzzle/loop/FingerChangeShine.h"

#include "engine/Time.h"
#include "puzzle/board/KindViews.h"
#include "tween/Tweens.h"
#include "ui/WidgetTweenExtension.h"

namespace quillon {

void FingerChangeShine::Awake() {
    mTransformCache = transform();
    arrowSprite = KindViews::PartAt<toolkit::Widget>(gameObject(), "arrow");
    mKey = WidgetTweenExtension::ObjectKey(this);
}

void FingerChangeShine::OnEnable() {
    if (toolkit::Widget* arrow = arrowSprite.get()) arrow->set_color({1, 1, 1, 0});
    StopShine();
}

// The closures hold the widget, not this component; once the widget is gone they read 0 and write
// nothing.
tween::Tween FingerChangeShine::Fade(float alpha) const {
    const engine::Ref<toolkit::Widget> arrow = arrowSprite;
    return tween::Tweens::ToFloat(
               [arrow] {
                   const toolkit::Widget* w = arrow.get();
                   return w ? w->alpha() : 0.0f;
               },
               [arrow](float a) {
                   if (toolkit::Widget* w = arrow.get()) w->set_alpha(a);
               },
               alpha, kFade)
        .SetEase(tween::Ease::Linear);
}

void FingerChangeShine::StopShine() {
    tween::Tweens::Kill(mKey);
    tween::Sequence seq = tween::Tweens::NewSequence();
    seq.Insert(0, Fade(0));
    seq.SetId(mKey).SetAutoKill(true).OnComplete([self = engine::Ref<FingerChangeShine>(this)] {
        if (FingerChangeShine* shine = self.get()) shine->CoStopShineCallback();
    });
}

// Fades in from 0 to 1 s, holds, and fades out from 4 to 5 s; completion at 5 s restarts the dark
// wait.
void FingerChangeShine::StartShine() {
    tween::Tweens::Kill(mKey);
    tween::Sequence seq = tween::Tweens::NewSequence();
    seq.Insert(0, Fade(1));
    seq.Insert(kFadeOutAt, Fade(0));
    seq.SetId(mKey).SetAutoKill(true).OnComplete([self = engine::Ref<FingerChangeShine>(this)] {
        if (FingerChangeShine* shine = self.get()) shine->StartAnimation();
    });
}

void FingerChangeShine::StartAnimation() {
    mArrowTime = 0;
    mIsAnimation = false;
}

// The flag stays set after the fade-out, since its callback resets only the timer; the arrow
// remains dark until StartAnimation.
void FingerChangeShine::StopAnimation() {
    mIsAnimation = true;
    StopShine();
}

void FingerChangeShine::Update() {
    if (mIsAnimation) return;
    // The frame that passes the limit only adds time. At 0.25 s a frame, the fifth reaches 1.25
    // and the sixth starts the shine.
    if (mArrowTime <= kDarkTime) {
        mArrowTime += engine::Time::deltaTime();
        return;
    }
    StartShine();
    mIsAnimation = true;
}

engine::Routine FingerChangeShine::CoAnimateShine() {
    while (gameObject()->activeSelf()) {
        engine::Transform* t = mTransformCache.get();
        if (!t) co_return;
        tween::Tween turn = tween::Tweens::RotateLocal(t, {0, 0, -90}, kTurnTime);
        while (turn.IsActive()) co_yield nullptr;
    }
}

}  // namespace quillon
