// The controller's side of the turn pump (the landed shot, the pump's start and its
// routine) and the stand-ins of the turn-end rules still to come: each keeps its
// interface and records its call, so that the pump runs a whole turn today.
#include <cmath>

#include "app/AudioSourceMgr.h"
#include "app/FWArg.h"
#include "app/GCOptimize.h"
#include "engine/Time.h"
#include "puzzle/board/CrossBoard.h"
#include "puzzle/board/PlaceholderLog.h"
#include "puzzle/loop/BubblePuzzle.h"
#include "ui/OrlUI2DParent.h"

namespace quillon {

void BubblePuzzle::Park() {
    mShooterState = ShooterState::None;
    ++mParkTurn;
    remainCount = remainCount > 0 ? remainCount - 1 : 0;
    if (OnRemainCount) OnRemainCount(remainCount);
    if (OnMoveLeft) OnMoveLeft(remainCount);
    mComboScore.InitComboScore();
    BounceBubbles();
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
        if (mIsGameState == GAME_STATE::PLAY && mCurrentPump) {
            if (GamePump* next = mCurrentPump->Next()) mCurrentPump = next;
        }
    }
}

// Stand-ins.



void BubblePuzzle::ShowTutorial(int32_t step) {
    PlaceholderLog::Add(this, "ShowTutorial", step);
    // A level without tutorial rows: the ready event.
    AudioSourceMgr::PlaySound(kReadySound, false, 0, 0, 0);
    const FWArg args[] = {FWArg(kReadyValue)};
    OrlUI2DParent::CallOnEvent("ZANTIVO_PUZZLE_READY", args);
}

void BubblePuzzle::CheckItemTutorial() { PlaceholderLog::Add(this, "CheckItemTutorial"); }

void BubblePuzzle::ShowItemPopupTutorial() { PlaceholderLog::Add(this, "ShowItemPopupTutorial"); }

}  // namespace quillon
