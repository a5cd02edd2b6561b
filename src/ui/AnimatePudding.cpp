/*
 * Two separate scale tweens, one for x and one for y, run on one transform, and a routine starts
 * the y tween after a wait. Enabling goes through Do, which restores the rest scale and then
 * restarts the routine; disabling kills the tweens and restores it again. Awake has to record the
 * rest scale before a reset, since a reset writes that value back.
 */
#include "ui/AnimatePudding.h"

#include "app/CoroutineTool.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "tween/Tweens.h"

namespace quillon {
namespace {

constexpr float kYDurationShare = 0.5f;
constexpr float kSettleShare = 0.5f;

}  // namespace

void AnimatePudding::DescribeFields(engine::FieldList& fields) {
    Behaviour::DescribeFields(fields);
    fields.Field("kTargetScale", &AnimatePudding::kTargetScale)
        .Field("kDuration", &AnimatePudding::kDuration)
        .Field("playOnce", &AnimatePudding::playOnce)
        .Field("playNotRandom", &AnimatePudding::playNotRandom);
}

const std::array<const engine::WaitForSeconds*, 5>& AnimatePudding::ArrayYieldWait() {
    static const std::array<const engine::WaitForSeconds*, 5> waits{
        CoroutineTool::waitForSeconds_0_12, CoroutineTool::waitForSeconds_0_15, CoroutineTool::waitForSeconds_0_2,
        CoroutineTool::waitForSeconds_0_42, CoroutineTool::waitForSeconds_1};
    return waits;
}

engine::Transform* AnimatePudding::Trans() {
    if (!mTransformCache) mTransformCache = transform();
    return mTransformCache.get();
}

void AnimatePudding::Awake() {
    mTransformCache = transform();
    originalScale = mTransformCache->localScale();
}

void AnimatePudding::OnEnable() { Do(gameObject()); }

void AnimatePudding::OnDisable() { ResetOriginal(); }

AnimatePudding* AnimatePudding::Do(engine::GameObject* target) {
    if (!target) return nullptr;
    AnimatePudding* pudding = target->GetComponent<AnimatePudding>();
    // A new component runs Do itself when it is enabled.
    if (!pudding) return target->AddComponent<AnimatePudding>();
    pudding->ResetOriginal();
    // Stopped first, so that two wobbles never write one scale.
    pudding->StartAnimation();
    return pudding;
}

// Called without a reset, it wobbles from whatever scale the object has, since CoAnimate kills the
// tweens but restores nothing.
void AnimatePudding::StartAnimation() {
    StopCoroutine(kRoutineName);
    StartCoroutine(kRoutineName, CoroutineTool::BoostCoroutine(kRoutineName, CoAnimate()));
}

void AnimatePudding::StopAnimation() {
    // The routine goes first: left waiting, it would wake after the kill and add a y tween.
    StopCoroutine(kRoutineName);
    ResetOriginal();
}

void AnimatePudding::ResetOriginal() {
    engine::Transform* t = Trans();
    // Killed before the write, or a live tween would overwrite the rest scale at its next step.
    tween::Tweens::Kill(t);
    t->set_localScale(originalScale);
}

void AnimatePudding::TweenScaleToOriginal() {
    tween::Tweens::ScaleLocal(Trans(), originalScale, kDuration * kSettleShare);
}

engine::Routine AnimatePudding::CoAnimate() {
    engine::Transform* t = Trans();
    tween::Tweens::Kill(t);
    tween::Tween x = tween::Tweens::ScaleLocalX(t, kTargetScale.x, kDuration).SetEase(ease);
    if (!playOnce) x.SetLoops(-1, tween::LoopType::Yoyo);
    if (playNotRandom) {
        co_yield CoroutineTool::waitForSeconds_0_12;
    } else {
        co_yield ArrayYieldWait()[engine::Random::Range(0, static_cast<int32_t>(ArrayYieldWait().size()))];
    }
    // The object may have gone during the wait, so the transform is looked up again before use.
    t = Trans();
    if (!t) co_return;
    // With the default duration y takes 0.6 s against 1.2 s for x, so y makes two passes during
    // one of x.
    tween::Tween y = tween::Tweens::ScaleLocalY(t, kTargetScale.y, kDuration * kYDurationShare).SetEase(ease);
    if (playOnce) {
        y.OnComplete([this] { TweenScaleToOriginal(); });
    } else {
        y.SetLoops(-1, tween::LoopType::Yoyo);
    }
}

}  // namespace quillon
