// The end of a level: the clear test, the clear phase with its bonus shots, the clear and
// fail reports, and the continue after a fail with more moves.
//
// The clear is reported once per level, however many of the clear-start callback, the
// last bonus shot and a skip come to it. A bonus view leaves `mClearBubbles` when it goes
// back to the pool, so a later level start gives back only the views still out.
#include <algorithm>

#include "app/AudioSourceMgr.h"
#include "app/CoroutineTool.h"
#include "app/FWDebugUtil.h"
#include "app/GameGlobal.h"
#include "content/PrefabPoolExtensions.h"
#include "engine/Random.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/ClearAnimationHandler.h"
#include "puzzle/board/CrossBoard.h"
#include "puzzle/loop/BubblePuzzle.h"
#include "tween/Tweens.h"
#include "ui/LazyTexture.h"
#include "ui/PooledList.h"
#include "ui/WidgetTweenExtension.h"

namespace quillon {
namespace {

constexpr int32_t kClearStartSound = 608;
constexpr int32_t kFailSound = 702;
// How long IsClear makes `mClearPump` wait once the last gate keeper is gone. A colour clear
// resets the pump instead.
constexpr float kGateKeeperWait = 0.32f;
// Slightly shorter than the 0_6 wait in CoAnimationMascotFadeOut, so the fade has ended before the
// mascot is switched off.
constexpr float kMascotFade = 0.58f;
// Upper limit on the rockets one continue may push: CoContinueAddItem turns a count of 5 into 2.
constexpr int32_t kMaxContinueItems = 2;
constexpr std::string_view kClearBubbleName = "clearbubble";

// Takes null, so RefillShooters can pass slots that hold no bubble.
void SetShown(BubbleWidget* bubble, bool shown) {
    if (bubble) bubble->gameObject()->SetActive(shown);
}

}  // namespace

// Picks the win rule from the level: with `rubberDuckCount` above 0 the gate keepers decide,
// otherwise the remaining colour bubbles do. Without a board the answer is false. With
// `isClearPump` false this is a plain query; with true a clear also touches `mClearPump`, so pass
// true only where the pump is meant to react.
bool BubblePuzzle::IsClear(bool isClearPump) {
    const CrossBoard* board = grid.get();
    if (!board) return false;
    const BubbleData::LEVEL* level = mCurrentLevel.get();
    if (level && level->rubberDuckCount > 0) {
        const bool clear = !board->IsRemainGateKeeper();
        if (clear && isClearPump) mClearPump.SetWaitTime(true, kGateKeeperWait);
        return clear;
    }
    // A spinner level (`isSpinner` without gate keepers) has no known win rule; it is
    // judged as a colour level until it has one, and this is the one place to give it.
    const bool clear = board->GetRemainColorBubbleCount() <= 0;
    if (clear && isClearPump) mClearPump.ResetPump();
    return clear;
}

// Starts the clear phase by handing a continuation to the OnPuzzleClearStart hook. Once WireHooks
// has run, that hook leads to OnClearStartCallback and CoClearStart, which calls the continuation
// at its end and so starts CoClearAnimation. With no hook set, no bonus phase starts.
void BubblePuzzle::ExecuteBonusTime() {
    DirectionActive(false, nullptr);
    GuideAreaActive(false);
    if (!OnPuzzleClearStart) return;
    // Copied into the lambda, so the later comparison is against the level that asked for the show
    // and not the one then running.
    const uint32_t generation = mLevelGeneration;
    OnPuzzleClearStart([this, generation] {
        // A show that ends after a new level started starts no bonus phase in it.
        if (generation == mLevelGeneration) StartCoroutine(kCoClearAnimation, CoClearAnimation());
    });
}

// The callback is taken by value because the coroutine outlives the call that started it; a
// reference could dangle after the first wait.
engine::Routine BubblePuzzle::CoClearStart(std::function<void()> callback) {
    AudioSourceMgr::PlaySound(kClearStartSound, false, 0, 0, 0);
    if (ClearAnimationHandler* show = ClearAnimationHandler::Create(kEffectBoard.get())) {
        engine::Transform* t = show->transform();
        const CrossBoard* board = grid.get();
        const engine::GameObject* sticker = board ? board->TopSticker.get() : nullptr;
        const engine::Vector3 offset = board ? board->mDrawOrigOffset : engine::Vector3{};
        // Places the show at the board's draw offset less the sticker's local position. An offset
        // of (0, 10, 0) and a sticker at (0, 4, 0) give (0, 6, 0); a missing board or sticker
        // counts as zero.
        t->set_localPosition(offset - (sticker ? sticker->transform()->localPosition() : engine::Vector3{}));
        t->set_localScale(engine::Vector3::one());
        show->PlayHappyPop();
        // Waited only when the show was created. Without one the ribbon appears at once, and the
        // callback still comes after the shorter wait below.
        co_yield CoroutineTool::waitForSeconds_1;
    }
    if (engine::GameObject* ribbon = kRibbonControl.get()) ribbon->SetActive(true);
    co_yield CoroutineTool::waitForSeconds_0_42;
    if (callback) callback();
}

// Runs the bonus phase: the leftover bubbles fall, then each remaining move becomes a bonus shot.
// EndGame comes from here when no moves are left, otherwise from the completion of the last shot.
// A level load can happen during any wait, so the generation is compared again before the routine
// goes on to use the level's state.
engine::Routine BubblePuzzle::CoClearAnimation() {
    const uint32_t generation = mLevelGeneration;
    mClearCoroutines.clear();
    int32_t dropped = 0;
    {
        // The list is passed on by reference to the fall, so the block keeps it alive until the
        // fall has reported and its drop time has passed.
        PooledList<engine::Ref<BubbleWidget>> bubbles;  // a DropList
        if (const CrossBoard* board = grid.get()) board->GetAllDropBubbles(*bubbles);
        // Copied out because the list ends with this block, while the count still picks the sound
        // and the pause after it.
        dropped = bubbles->Count();
        // The fall reports to the controller, not to this routine: a skip may end this
        // routine while the fall still runs.
        mClearDropTime = 0;
        // Must be reset before StartClearFall. The fall may report during its own start, and
        // clearing the flag afterwards would wipe that report and leave the loop below waiting for
        // good.
        mIsClearFallOver = false;
        StartClearFall(*bubbles);
        while (!mIsClearFallOver) {
            co_yield nullptr;
            if (generation != mLevelGeneration) co_return;
        }
        // The time that ClearFallCallback stored; it is valid only once the flag has been seen.
        co_yield CoroutineTool::GetWaitForSeconds(mClearDropTime);
    }
    if (generation != mLevelGeneration) co_return;
    if (dropped > 0) AudioSourceMgr::PlaySound(MatchSoundByCount(dropped), false, 0, 0, 0);
    co_yield dropped > 0 ? CoroutineTool::waitForSeconds_0_37 : CoroutineTool::waitForSeconds_0_12;
    if (generation != mLevelGeneration) co_return;
    // With no moves there is no last shot to report the clear, so it is reported here.
    if (remainCount <= 0) {
        EndGame();
        co_return;
    }
    // Chosen from the number of moves before the first shot: 12 moves give the big sound, 7 the
    // middle one, 6 the small one.
    int32_t sound = MatchSoundByCount(remainCount);
    const engine::Vector3 origin =
        kCurrentPosition ? kCurrentPosition->transform()->position() : engine::Vector3::zero();
    // Three moves give three shots with a pause before the second and third. The hook receives 2,
    // 1 and 0, and the shot fired while `remainCount` is 1 is marked as the last.
    for (bool first = true; remainCount > 0; first = false) {
        if (!first) {
            co_yield CoroutineTool::waitForSeconds_0_2;
            if (generation != mLevelGeneration) co_return;
        }
        BubbleWidget* bubble = TakeBonusBubble();
        if (bubble) {
            bubble->gameObject()->set_name(kClearBubbleName);
            // Listed before its shot starts, since ReleaseClearBubble takes it out again when the
            // shot completes.
            mClearBubbles.emplace_back(bubble);
        }
        // One less than the field, because the field is lowered only at the end of the pass.
        if (OnClearRemainCount) OnClearRemainCount(remainCount - 1);
        if (bubble) {
            // The stamp lets CompleteBonusShot tell a shot of this level from one that outlived
            // it.
            bubble->mPopGeneration = mLevelGeneration;
            StartBonusShot(bubble, sound, origin, remainCount == 1);
        }
        // The count sound belongs to the first shot; the later ones are started with sound 0.
        sound = 0;
        // There is no wait between starting the shot and this line. Skip therefore never sees a
        // fired shot still counted as a remaining move, which would score it twice.
        --remainCount;
    }
    co_yield CoroutineTool::waitForEndOfFrame;
}

// The limits are exclusive: 12 and up is big, 7 to 11 is middle, and anything lower is small.
int32_t BubblePuzzle::MatchSoundByCount(int32_t count) {
    if (count > 11) return kBigClearSound;
    if (count > 6) return kMidClearSound;
    return kSmallClearSound;
}

// Uses up the bubbles already waiting in the three shooter slots, in firing order, emptying each
// slot it takes from. When all three are empty it creates a bubble and draws a colour for it. Null
// is returned only when that creation fails.
BubbleWidget* BubblePuzzle::TakeBonusBubble() {
    for (engine::Ref<BubbleWidget>* slot : {&mShooter, &mNextShooter, &mThirdShooter}) {
        BubbleWidget* bubble = slot->get();
        if (!bubble) continue;
        *slot = nullptr;
        if (const CrossBoard* board = grid.get(); board && board->drawBoard) {
            bubble->transform()->SetParent(board->drawBoard->transform(), true);
            bubble->ParentHasChanged();
        }
        // A waiting bubble may be hidden, as RefillShooters hides the next shooter when only one
        // move is left.
        bubble->gameObject()->SetActive(true);
        return bubble;
    }
    // Reached from the fourth shot on at the latest, or earlier when some slots were already
    // empty.
    BubbleWidget* bubble = BubbleWidget::Create(kEffectBoard.get());
    if (!bubble) return nullptr;
    bubble->gameObject()->set_name("bubble");
    // A pooled view's own earlier record is reused when nothing else holds it (a level's
    // records are also held by the level): a long bonus phase allocates no record.
    std::shared_ptr<BubbleData::Bubble> record = bubble->mBubbleInfo;
    // A count of 2 means the local `record` and the view itself are the only holders. A third
    // holder would see its own data wiped by the reset.
    if (record && record.use_count() == 2) {
        *record = BubbleData::Bubble{};
    } else {
        record = std::make_shared<BubbleData::Bubble>();
    }
    const std::vector<int32_t>* colors = mCurrentLevel ? &mCurrentLevel->boardCondition.color : nullptr;
    if (colors && !colors->empty()) {
        record->c = (*colors)[static_cast<size_t>(engine::Random::Range(0, static_cast<int32_t>(colors->size())))];
    } else {
        // Nothing to draw from: colour 0, not a read past an empty list.
        FWDebugUtil::LogWarning("[BubblePuzzle] no level colours for a bonus bubble; it takes colour 0");
    }
    bubble->SetData(record, 0, 0);
    // A created bubble takes its scale and place from the next-shooter position, while one taken
    // from a slot keeps its own.
    bubble->transform()->set_localScale(engine::Vector3::one() * GetIsNextScale());
    if (kNextPosition) bubble->transform()->set_position(kNextPosition->transform()->position());
    return bubble;
}

// Starts the shot's wrapper routine and then stores its handle in the entry for that bubble. Skip
// and StopClearRoutines need this handle to stop a shot still in flight.
void BubblePuzzle::TrackClearRoutine(engine::Routine routine, BubbleWidget* bubble) {
    const engine::Coroutine handle = StartCoroutine(kCoClearCoroutine, CoClearCoroutine(std::move(routine), bubble));
    // The routine entered itself at its first step; an animation that ended in that step
    // has left already.
    for (RoutineEntry& entry : mClearCoroutines) {
        if (entry.bubble.get() == bubble) entry.routine = handle;
    }
}

// Wraps one shot's animation so that `mClearCoroutines` lists it exactly while it runs. The entry
// goes in with an empty handle, which TrackClearRoutine fills right after the start.
engine::Routine BubblePuzzle::CoClearCoroutine(engine::Routine routine, BubbleWidget* bubble) {
    const engine::Ref<BubbleWidget> held(bubble);
    mClearCoroutines.push_back({{}, held});
    co_yield std::move(routine);
    // Searched anew after the wait: other shots may have come or gone, so a position kept from
    // before could be wrong. The entry may also be missing because the whole list was cleared.
    const auto it = std::find_if(mClearCoroutines.begin(), mClearCoroutines.end(),
                                 [&](const RoutineEntry& entry) { return entry.bubble == held; });
    if (it != mClearCoroutines.end()) mClearCoroutines.erase(it);
}

// Takes the view off the list of those still out and then recycles it if it is active. A bubble
// that is not listed is still recycled.
void BubblePuzzle::ReleaseClearBubble(BubbleWidget* bubble) {
    if (!bubble) return;
    const auto it = std::find(mClearBubbles.begin(), mClearBubbles.end(), bubble);
    if (it != mClearBubbles.end()) mClearBubbles.erase(it);
    if (bubble->gameObject()->activeSelf()) PrefabPoolExtensions::GreenRecycle(bubble->gameObject());
}

// Ends the running shots silently: no points and no clear report, unlike Skip. ReleaseClearBubble
// changes `mClearBubbles` and not the list walked here, so the loop stays valid.
void BubblePuzzle::StopClearRoutines() {
    for (RoutineEntry& entry : mClearCoroutines) {
        StopCoroutine(entry.routine);
        ReleaseClearBubble(entry.bubble.get());
    }
    mClearCoroutines.clear();
}

// Shared end of a bonus shot. A shot stamped 4 that ends when the level generation is 5 gives its
// view back but adds no points and reports no clear.
void BubblePuzzle::CompleteBonusShot(BubbleWidget* handler, int32_t score, bool last) {
    BubblePuzzle* pc = main;
    if (!handler || !pc) return;
    const bool current = handler->mPopGeneration == pc->mLevelGeneration;
    // The points also need the FINAL state; the release and the report below do not.
    if (current && pc->mIsGameState == GAME_STATE::FINAL) {
        pc->mComboScore.score += score;
        pc->ScoreChanged();
    }
    pc->ReleaseClearBubble(handler);
    // Comes after the points, because EndGame passes `mComboScore` on to the clear hook.
    if (last && current) pc->EndGame();
}

// Completion of the last bonus shot, which also reports the clear. The variant below serves the
// earlier shots.
void BubblePuzzle::CoClearAnimationCompleteFunc(BubbleWidget* handler, int32_t score) {
    CompleteBonusShot(handler, score, true);
}

void BubblePuzzle::CoClearAnimation2CompleteFunc(BubbleWidget* handler, int32_t score) {
    CompleteBonusShot(handler, score, false);
}

void BubblePuzzle::EndGame() {
    if (mIsEndGame) return;
    // Set before the hook runs, so a handler that leads back here finds the clear already
    // reported.
    mIsEndGame = true;
    if (OnPuzzleClear) OnPuzzleClear(mComboScore);
}

// Cuts the bonus phase short and settles what it would still have paid: falling bubbles at their
// drop score, and flying shots and unfired moves at `kBonusShotPoints` each. With five moves, two
// fired and still flying, that is 2 + 3 = 5 shots' points. The score changes once, with the sum.
void BubblePuzzle::Skip() {
    // Stopped first, so no further shot is fired while the lists below are being settled.
    StopCoroutine(kCoClearAnimation);
    int32_t points = 0;
    for (RoutineEntry& entry : mDropCoroutines) {
        BubbleWidget* bubble = entry.bubble.get();
        if (!bubble) continue;
        StopCoroutine(entry.routine);
        // Read before the view is recycled, while the bubble still stands for this drop.
        points += bubble->GetDropScore();
        // Ends the tweens under this view's id, so they do not go on moving it after it has
        // returned to the pool.
        tween::Tweens::Kill(bubble->GameObjectUniqueIDStr);
        if (bubble->gameObject()->activeSelf()) PrefabPoolExtensions::GreenRecycle(bubble->gameObject());
    }
    mDropCoroutines.clear();
    for (RoutineEntry& entry : mClearCoroutines) {
        BubbleWidget* bubble = entry.bubble.get();
        if (!bubble) continue;
        tween::Tweens::Kill(bubble->GameObjectUniqueIDStr);
        StopCoroutine(entry.routine);
        ReleaseClearBubble(bubble);
        points += kBonusShotPoints;
    }
    mClearCoroutines.clear();
    // The lower bound of 0 keeps a negative count from taking points away.
    points += std::max(0, remainCount) * kBonusShotPoints;
    mComboScore.score += points;
    ScoreChanged();
    remainCount = 0;
    if (OnClearRemainCount) OnClearRemainCount(0);
    EndGame();
}

void BubblePuzzle::ExecuteFail() {
    DirectionActive(false, nullptr);
    GuideAreaActive(false);
    // With moves left this is no fail, yet the aiming helpers above have been switched off all the
    // same.
    if (remainCount > 0) return;
    FWDebugUtil::Log("Game Over !!!");
    AudioSourceMgr::StopMusic(GameGlobal::BGMHandle);
    AudioSourceMgr::PlaySound(kFailSound, false, 0, 0, 0);
    mIsGameState = GAME_STATE::OVER;
    StartCoroutine(kCoExecuteFail, CoExecuteFail());
}

// Holds the fail report until the end of the frame and drops it if another level has started by
// then.
engine::Routine BubblePuzzle::CoExecuteFail() {
    const uint32_t generation = mLevelGeneration;
    co_yield CoroutineTool::waitForEndOfFrame;
    if (generation == mLevelGeneration && OnPuzzleFail) OnPuzzleFail();
}

// Puts the controller back into play after a fail by restarting both pump routines from their
// beginning. It adds no moves; the script function of the same name calls AddMove afterwards.
void BubblePuzzle::ContinueGame() {
    mIsEnabledPump = false;
    mIsRotaryWheelPump = false;
    mCurrentPump = &mIdlePump;
    mIsGameState = GAME_STATE::PLAY;
    // Both pumps are stopped before they are started again, so two loops never drive the same
    // pump.
    StopCoroutine(kCoPump);
    StopCoroutine(kCoRotaryWheelPump);
    StartCoroutine(kCoPump, CoPump());
    StartCoroutine(kCoRotaryWheelPump, CoRotaryWheelPump());
}

void BubblePuzzle::AddMove(int32_t addMoveCount) {
    // Moves are always added: a refill that has to wait for the shooter must not lose
    // them, or the level would go on with none. A script's negative count adds nothing.
    const int32_t old = remainCount;
    // From 0 moves, adding 5 gives 5, and adding -3 leaves 0.
    remainCount = old + std::max(0, addMoveCount);
    // The counter label is updated before OnMoveLeft, whose handler may colour that same label and
    // show a notice.
    if (OnRemainCount) OnRemainCount(remainCount);
    if (OnMoveLeft) OnMoveLeft(remainCount);
    // When the shooter is at rest the slots can be filled at once; otherwise the refill waits in
    // CoAddMoveRefill.
    if (mShooterState == ShooterState::Stay) {
        RefillShooters(old);
        return;
    }
    if (mIsRefillPending) return;  // the earlier count stands: its refill is still to come
    mIsRefillPending = true;
    // Keeps the count from before the first waiting call. Adding 3 and then 2 to an empty shooter
    // leaves 5 moves, and the refill must still see 0 to create both bubbles.
    mRefillFrom = old;
    StartCoroutine(kCoAddMoveRefill, CoAddMoveRefill());
}

// Checks once a frame until the shooter is at rest, then runs the postponed refill. It gives up
// when a new level has started, so it never fills that level's shooter.
engine::Routine BubblePuzzle::CoAddMoveRefill() {
    const uint32_t generation = mLevelGeneration;
    while (mShooterState != ShooterState::Stay) {
        co_yield nullptr;
        if (generation != mLevelGeneration) co_return;
    }
    mIsRefillPending = false;
    RefillShooters(mRefillFrom);
}

// Uses the earlier count to tell which slots were empty. Going from 0 to 5 creates both bubbles,
// from 0 to 1 only the shooter, from 1 to 5 only the next one, and from 3 to 5 neither.
void BubblePuzzle::RefillShooters(int32_t old) {
    PooledList<int32_t> colors;
    if (const CrossBoard* board = grid.get()) board->GetRemainColor(*colors, mCalculateColorLineCount);
    if (old == 0 && remainCount > 0) CreateShooter(true, *colors, true);
    if (!(old == 0 && remainCount <= 0) && old <= 1 && remainCount > 1) CreateNextShooter(true, *colors, false);
    SetShown(mShooter.get(), remainCount > 0);
    SetShown(mNextShooter.get(), remainCount > 1);
    mShooterState = ShooterState::Stay;
}

// Loads the rockets bought with a continue, one after the other. Counts outside 0 to 2 are
// clamped, so -1 pushes nothing.
engine::Routine BubblePuzzle::CoContinueAddItem(int32_t count) {
    const uint32_t generation = mLevelGeneration;
    const int32_t rockets = std::clamp(count, 0, kMaxContinueItems);
    // Keeps CircleChange from swapping, and AddMove from refilling at once, while the rockets are
    // being pushed.
    mShooterState = ShooterState::Wait;
    co_yield nullptr;
    for (int32_t i = 0; i < rockets; ++i) {
        if (generation != mLevelGeneration) co_return;
        auto rocket = std::make_shared<BubbleData::Bubble>();
        rocket->t = BubbleType::Rocket;
        // The loop below waits until this push's ball change is over, so the next rocket does not
        // start in the middle of it.
        PushShooter(rocket);
        while (mBallChangeState == BallChangeState::Change) co_yield nullptr;
    }
    // After a level change the shooter state belongs to the new level and is left alone.
    if (generation == mLevelGeneration) mShooterState = ShooterState::Stay;
}

void BubblePuzzle::FadeOut(toolkit::Widget* widget, float duration) {
    if (widget) WidgetTweenExtension::DOFade(widget, 0, duration);
}

// Fades the mascot, hides its object and restores the alpha only after that, so the picture does
// not flash back and is visible when next shown.
engine::Routine BubblePuzzle::CoAnimationMascotFadeOut() {
    engine::GameObject* mascot = RECYCLE.get();
    const engine::Ref<LazyTexture> picture(mascot ? mascot->GetComponent<LazyTexture>() : nullptr);
    FadeOut(picture.get(), kMascotFade);
    co_yield CoroutineTool::waitForSeconds_0_6;
    // Asked for again rather than reusing `mascot`, since the object may have gone during the
    // wait.
    if (engine::GameObject* shown = RECYCLE.get()) shown->SetActive(false);
    co_yield CoroutineTool::waitForSeconds_0_2;
    if (LazyTexture* widget = picture.get()) widget->set_alpha(1);
}

// The callback captures the controller and not the waiting routine, so it can still be called
// after that routine has ended.
void BubblePuzzle::StartClearFall(DropList& bubbles) {
    StartCoroutine(kCoDropBubble, CoDropBubble(bubbles, [this](float dropTime) { ClearFallCallback(dropTime); }));
}

void BubblePuzzle::ClearFallCallback(float dropTime) {
    // The time is stored before the flag, as the waiting loop reads it once the flag is set.
    mClearDropTime = dropTime;
    mIsClearFallOver = true;
}

// Chooses the completion function: only the shot marked last gets the one that ends the game.
void BubblePuzzle::StartBonusShot(BubbleWidget* bubble, int32_t sound, const engine::Vector3& origin, bool last) {
    TrackClearRoutine(bubble->CoClearAnimation(sound, 0, origin,
                                               last ? CoClearAnimationCompleteFunc : CoClearAnimation2CompleteFunc),
                      bubble);
}

}  // namespace quillon
