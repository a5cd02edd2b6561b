/*
 * Builds one looping sequence of two moves and an optional pause around a recorded rest position.
 * Starting and stopping both kill the old sequence before writing that position, so its moves
 * cannot overwrite it. Create sets the timings, records the rest and only then starts, because the
 * sequence takes its values when it is built.
 */
#include "ui/AnimateUpDown.h"

#include "engine/GameObject.h"
#include "tween/Tweens.h"

namespace quillon {

void AnimateUpDown::DescribeFields(engine::FieldList& fields) {
    Behaviour::DescribeFields(fields);
    fields.Field("offset", &AnimateUpDown::offset)
        .Field("p_duration", &AnimateUpDown::p_duration)
        .Field("p_delay", &AnimateUpDown::p_delay);
}

void AnimateUpDown::Awake() {
    mTrans = transform();
    orgPosition = mTrans->localPosition();
}

AnimateUpDown* AnimateUpDown::Create(engine::GameObject* GO, float p_duration, float p_delay,
                                     const engine::Vector3& yOffset) {
    if (!GO) return nullptr;
    AnimateUpDown* floating = GO->GetComponent<AnimateUpDown>();
    if (!floating) floating = GO->AddComponent<AnimateUpDown>();
    floating->p_duration = p_duration;
    floating->p_delay = p_delay;
    floating->offset = yOffset;
    floating->ResetOrgPosition();
    floating->StartAnimation();
    return floating;
}

void AnimateUpDown::Stop(engine::GameObject* GO) {
    if (AnimateUpDown* floating = GO ? GO->GetComponent<AnimateUpDown>() : nullptr) floating->StopAnimation();
}

void AnimateUpDown::KillSequence() {
    mSequence.Kill();
    mSequence = {};
}

void AnimateUpDown::StartAnimation() {
    KillSequence();
    if (!mTrans) Awake();
    engine::Transform* t = mTrans.get();
    t->set_localPosition(orgPosition);
    mSequence = tween::Tweens::NewSequence();
    mSequence.Insert(0, tween::Tweens::MoveLocal(t, orgPosition + offset, p_duration))
        .Insert(p_duration, tween::Tweens::MoveLocal(t, orgPosition, p_duration));
    if (p_delay > 0) mSequence.AppendInterval(p_delay);
    // With the defaults the hop ends at 0.84 s and the pause at 1.34 s; the backward loop begins
    // with its own pause, so the next hop starts at 1.84 s.
    mSequence.SetLoops(-1, tween::LoopType::Yoyo);
}

void AnimateUpDown::StopAnimation() {
    KillSequence();
    if (!mTrans) Awake();
    mTrans->set_localPosition(orgPosition);
}

// A running sequence keeps the end points it was built with; the new rest is used from the next
// start or stop.
void AnimateUpDown::ResetOrgPosition() {
    if (!mTrans) mTrans = transform();
    orgPosition = mTrans->localPosition();
}

}  // namespace quillon
