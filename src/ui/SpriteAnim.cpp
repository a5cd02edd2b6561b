/*
 * Plays any clip through the one state of a shared controller by swapping the clip in a per-object
 * override. Awake builds that override and starts the default clip; Play does the swap and
 * rewinds, and is ignored until the override exists. Plays by name are passed to the pool together
 * with this object. The wanted speed lives in mSpeed, apart from the animator's own speed, so a
 * pause can be undone.
 */
#include "ui/SpriteAnim.h"

#include <algorithm>
#include <cmath>

#include "app/FWDebugUtil.h"
#include "app/GCOptimize.h"
#include "content/AssetPoolManager.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"

namespace quillon {

void SpriteAnim::DescribeFields(engine::FieldList& fields) {
    Behaviour::DescribeFields(fields);
    fields.Field("m_DefaultAnim", &SpriteAnim::m_DefaultAnim);
}

void SpriteAnim::Awake() {
    mNodesList = GCOptimize::X_GetComponent<SpriteAnimNodesList>(this);
    mClipPairList.reserve(1);
    if (!mSharedAnimatorController) {
        mSharedAnimatorController = engine::Resources::Load<engine::AnimatorController>(CONTROLLER_PATH);
        // Without the shared state machine no clip can play: the sprite stays as it is.
        if (!mSharedAnimatorController) FWDebugUtil::LogError("[SpriteAnim] failed load {0}", CONTROLLER_PATH);
    }
    mAnimator = GCOptimize::X_GetComponent<engine::Animator>(this);
    if (engine::AnimatorController* shared = mSharedAnimatorController.get()) {
        mController = engine::AnimatorOverrideController::Create(gameObject()->name(), shared);
    }
    engine::Animator* animator = mAnimator.get();
    engine::AnimatorOverrideController* controller = mController.get();
    if (animator && controller) {
        animator->set_runtimeAnimatorController(controller);
        // Fills the list with the controller's clip pairs. Play overwrites the clip of the first
        // pair and hands the list back, so this has to come before the default clip is played.
        controller->GetOverrides(mClipPairList);
    }
    Play(m_DefaultAnim.get(), 1);
}

void SpriteAnim::OnDestroy() {
    // Queued plays go back to the pool's free list rather than die with the sprite.
    if (AssetPool_SpriteAnim* pool = AssetPoolManager::mSpritesAnimPool) pool->ClearRequestsList(this);
    // The clip override is this sprite's own and nothing collects unreferenced assets.
    if (engine::AnimatorOverrideController* controller = mController.get()) {
        engine::Object::DestroyImmediate(controller);
    }
    mController.reset();
}

void SpriteAnim::Play(engine::AnimationClip* anim, float speed) {
    engine::AnimatorOverrideController* controller = mController.get();
    // Without the shared state machine there is nothing to play a clip through.
    if (!anim || !controller) return;
    engine::Animator* animator = mAnimator.get();
    if (animator && !animator->enabled()) animator->set_enabled(true);
    // Clears the attachment points so that values keyed by the previous clip do not linger under a
    // clip that does not key them.
    if (SpriteAnimNodesList* nodes = mNodesList.get()) nodes->Reset();
    if (!mClipPairList.empty()) {
        mClipPairList[0].second = anim;
        controller->ApplyOverrides(mClipPairList);
    }
    if (animator) {
        animator->Update(0);
        animator->Play(STATE_NAME, 0, 0);
    }
    // A negative speed becomes 0, and so does NaN, because std::max returns its first argument
    // when the comparison fails.
    mSpeed = std::max(0.0f, speed);
    if (animator) animator->set_speed(mSpeed);
    mCurrAnim = anim;
    if (animator) animator->Update(0);
}

bool SpriteAnim::PlayAnimation(std::string_view clipname, float speed) {
    AssetPool_SpriteAnim* pool = AssetPoolManager::mSpritesAnimPool;
    return pool && pool->Play(this, clipname, speed);
}

void SpriteAnim::ReplayDefault() {
    if (m_DefaultAnim) Play(m_DefaultAnim.get(), 1);
}

void SpriteAnim::Stop() {
    if (engine::Animator* animator = mAnimator.get()) animator->set_enabled(false);
}

void SpriteAnim::Pause() {
    if (engine::Animator* animator = mAnimator.get()) animator->set_speed(0);
}

void SpriteAnim::Resume() {
    if (engine::Animator* animator = mAnimator.get()) animator->set_speed(mSpeed);
}

bool SpriteAnim::IsPaused() const {
    const engine::Animator* animator = mAnimator.get();
    // The pause is read off the animator's speed, so a clip played at speed 0 reports paused too,
    // and SetSpeed with a value above 0 ends a pause.
    return mCurrAnim && animator && animator->speed() == 0;
}

bool SpriteAnim::IsPlaying(const engine::AnimationClip* clip) const {
    if (clip && clip != mCurrAnim.get()) return false;
    const engine::Animator* animator = mAnimator.get();
    // Only the state's progress counts: a clip paused at 0.4 still reports playing.
    return animator && animator->GetCurrentAnimatorStateInfo(0).normalizedTime < 1;
}

bool SpriteAnim::IsPlaying(std::string_view animName) const {
    return mCurrAnim && mCurrAnim->name() == animName && IsPlaying(mCurrAnim.get());
}

void SpriteAnim::SetSpeed(float speed) {
    mSpeed = std::max(0.0f, speed);
    if (engine::Animator* animator = mAnimator.get()) animator->set_speed(mSpeed);
}

float SpriteAnim::GetTime() const {
    const engine::AnimationClip* clip = mCurrAnim.get();
    // The normalized time is not wrapped here: a looping clip of 2 seconds at 1.25 gives 2.5
    // seconds, not 0.5.
    return clip ? GetNormalisedTime() * clip->length() : 0;
}

void SpriteAnim::SetTime(float time) {
    const engine::AnimationClip* clip = mCurrAnim.get();
    // The length check keeps a zero-length clip out of the division.
    if (clip && clip->length() > 0) SetNormalizedTime(time / clip->length());
}

float SpriteAnim::GetNormalisedTime() const {
    const engine::Animator* animator = mAnimator.get();
    return mCurrAnim && animator ? animator->GetCurrentAnimatorStateInfo(0).normalizedTime : 0;
}

void SpriteAnim::SetNormalizedTime(float ratio) {
    const engine::AnimationClip* clip = mCurrAnim.get();
    engine::Animator* animator = mAnimator.get();
    if (!clip || !animator) return;
    // A looping clip keeps just the fraction, so 2.25 becomes 0.25 and -0.25 becomes 0.75; a
    // one-shot clip is held at its ends, so 1.5 becomes 1.
    ratio = clip->isLooping() ? ratio - std::floor(ratio) : std::clamp(ratio, 0.0f, 1.0f);
    animator->Play(STATE_NAME, 0, ratio);
}

std::string_view SpriteAnim::ClipName() const {
    const engine::AnimationClip* clip = mCurrAnim.get();
    return clip ? std::string_view(clip->name()) : std::string_view();
}

AssetPool_SpriteAnim::Request* SpriteAnim::FindRequest_Clipname(std::string_view clipname) const {
    if (!mAniRequestsList) return nullptr;
    // Walks from the back, so of two requests for the same name the one queued later is returned.
    // The list keeps ownership of it.
    for (auto it = mAniRequestsList->rbegin(); it != mAniRequestsList->rend(); ++it) {
        if ((*it)->Source == clipname) return it->get();
    }
    return nullptr;
}

}  // namespace quillon
