// A sprite-frame animation player on a scene object. Every such object's animator plays
// one shared state machine ("SpriteAnimController" of the built-in resources, one state
// "a") through a clip override of its own, so any clip plays on any sprite object. Clips
// asked for by name come from the sprite-animation pool, which loads them in the
// background and queues the plays that arrive meanwhile on the animation's request list.
// A clip reports playing while its state's normalized time is below 1, so a looping clip
// stops reporting it after its first cycle. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "content/AssetPool_SpriteAnim.h"
#include "engine/AnimationClip.h"
#include "engine/Animator.h"
#include "engine/AnimatorOverrideController.h"
#include "engine/Behaviour.h"
#include "ui/SpriteAnimNodesList.h"

namespace quillon {

class SpriteAnim : public engine::Behaviour {
    ENGINE_TYPE(SpriteAnim, engine::Behaviour, "")
public:
    static constexpr std::string_view STATE_NAME = "a";
    static constexpr std::string_view CONTROLLER_PATH = "SpriteAnimController";
    static constexpr size_t kRequestsCapacity = 5;
    // Loaded on the first wake of any sprite animation and kept.
    static inline engine::Ref<engine::AnimatorController> mSharedAnimatorController;

    SpriteAnim() = default;
    static void DescribeFields(engine::FieldList& fields);

    engine::Ref<engine::AnimationClip> m_DefaultAnim;
    // Plays waiting for their clips; made and filled by the sprite-animation pool.
    std::unique_ptr<AssetPool_SpriteAnim::RequestList> mAniRequestsList;
    // Part of the pool's clip key; set by `Init`.
    int32_t mCharID = 0;

    void Init(int32_t CustomerId) { mCharID = CustomerId; }
    // Plays `anim` from its start at `speed` (never below 0); a null clip is ignored.
    void Play(engine::AnimationClip* anim, float speed);
    // Hands the play to the sprite-animation pool; false for a clip the content lacks.
    bool PlayAnimation(std::string_view clipname, float speed);
    void ReplayDefault();
    // Freezes the picture; the next play goes on.
    void Stop();
    void Pause();
    void Resume();
    bool IsPaused() const;
    bool Paused() const { return IsPaused(); }
    void set_Paused(bool paused) { paused ? Pause() : Resume(); }
    // `clip` is null or the current clip, and its state has not reached its end.
    bool IsPlaying(const engine::AnimationClip* clip) const;
    bool IsPlaying(std::string_view animName) const;
    bool Playing() const { return IsPlaying(static_cast<const engine::AnimationClip*>(nullptr)); }
    void SetSpeed(float speed);
    float GetSpeed() const { return mSpeed; }
    // Seconds into the current clip; 0 without one.
    float GetTime() const;
    void SetTime(float time);
    float GetNormalisedTime() const;
    // Wrapped into [0, 1) for a looping clip, clamped to [0, 1] for a one-shot one.
    void SetNormalizedTime(float ratio);
    engine::AnimationClip* GetCurrentAnimation() const { return mCurrAnim.get(); }
    std::string_view ClipName() const;
    // The last queued request for `clipname`, or null.
    AssetPool_SpriteAnim::Request* FindRequest_Clipname(std::string_view clipname) const;
    bool HaveAnimationRequest() const { return mAniRequestsList && !mAniRequestsList->empty(); }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    engine::Ref<engine::Animator> mAnimator;
    engine::Ref<engine::AnimatorOverrideController> mController;
    engine::Ref<SpriteAnimNodesList> mNodesList;
    std::vector<engine::AnimatorOverrideController::ClipPair> mClipPairList;
    engine::Ref<engine::AnimationClip> mCurrAnim;
    float mSpeed = 1;
};

}  // namespace quillon
