/*
 * Carries a turn from the match to its finish by letting each step name the step of the next
 * frame. A step with a wait flag starts its work once, passes itself or a callback to the
 * controller and returns itself until the wait is over. Match, cloud and create reset their
 * successor before handing over, so flags left by the last turn cannot skip its start; GetNext
 * then picks clear, fail or idle. Without a controller every Next here stays where it is.
 */
#include "puzzle/loop/GamePump.h"

#include "engine/Time.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/loop/BubblePuzzle.h"

namespace quillon {
namespace {

// One hold of the match step: counts down by the frame time; false once it is over.
bool Holding(float& time) {
    // The test comes before the countdown: 0.03 at 0.02 a frame holds for two calls, reaching 0.01
    // and then -0.01, and the third call returns false.
    if (time <= 0) return false;
    time -= engine::Time::deltaTime();
    return true;
}

}  // namespace

BubblePuzzle* GamePump::PC() { return BubblePuzzle::main; }

GamePump* GamePump::GetNext() {
    BubblePuzzle* pc = PC();
    if (!pc) return nullptr;
    if (pc->IsClear(true)) return &pc->mClearPump;
    if (pc->IsFailLevel()) return &pc->mFailPump;
    return &pc->mIdlePump;
}

GamePump* MatchPump::Next() {
    BubblePuzzle* pc = PC();
    if (!pc) return this;
    // Asked on every call, so bubbles still moving after the match also hold back the drop and the
    // countdowns.
    if (!pc->IsAllBubbleStable()) return this;
    if (!mIsWait) {
        mIsFinished = false;
        mIsWait = true;
        mIsDropOver = false;
        pc->Match();
        return this;
    }
    if (!mIsDropOver) {
        // Marks the drop as started; its end arrives through Callback in mIsFinished.
        mIsDropOver = true;
        pc->SetPopCombo();
        pc->Drop(mDropBubbles, mWingBubbles, mItemPlusBubbles, this);
    }
    // The two holds run in turn, so their times add up; with both at 0 they pass within one call.
    if (!mIsBossDeadOver) {
        if (Holding(mBossDeadTime)) return this;
        mIsBossDeadOver = true;
    }
    if (!mIsBlockerOver) {
        if (Holding(mBlockerTime)) return this;
        mIsBlockerOver = true;
    }
    if (!mIsFinished) return this;
    pc->mCloudPump.ResetPump();
    return &pc->mCloudPump;
}

void MatchPump::ResetPump() {
    mIsWait = mIsDropOver = mIsFinished = mIsBossDeadOver = mIsBlockerOver = false;
    mBossDeadTime = mBlockerTime = 0;
    mWingBubbles.clear();
    mItemPlusBubbles.clear();
}

// Also lets go of the falling groups, which ResetPump leaves in place.
void MatchPump::Init() {
    ResetPump();
    mDropBubbles.clear();
}

void MatchPump::SetUnlinkBubbles(const DropMap& dropBubbles, const BubbleList& wingBubbles,
                                 const BubbleList& itemPlusBubbles) {
    if (&dropBubbles != &mDropBubbles) mDropBubbles = dropBubbles;
    if (&wingBubbles != &mWingBubbles) mWingBubbles = wingBubbles;
    if (&itemPlusBubbles != &mItemPlusBubbles) mItemPlusBubbles = itemPlusBubbles;
}

void MatchPump::Callback(float returnDropTime) {
    mIsFinished = true;
    if (returnDropTime > 0) {
        if (BubblePuzzle* pc = PC()) pc->SetDropCombo(returnDropTime);
    }
}

GamePump* CloudPump::Next() {
    BubblePuzzle* pc = PC();
    if (!pc) return this;
    if (!mIsWait) {
        mIsWait = true;
        pc->SetRemainCloudState();
        // The step hands itself over so that the pop time can come back through Callback; if none
        // above 0 comes, the next call goes on to create.
        pc->CloudBubble(this);
        return this;
    }
    if (mWaitPopTime > 0) {
        mWaitPopTime -= engine::Time::deltaTime();
        return this;
    }
    pc->mCreatePump.ResetPump();
    return &pc->mCreatePump;
}

GamePump* CreateBubblePump::Next() {
    BubblePuzzle* pc = PC();
    if (!pc) return this;
    pc->CreateBubble(BubbleType::Bee, BubbleType::Normal, BubblePuzzle::NonFunction);
    pc->CreateBubble(BubbleType::Ladybird, BubbleType::Leaves, BubblePuzzle::NonFunction);
    pc->BossAIBubble_CheckRound(false);
    pc->mEndPump.ResetPump();
    return &pc->mEndPump;
}

GamePump* EndPump::Next() {
    BubblePuzzle* pc = PC();
    if (!pc) return this;
    if (!mIsWait) {
        mIsWait = true;
        mIsFinished = false;
        // With mIsStart set there is no scroll to wait for, but the step still takes one more
        // frame before GetNext.
        if (pc->mIsStart) {
            mIsFinished = true;
        } else {
            if (pc->mShooterState != BubblePuzzle::ShooterState::Park) pc->mShooterState = BubblePuzzle::ShooterState::None;
            pc->BoardPosition(false, [this](float time) { Callback(time); });
        }
        return this;
    }
    return mIsFinished ? GetNext() : this;
}

void EndPump::Callback(float) {
    mIsFinished = true;
    BubblePuzzle* pc = PC();
    if (!pc) return;
    if (pc->mShooterState != BubblePuzzle::ShooterState::Park) pc->mShooterState = BubblePuzzle::ShooterState::Stay;
    pc->ShowItemPopupTutorial();
}

GamePump* ClearStatePump::Next() {
    BubblePuzzle* pc = PC();
    if (!pc) return this;
    // The wait ends once the time has gone below 0, not at 0.
    if (mIsWaitOver && mWaitTime >= 0) {
        mWaitTime -= engine::Time::deltaTime();
        return this;
    }
    if (pc->mIsGameState == BubblePuzzle::GAME_STATE::OVER) return &pc->mIdlePump;
    pc->mIsGameState = BubblePuzzle::GAME_STATE::FINAL;
    pc->ExecuteBonusTime();
    return &pc->mIdlePump;
}

GamePump* FailPump::Next() {
    BubblePuzzle* pc = PC();
    if (!pc) return this;
    if (pc->mIsGameState == BubblePuzzle::GAME_STATE::FINAL) return this;
    if (pc->mIsGameState == BubblePuzzle::GAME_STATE::OVER) return &pc->mIdlePump;
    // Set before ExecuteFail, so the check above keeps it from running again next frame, and a
    // state that ExecuteFail sets itself is not overwritten.
    pc->mIsGameState = BubblePuzzle::GAME_STATE::FINAL;
    pc->ExecuteFail();
    return this;
}

}  // namespace quillon
