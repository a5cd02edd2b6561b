// The changes of a bubble view object in place, which the puzzle decides on: morph
// recolours, spike and ghost toggles, the flow particle that loops only on screen, the
// copy effect and the ice block's cracks. Kind changes go into the bound record at once
// (spike, ghost) or after the shrink (morph), so the board's queries of the same turn
// already see them.
#include <cstddef>

#include "app/AudioSourceMgr.h"
#include "app/CoroutineTool.h"
#include "puzzle/board/BubbleSprite.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/BubblesFooter.h"
#include "puzzle/board/CrossBoard.h"
#include "puzzle/board/FlowParticleHandler.h"
#include "puzzle/board/IceCubeBubbleHandler.h"
#include "puzzle/board/IceCubeCrashHandler.h"
#include "puzzle/board/CopyCrackerHandler.h"
#include "puzzle/board/SpikeSleepyHandler.h"
#include "puzzle/loop/BubblePuzzle.h"
#include "tween/Tweens.h"
#include "ui/OrlUITools.h"
#include "ui/WidgetTweenExtension.h"

namespace quillon {
namespace {

constexpr float kMorphStep = 0.12f;  // each of the shrink and the growth
constexpr float kGhostFade = 0.3f;
constexpr int32_t kCopySound = 681;

// Whether the two rectangles overlap: each one's far edge lies strictly beyond the
// other's near edge, on both axes.
bool Overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.xMax() > b.xMin() && b.xMax() > a.xMin() && a.yMax() > b.yMin() && b.yMax() > a.yMin();
}

bool IsPlaying(const FlowParticleHandler& flow) {
    for (const engine::Ref<engine::ParticleSystem>& system : flow.array) {
        if (system && system->isPlaying()) return true;
    }
    return false;
}

}  // namespace

engine::Routine BubbleWidget::CoChangeMorphBubble(float offsetTime, int32_t color) {
    // The routine runs on the puzzle's object: this view may go back to the pool, or be
    // bound to another cell, while it waits.
    const engine::Ref<BubbleWidget> self(this);
    const BubblePtr record = mBubbleInfo;
    toolkit::Sprite* inner = mBubbleInSpr.get();
    if (inner) tween::Tweens::Complete(inner->transform());
    // No delay is no wait: the cached waits would make a zero one 0.05 s long.
    if (offsetTime > 0) {
        co_yield CoroutineTool::GetWaitForSeconds(offsetTime);
        if (!self) co_return;
    }
    if (!(inner = mBubbleInSpr.get())) co_return;
    tween::Tweens::ScaleLocal(inner->transform(), 0, kMorphStep);
    co_yield CoroutineTool::waitForSeconds_0_12;
    if (!self || mBubbleInfo != record || !(inner = mBubbleInSpr.get())) co_return;
    record->c = color;
    const std::string_view name = BubbleSprite::Name(BubbleSprite::mBubbleName, color, color);
    if (!name.empty()) inner->set_spriteName(name);
    tween::Tweens::ScaleLocal(inner->transform(), 1, kMorphStep);
    co_yield CoroutineTool::waitForSeconds_0_12;
}

void BubbleWidget::CoChangeSpikeBubble() {
    int32_t& t = mBubbleInfo->t;
    if (t == BubbleType::SpikeEnable) {
        t = BubbleType::SpikeDisable;
    } else if (t == BubbleType::SpikeDisable) {
        t = BubbleType::SpikeEnable;
    } else {
        return;
    }
    engine::GameObject* etc = mBubbleEtc.get();
    SpikeSleepyHandler* spike = etc ? etc->GetComponent<SpikeSleepyHandler>() : nullptr;
    if (!spike) return;
    spike->SetSprite(BubbleSprite::GetUri(t));
    if (t == BubbleType::SpikeEnable) {
        spike->Play();
    } else {
        spike->BlinkHide();
    }
}

