// The in-puzzle tutorial on the controller's side: the step offered to the scripts at the
// level start and on the booster levels, the routine that fills the scripts' finger
// overlay once the shooter no longer waits, and what a closed step arms or reports.
#include <string_view>

#include "app/AudioSourceMgr.h"
#include "app/FWArg.h"
#include "app/FWDebugUtil.h"
#include "puzzle/board/BubbleGlobal.h"
#include "puzzle/loop/BubblePuzzle.h"
#include "puzzle/loop/FingerTutorial.h"
#include "ui/OrlUI2DParent.h"
#include "ui/PooledList.h"

namespace quillon {
namespace {

constexpr std::string_view kInitEvent = "ZANTIVO_INIT_TUTORIAL";
constexpr std::string_view kReadyEvent = "ZANTIVO_PUZZLE_READY";
// Sent with the ready event when step 0 closes. A start without a tutorial row sends kReadyValue
// instead.
constexpr int32_t kTutorialReadyValue = 100;
constexpr int32_t kItemStep = 2;
constexpr int32_t kItemPopupShots = 4;
// These levels serve twice: they decide where the item step is offered, and they are matched
// against the row's num to pick the booster when it closes.
constexpr int32_t kRainbowLevel = 17;
constexpr int32_t kBombLevel = 27;
constexpr int32_t kRocketLevel = 37;

bool IsItemTutorialLevel(int32_t level) {
    return level == kRainbowLevel || level == kBombLevel || level == kRocketLevel;
}

void RaiseInt(std::string_view name, int32_t value) {
    const FWArg args[] = {FWArg(value)};
    OrlUI2DParent::CallOnEvent(name, args);
}

std::string_view StateName(BubblePuzzle::ShooterState state) {
    using S = BubblePuzzle::ShooterState;
    switch (state) {
        case S::Wait: return "Wait";
        case S::Stay: return "Stay";
        case S::Move: return "Move";
        case S::Park: return "Park";
        case S::None: return "None";
    }
    return "None";
}

}  // namespace

// With a row for this level and step, only the init event goes out, and for step 0 the ready event
// waits until the step closes. Without a row the ready event is raised at once.
void BubblePuzzle::ShowTutorial(int32_t step) {
    if (TutorialData::GetTutorial(BubbleGlobal::LevelIndex, step)) {
        if (step == 0) AudioSourceMgr::PlaySound(kReadySound, false, 0, 0, 0);
        RaiseInt(kInitEvent, step);
        return;
    }
    AudioSourceMgr::PlaySound(kReadySound, false, 0, 0, 0);
    RaiseInt(kReadyEvent, kReadyValue);
}

// Offers the item step while the count is 0, then sets it to -1 so that repeated calls do nothing.
// The next Shoot brings it back to 0.
void BubblePuzzle::CheckItemTutorial() {
    if (!IsItemTutorialLevel(BubbleGlobal::LevelIndex) || commonShootCount != 0) return;
    ShowTutorial(kItemStep);
    commonShootCount = -1;
}

// Needs at least five counted shots and a released button. A count of 5 becomes -1, and the next
// Shoot makes it 0, the value CheckItemTutorial looks for.
void BubblePuzzle::ShowItemPopupTutorial() {
    if (!IsItemTutorialLevel(BubbleGlobal::LevelIndex) || commonShootCount <= kItemPopupShots) return;
    if (mTouchCtrl && mTouchCtrl->GetIsMouseButtonUp()) commonShootCount = -1;
}

// Any earlier routine is stopped first, so two never fill the overlay together. The pointer is
// wrapped in a Ref because the routine may wait many frames before using it.
void BubblePuzzle::StartTuto(FingerTutorial* fingerTutor, int32_t step) {
    CloseTutorial();
    mTutorialCoroutine = StartCoroutine(CoStartTutorial(engine::Ref<FingerTutorial>(fingerTutor), step));
}

void BubblePuzzle::CloseTutorial() {
    if (mTutorialCoroutine) StopCoroutine(mTutorialCoroutine);
    mTutorialCoroutine = {};
}

engine::Routine BubblePuzzle::CoStartTutorial(engine::Ref<FingerTutorial> fingerTutor, int32_t step) {
    while (mShooterState == ShooterState::Wait) co_yield nullptr;
    // Read after the wait, so it is not Wait. It travels with the overlay and comes back to the
    // completion callback as the state to restore.
    const ShooterState state = mShooterState;
    const TutorialData::Tutorial* tutorial = TutorialData::GetTutorial(BubbleGlobal::LevelIndex, step);
    if (!tutorial) co_return;

    PooledList<engine::GameObject*> targets;
    // Adds the same anchor two times. A missing anchor still adds its null entries, so the number
    // of targets does not depend on it.
    const auto twice = [&](const engine::Ref<engine::GameObject>& anchor) {
        targets->Add(anchor.get());
        targets->Add(anchor.get());
    };
    const std::string_view type = tutorial->arrowType;
    if (type == "guide" || type == "shooter") {
        targets->Add(kCurrentPosition.get());
    } else if (type == "guide2") {
        targets->Add(kLeftPosition.get());
    } else if (type == "point") {
        GetGridPointsGameObject(*targets, tutorial->points);
    } else if (type == "switch") {
        twice(kBallChangePosition);
    } else if (type == "bomb") {
        twice(kBombItemPosition);
    } else if (type == "rainbow") {
        twice(kRainbowItemPosition);
    } else if (type == "rocket") {
        twice(kRocketItemPosition);
    }
    // Tested only now, because the overlay may have gone during the wait.
    FingerTutorial* overlay = fingerTutor.get();
    if (!overlay) co_return;
    overlay->mTutorial = tutorial;
    overlay->mShooterState = state;
    // The callback holds a Ref and tests it, so a step closed after the puzzle has gone does
    // nothing.
    overlay->SetData(*targets, [self = engine::Ref<BubblePuzzle>(this)](const TutorialData::Tutorial& row,
                                                                        int32_t rowStep, ShooterState prev) {
        if (BubblePuzzle* puzzle = self.get()) puzzle->CoStartTutorialCompleteCallback(row, rowStep, prev);
    });
}

void BubblePuzzle::CoStartTutorialCompleteCallback(const TutorialData::Tutorial& tutorial, int32_t step,
                                                   ShooterState prevShooterState) {
    // A shooter that has gone back to Wait in the meantime is left there. Otherwise the state from
    // before the step returns, even an unexpected one, which is then logged.
    if (mShooterState != ShooterState::Wait) mShooterState = prevShooterState;
    if (prevShooterState != ShooterState::Stay && prevShooterState != ShooterState::None) {
        FWDebugUtil::LogError("error, {0}", StateName(prevShooterState));
    }
    // None is not kept: a step opened in None ends in Stay, while one opened in Stay simply
    // returns to it.
    if (prevShooterState == ShooterState::None && mShooterState != ShooterState::Wait) {
        mShooterState = ShooterState::Stay;
    }
    const std::string_view type = tutorial.arrowType;
    if ((type == "guide" || type == "guide2") && step == 0) {
        prevShooterDirection = prev2ShooterDirection = engine::Vector3{};
    } else if (type == "switch" && step == 0) {
        BallChange(true);
    } else if (step == kItemStep) {
        // Reached for any arrow type at step 2, since the branches above need step 0. A num of 27
        // arms the bomb, and a num outside the three levels arms nothing.
        if (tutorial.num == kRocketLevel) BallRocket(true);
        else if (tutorial.num == kBombLevel) BallBomb(true);
        else if (tutorial.num == kRainbowLevel) BallRainbow(true);
    }
    // Raised last, after the aim reset or ball change of the same step. It is the ready event that
    // ShowTutorial held back.
    if (step == 0) RaiseInt(kReadyEvent, kTutorialReadyValue);
}

// Aims the normal ball, not an armed item, at pos. The direction is stored first because
// DirectionMove is handed only the shooter. Without an anchor the aim starts from the zero vector.
void BubblePuzzle::TutorialGuide(const engine::Vector3& pos) {
    const engine::Vector3 from = kCurrentPosition ? kCurrentPosition->transform()->position() : engine::Vector3{};
    SetShooterDirection(pos, from);
    DirectionMove(mShooter.get());
}

}  // namespace quillon
