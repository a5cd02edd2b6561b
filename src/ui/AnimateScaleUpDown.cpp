/*
 * One looping sequence scales up and then back down; with `p_duration` at 0.48 the peak comes at
 * 0.48 s and the loop restarts at 0.96 s.
 */
#include "ui/AnimateScaleUpDown.h"

#include "tween/Tweens.h"

namespace quillon {

void AnimateScaleUpDown::DescribeFields(engine::FieldList& fields) {
    Behaviour::DescribeFields(fields);
    fields.Field("upScale", &AnimateScaleUpDown::upScale).Field("p_duration", &AnimateScaleUpDown::p_duration);
}

void AnimateScaleUpDown::Awake() {
    mTrans = transform();
    orgScale = mTrans->localScale();
}

void AnimateScaleUpDown::StartAnimation() {
    StopAnimation();
    // Done only while no transform is held: repeated mid-breath, it would record a stretched scale
    // as the rest.
    if (!mTrans) Awake();
    engine::Transform* t = mTrans.get();
    t->set_localScale(orgScale);
    mSequence = tween::Tweens::NewSequence();
    mSequence.Insert(0, tween::Tweens::ScaleLocal(t, upScale, p_duration).SetEase(tween::Ease::OutQuad))
        .Insert(p_duration, tween::Tweens::ScaleLocal(t, orgScale, p_duration).SetEase(tween::Ease::OutQuad))
        .SetLoops(-1, tween::LoopType::Restart);
}

void AnimateScaleUpDown::StopAnimation() {
    mSequence.Kill();
    mSequence = {};
}

}  // namespace quillon
