#include "ui/SpriteAnim.h"

#include <algorithm>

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
    mClipPairList.reserve(1);
    if (!mSharedAnimatorController) {
        mSharedAnimatorController = engine::Resources::Load<engine::AnimatorController>(CONTROLLER_PATH);
    }
    mAnimator = GCOptimize::X_GetComponent<engine::Animator>(this);
    if (engine::AnimatorController* shared = mSharedAnimatorController.get()) {
        mController = engine::AnimatorOverrideController::Create(gameObject()->name(), shared);
    }
    engine::Animator* animator = mAnimator.get();
    engine::AnimatorOverrideController* controller = mController.get();
    if (animator && controller) {
        animator->set_runtimeAnimatorController(controller);
        controller->GetOverrides(mClipPairList);
    }
    Play(m_DefaultAnim.get(), 1);
}

void SpriteAnim::Play(engine::AnimationClip* anim, float speed) {
    if (!anim) return;
    engine::Animator* animator = mAnimator.get();
    engine::AnimatorOverrideController* controller = mController.get();
    if (animator && !animator->enabled()) animator->set_enabled(true);
    if (controller && !mClipPairList.empty()) {
        mClipPairList[0].second = anim;
        controller->ApplyOverrides(mClipPairList);
    }
    if (animator) {
        animator->Update(0);
        animator->Play(STATE_NAME, 0, 0);
    }
    mSpeed = std::max(0.0f, speed);
    if (animator) animator->set_speed(mSpeed);
    mCurrAnim = anim;
    if (animator) animator->Update(0);
}

bool SpriteAnim::PlayAnimation(std::string_view clipname, float speed) {
    AssetPool_SpriteAnim* pool = AssetPoolManager::mSpritesAnimPool;
    return pool && pool->Play(this, clipname, speed);
}

}  // namespace quillon
