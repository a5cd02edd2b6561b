/*
 * Carries out the sparrow's turn. SpellCast asks the shared one-counter rule what to do, then
 * either sends the cell flying or starts the swap routine. That routine plays the cast animation,
 * picks a partner among the board's candidates, and has a SettleSwap started, waited on and
 * settled before it looks for unlinked bubbles.
 */
#include "puzzle/board/SparrowAIHandler.h"

#include "app/AudioSourceMgr.h"
#include "app/CoroutineTool.h"
#include "engine/Random.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/CrossBoard.h"
#include "puzzle/board/SettleSwap.h"
#include "puzzle/loop/BossAIPuzzleOps.h"
#include "puzzle/loop/BubblePuzzle.h"
#include "ui/PooledList.h"

namespace quillon {
namespace {

constexpr int32_t kScreenRowOffset = -2;

}  // namespace

void SparrowAIHandler::OnDataExchange() {
    TakeNumbers(LoadNumbers(BubbleType::Sparrow, kBuiltIn));
    set_HitRound(1);
}

void SparrowAIHandler::OnHitted() { HitFlash(kHitSound); }

void SparrowAIHandler::SpellCast() {
    switch (OneCounterTurn()) {
        case TurnAct::Cast: Cast(); break;
        case TurnAct::Jump: Jump(); break;
        case TurnAct::None: break;
    }
}

void SparrowAIHandler::Jump() { WingJump(kJumpSound); }

void SparrowAIHandler::Cast() {
    if (!Puzzle() || !mBubbleParent) return;
    Restart(kSwapRoutine, CoSparrowWing());
}

engine::Routine SparrowAIHandler::CoSparrowWing() {
    if (!mAnimCtrl) co_return;
    // Lives in the coroutine frame, so it ends with the routine on every path, the early returns
    // below included.
    SpellCastScope casting(this);
    co_yield CoroutineTool::waitForEndOfFrame;

    CrossBoard::BossAIBubble_PlayAnimation(mAnimCtrl.get(), "spell-", false, kSpellFps);
    co_yield CoroutineTool::waitForSeconds_0_2;

    AudioSourceMgr::PlaySound(kSwapSound, false, -1, -1, 0);
    PooledList<engine::Ref<BubbleWidget>> candidates;
    if (const CrossBoard* board = Board()) board->GetRemainReplacementBubbles(*candidates, kScreenRowOffset, true);
    BubblePuzzle* puzzle = Puzzle();
    BubbleWidget* cell = mBubbleParent.get();
    if (candidates->Count() == 0 || !cell || !puzzle) co_return;

    // The count is an exclusive bound: 4 candidates give an index from 0 to 3.
    BubbleWidget* other = (*candidates)[engine::Random::Range(0, candidates->Count())].get();
    if (!other) co_return;
    SettleSwap settle(cell, other);
    settle.Start(*puzzle, kSwapDepthRaise);
    co_yield CoroutineTool::waitForSeconds_0_6;

    settle.Settle();
    // Fetched again, as the puzzle may have gone during the wait; the swap is settled either way.
    if (BubblePuzzle* running = Puzzle()) BossAIPuzzleOps::SetRotaryUnlinkBubbles(*running);
}

}  // namespace quillon
