// The controller's side of the turn pump: the landed shot, the pump's start and its
// routine.
#include "puzzle/board/CrossBoard.h"
#include "puzzle/loop/BubblePuzzle.h"

namespace quillon {

// Takes in a landed shot: one shot is used up, never going below zero, both listeners get the new
// count, and the match pump takes over.
void BubblePuzzle::Park() {
    mShooterState = ShooterState::None;
    ++mParkTurn;
    remainCount = remainCount > 0 ? remainCount - 1 : 0;
    if (OnRemainCount) OnRemainCount(remainCount);
    if (OnMoveLeft) OnMoveLeft(remainCount);
    mComboScore.InitComboScore();
    BounceBubbles();
    // Reset before it becomes current, so a new match does not go on from where the last one
    // stopped.
    mMatchPump.ResetPump();
    mCurrentPump = &mMatchPump;
    if (CrossBoard* board = grid.get()) board->BossAIBubble_CheckHitted(moveShooter.get());
    prevShooterDirection = prev2ShooterDirection = engine::Vector3{};
}

void BubblePuzzle::GameGoMatch() {
    DirectionActive(false, nullptr);
    GuideAreaActive(false);
    mIdlePump.ResetPump();
    mMatchPump.Init();
    mFailPump.ResetPump();
    mCurrentPump = &mIdlePump;
    StopCoroutine(kCoPump);
    StopCoroutine(kCoRotaryWheelPump);
    StartCoroutine(kCoPump, CoPump());
    StartCoroutine(kCoRotaryWheelPump, CoRotaryWheelPump());
}

engine::Routine BubblePuzzle::CoPump() {
    // One pump routine at a time.
    if (mIsEnabledPump) co_return;
    mIsEnabledPump = true;
    for (;;) {
        if (mIsGameState == GAME_STATE::OVER) {
            mIsEnabledPump = false;
            co_return;
        }
        co_yield nullptr;
        // Each pass takes at most one step, after the yield, and only in PLAY. A null from Next
        // keeps the current pump for another pass.
        if (mIsGameState == GAME_STATE::PLAY && mCurrentPump) {
            if (GamePump* next = mCurrentPump->Next()) mCurrentPump = next;
        }
    }
}

}  // namespace quillon
