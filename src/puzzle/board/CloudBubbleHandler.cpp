/*
 * Shows a cloud's sprite and sways it with an endless tween sequence. Awake finds the sprite and
 * builds the key under which the sequence is registered and later stopped. Play must come after
 * the object is enabled, because OnEnable stops all coroutines and would end a wait already begun.
 */
#include "puzzle/board/CloudBubbleHandler.h"

#include "app/CoroutineTool.h"
#include "app/CoroutineToolX.h"
#include "app/GCOptimize.h"
#include "engine/Random.h"
#include "puzzle/board/BubbleSprite.h"
#include "puzzle/board/KindViews.h"
#include "tween/Tweens.h"

namespace quillon {

CloudBubbleHandler* CloudBubbleHandler::Create(engine::GameObject* parent) {
    return KindViews::Spawn<CloudBubbleHandler>(parent, kTemplate);
}

void CloudBubbleHandler::Awake() {
    mTransformCache = transform();
    mCloudSprite = KindViews::PartAt<toolkit::Sprite>(gameObject(), "BBL");
    // Built from the component's id, so stopping one cloud's tweens leaves its neighbours swaying.
    mKey = GCOptimize::X_IntToString(GetInstanceID()) + std::string(kKeySuffix);
}

void CloudBubbleHandler::OnDisable() {
    tween::Tweens::Complete(mKey);
    // The sequence loops forever and does not end by itself; unkilled, it would go on moving the
    // sprite of a disabled cloud.
    tween::Tweens::Kill(mKey);
}

void CloudBubbleHandler::SetSprite(const BubbleData::Bubble& bubbleInfo) {
    toolkit::Sprite* cloud = mCloudSprite.get();
    if (!cloud) return;
    cloud->set_spriteName(BubbleSprite::GetUri(bubbleInfo.t));
    // Follows the sprite name, since the natural size is that of the sprite just set.
    cloud->MakePixelPerfect();
    OrlUIPrefs::SetSpriteObvious(cloud, true);
}

void CloudBubbleHandler::Play() { CoroutineToolX::X_StartBoostCoroutine(this, "CoCloudAnimation", CoCloudAnimation()); }

engine::Routine CloudBubbleHandler::CoCloudAnimation() {
    tween::Tweens::Complete(mKey);
    CloudArrayYieldWait = {CoroutineTool::waitForSeconds_0_12, CoroutineTool::waitForSeconds_0_15,
                           CoroutineTool::waitForSeconds_0_2, CoroutineTool::waitForSeconds_0_42,
                           CoroutineTool::waitForSeconds_1};
    // Draws an index from 0 to 4, so the sway starts 0.12 to 1 s after Play. The array is shared
    // by all clouds, but it is filled and read with no suspension between.
    const int32_t pick = engine::Random::Range(0, static_cast<int32_t>(CloudArrayYieldWait.size()));
    co_yield CloudArrayYieldWait[static_cast<size_t>(pick)];

    // Looked up after the wait, as the sprite may have gone by then.
    toolkit::Sprite* cloud = mCloudSprite.get();
    if (!cloud) co_return;
    engine::Transform* t = cloud->transform();
    // The pose each loop starts from, and also the one it ends on.
    t->set_localRotation(engine::Quaternion::Euler(0, 0, kTilt));
    const engine::Vector3 squashed{1, kSquash, 1};
    const engine::Vector3 round = engine::Vector3::one();
    // Two tilts of 1.2 s and four squash steps of 0.6 s both fill 2.4 s. The loop ends at +5
    // degrees and full height, where it began, so Restart shows no jump. Changing one duration
    // alone would break this.
    tween::Tweens::NewSequence()
        .Insert(0, tween::Tweens::RotateLocal(t, {0, 0, -kTilt}, kTiltTime).SetEase(tween::Ease::InOutQuad))
        .Insert(kTiltTime, tween::Tweens::RotateLocal(t, {0, 0, kTilt}, kTiltTime).SetEase(tween::Ease::InOutQuad))
        .Insert(0, tween::Tweens::ScaleLocal(t, squashed, kSquashTime))
        .Insert(kSquashTime, tween::Tweens::ScaleLocal(t, round, kSquashTime))
        .Insert(2 * kSquashTime, tween::Tweens::ScaleLocal(t, squashed, kSquashTime))
        .Insert(3 * kSquashTime, tween::Tweens::ScaleLocal(t, round, kSquashTime))
        .SetId(mKey)
        .SetLoops(-1, tween::LoopType::Restart);
}

}  // namespace quillon
