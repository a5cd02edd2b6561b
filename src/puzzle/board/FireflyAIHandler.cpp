/*
 * Bubble capture built around one shared list, mGlowList, whose records pair a held bubble with
 * its former colour. FireflyAIGlowLink fills the list when it is empty, and FireflyAIUnlink
 * restores the colours and empties it; OnMatchHitted and a deadly hit drop records without
 * recolouring. Each held bubble points back here through mBossAIObj, so releasing one means
 * clearing that pointer as well as the record. SpellCast picks between Jump and Cast, and both
 * routes unlink before the cell moves.
 */
#include "puzzle/board/FireflyAIHandler.h"

#include "app/AudioSourceMgr.h"
#include "app/CoroutineTool.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/CrossBoard.h"
#include "puzzle/board/SettleSwap.h"
#include "puzzle/board/SpikePinkHandler.h"
#include "puzzle/loop/BossAIPuzzleOps.h"
#include "puzzle/loop/BubblePuzzle.h"
#include "ui/PooledList.h"
#include "ui/WidgetTweenExtension.h"

namespace quillon {
namespace {

constexpr int32_t kScreenRowOffset = -2;


}  // namespace

void FireflyAIHandler::Awake() {
    FindParts(kBodyPath);
    mEyeSprite = KindViews::PartAt<toolkit::Sprite>(gameObject(), kEyePath);
    mEyeCtrl = KindViews::PartAt<toolkit::SpriteAnimation>(gameObject(), kEyePath);
    mGlowSpr = KindViews::PartAt<LazyTexture>(gameObject(), kGlowPath);
    mGlowList = SharedList<GlowColor>::GetList();
}

// The list goes back to its pool, and the null pointer then makes the hit and link methods return
// early.
void FireflyAIHandler::OnDestroy() {
    if (mGlowList) SharedList<GlowColor>::PutList(mGlowList);
    mGlowList = nullptr;
}

// The eye and the glow stack above the given depth: a value of 10 puts the eye at 11 and the glow
// at 12.
void FireflyAIHandler::OnSetSpriteDepth(int32_t value) {
    if (toolkit::Sprite* eye = mEyeSprite.get()) eye->set_depth(value + 1);
    if (LazyTexture* glow = mGlowSpr.get()) glow->set_depth(value + 2);
}

void FireflyAIHandler::OnDataExchange() {
    TakeNumbers(LoadNumbers(BubbleType::Glowworm, kBuiltIn));
    set_HitRound(1);
    if (toolkit::Sprite* eye = mEyeSprite.get()) eye->set_color(engine::Color{});
    if (mGlowList) mGlowList->Clear();
    Restart(kBlinkRoutine, CoEyeBlink());
}

// On death the held bubbles are let go but stay copies. The owner check leaves alone a bubble that
// another handler has claimed since.
void FireflyAIHandler::OnHitted() {
    HitFlash(kHitSound);
    if (!IsDead()) return;
    mCastRoundCount = 0;
    if (!mGlowList) return;
    for (int i = 0; i < mGlowList->Count(); ++i) {
        BubbleWidget* held = (*mGlowList)[i].mBubble.get();
        if (held && held->mBossAIObj.get() == this) held->mBossAIObj = nullptr;
    }
    mGlowList->Clear();
}

// Forgets a held bubble, so that a later unlink does not recolour it. Returning right after
// RemoveAt keeps the loop from running on over shifted indices.
void FireflyAIHandler::OnMatchHitted(BubbleWidget* bubble) {
    if (!mGlowList) return;
    for (int i = 0; i < mGlowList->Count(); ++i) {
        if ((*mGlowList)[i].mBubble.get() == bubble) {
            mGlowList->RemoveAt(i);
            return;
        }
    }
}

void FireflyAIHandler::SpellCast() {
    switch (OneCounterTurn()) {
        case TurnAct::Cast: Cast(); break;
        case TurnAct::Jump: Jump(); break;
        case TurnAct::None: break;
    }
}

// The guards come before the unlink, so a refused jump leaves the held bubbles as they are.
void FireflyAIHandler::Jump() {
    BubblePuzzle* puzzle = Puzzle();
    BubbleWidget* cell = mBubbleParent.get();
    if (!puzzle || !cell || CellIsFlying()) return;
    FireflyAIUnlink();
    BossAIPuzzleOps::BossAIBubble_Wing(*puzzle, cell);
}

void FireflyAIHandler::Cast() {
    if (!Puzzle() || !mBubbleParent) return;
    Restart(kSwapRoutine, CoSwap());
}

void FireflyAIHandler::FireflyAIGlowLink() {
    const CrossBoard* board = Board();
    const BubbleWidget* cell = mBubbleParent.get();
    if (!mGlowList || mGlowList->Count() > 0 || !board || !cell) return;
    PooledList<engine::Ref<BubbleWidget>> neighbours;
    const BlockPoint p = cell->GetIsPoint();
    board->GetNeighborBubbles(*neighbours, p.x, p.y);
    for (int i = 0; i < neighbours->Count(); ++i) {
        BubbleWidget* bubble = (*neighbours)[i].get();
        if (!bubble || !bubble->GetIsNormal()) continue;
        // The colour is read before CreateCopyBubble converts the bubble; FireflyAIUnlink needs it
        // to turn the copy back.
        const GlowColor record{bubble, bubble->mBubbleInfo->c};
        CrossBoard::CreateCopyBubble(bubble);
        bubble->AnimationCopy();
        bubble->mBossAIObj = this;
        mGlowList->Add(record);
    }
}

void FireflyAIHandler::FireflyAIUnlink() {
    if (!mGlowList) return;
    for (int i = 0; i < mGlowList->Count(); ++i) {
        const GlowColor record = (*mGlowList)[i];
        BubbleWidget* bubble = record.mBubble.get();
        if (!bubble) continue;
        // A bubble that has changed type since it was linked keeps its new type; it just loses its
        // owner.
        if (bubble->mBubbleInfo && bubble->mBubbleInfo->t == BubbleType::Copy) {
            CrossBoard::CreateVaryBubble(bubble, record.color);
            bubble->AnimationBurningSmall();
        }
        if (bubble->mBossAIObj.get() == this) bubble->mBossAIObj = nullptr;
    }
    mGlowList->Clear();
}

engine::Routine FireflyAIHandler::CoEyeBlink() {
    while (gameObject()->activeInHierarchy()) {
        co_yield SpikePinkHandler::RandomWait();
        CrossBoard::BossAIBubble_PlayAnimation(mEyeCtrl.get(), "eye-", false, kBlinkFps);
        co_yield CoroutineTool::waitForSeconds_0_6;
    }
}

// Runs the swap in a fixed order: pick a partner, unlink, move, settle, link again. The casting
// scope lives in the coroutine's frame, so it ends at whichever co_return is taken.
engine::Routine FireflyAIHandler::CoSwap() {
    if (!mAnimCtrl) co_return;
    SpellCastScope casting(this);
    PooledList<engine::Ref<BubbleWidget>> candidates;
    co_yield CoroutineTool::waitForEndOfFrame;

    CrossBoard::BossAIBubble_LockFrame(mAnimCtrl.get());
    AudioSourceMgr::PlaySound(kSwapSound, false, -1, -1, 0);
    if (const CrossBoard* board = Board()) board->GetRemainReplacementBubbles(*candidates, kScreenRowOffset, true);
    BubblePuzzle* puzzle = Puzzle();
    BubbleWidget* cell = mBubbleParent.get();
    // With no partner the sound has already played, but nothing is unlinked and the present
    // neighbours stay held.
    if (candidates->Count() == 0 || !cell || !puzzle) co_return;

    // The upper bound is exclusive: five candidates give an index from 0 to 4.
    const engine::Ref<BubbleWidget> other = (*candidates)[engine::Random::Range(0, candidates->Count())];
    BubbleWidget* candidate = other.get();
    if (!candidate) co_return;
    SettleSwap settle(cell, candidate);
    FireflyAIUnlink();
    settle.Start(*puzzle, kSwapDepthRaise);
    co_yield CoroutineTool::waitForSeconds_0_6;

    settle.Settle();
    // The puzzle is fetched again because it may have gone during the wait.
    if (BubblePuzzle* running = Puzzle()) BossAIPuzzleOps::SetRotaryUnlinkBubbles(*running);
    // Linking waits for Settle, so the neighbours are looked up around the cell's new place.
    FireflyAIGlowLink();
}

}  // namespace quillon