void BubbleWidget::CoChangeGhostBubble() {
    int32_t& t = mBubbleInfo->t;
    float from = 0;
    float to = 0;
    if (t == BubbleType::GhostEnable) {
        t = BubbleType::GhostDisable;
        from = 1;
        to = kGhostDisableAlpha;
    } else if (t == BubbleType::GhostDisable) {
        t = BubbleType::GhostEnable;
        from = kGhostDisableAlpha;
        to = 1;
    } else {
        return;
    }
    toolkit::Sprite* ghost = mBubbleSprite.get();
    if (!ghost) return;
    tween::Tweens::Complete(ghost);
    ghost->set_color({1, 1, 1, from});
    WidgetTweenExtension::DOFade(ghost, to, kGhostFade);
}

void BubbleWidget::CoChangeFlowParticle(bool isActive) {
    const BubblePuzzle* puzzle = BubblePuzzle::main;
    engine::GameObject* etc = mBubbleEtc.get();
    if (!puzzle || !etc) return;
    FlowParticleHandler* flow = etc->GetComponentInChildren<FlowParticleHandler>();
    if (!flow) return;
    if (!isActive) {
        flow->SetLoop(false);
        flow->Stop();
        return;
    }
    const CrossBoard* board = puzzle->grid.get();
    const engine::GameObject* top = board ? board->TopSticker.get() : nullptr;
    const engine::Vector3 world = etc->transform()->position();
    const engine::Vector3 at =
        top ? top->transform()->InverseTransformPoint({world.x, world.y, 0}) : engine::Vector3{world.x, world.y, 0};
    const float size = BubblesFooter::PixelSizeF;
    const engine::Rect cell{at.x, at.y, size, size};
    const bool onScreen = puzzle->mTouchCtrl && Overlap(cell, puzzle->mTouchCtrl->mTouchBoard);
    if (onScreen) {
        // Restarting a loop that runs already would show its particles jump. A pooled
        // effect keeps its flag from its last use, stopped, so the flag alone is not enough.
        if (flow->mIsLoop && IsPlaying(*flow)) return;
        flow->SetLoop(true);
    } else {
        flow->SetLoop(false);
    }
    flow->Play();
}

void BubbleWidget::AnimationCopy() {
    AudioSourceMgr::PlaySound(kCopySound, false, -1, -1, 0);
    CopyCrackerHandler* crack = CopyCrackerHandler::Create(mEffectBoard.get());
    if (!crack) return;
    // At the top of the scene, so the crack stays where it started while the board scrolls.
    engine::Transform* t = crack->transform();
    t->SetParent(nullptr);
    t->set_position(transform()->position());
    t->set_localScale(engine::Vector3::one());
    crack->Play();
}

void BubbleWidget::SetIceLongstop() {
    engine::GameObject* etc = mBubbleEtc.get();
    const IceCubeBubbleHandler* ice = etc ? etc->GetComponent<IceCubeBubbleHandler>() : nullptr;
    LazyTexture* texture = ice ? ice->mIceCube.get() : nullptr;
    if (!texture) return;
    // Three looks a shape, by hits left; a record outside the table keeps its look.
    const int32_t index = mBubbleInfo->c * 3 + mBrokenState;
    if (mBubbleInfo->c < 0 || mBrokenState < 0 || mBrokenState > 2 ||
        index >= static_cast<int32_t>(BubbleSprite::mIceStateName.size())) {
        return;
    }
    texture->set_fileUri(BubbleSprite::mIceStateName[static_cast<size_t>(index)]);
    OrlUITools::SetActive(texture->gameObject(), true);
}

void BubbleWidget::AnimationStorm() {
    engine::GameObject* etc = mBubbleEtc.get();
    if (!etc) return;
    const IceCubeBubbleHandler* ice = etc->GetComponent<IceCubeBubbleHandler>();
    const LazyTexture* texture = ice ? ice->mIceCube.get() : nullptr;
    IceCubeCrashHandler* burst = IceCubeCrashHandler::Create(mEffectBoard.get());
    if (!burst) return;
    burst->transform()->set_position(texture ? texture->transform()->position() : transform()->position());
    burst->PlayStormEffect(mBubbleInfo->c);
}

}  // namespace quillon
