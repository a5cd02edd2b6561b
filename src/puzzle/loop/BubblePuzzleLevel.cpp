// The controller's record, its creation and destruction, the level load and Init, and
// the cell lookups for other components.
#include <algorithm>

#include "app/CoroutineToolX.h"
#include "app/FWDebugUtil.h"
#include "content/PrefabPoolExtensions.h"
#include "engine/Animator.h"
#include "engine/Time.h"
#include "puzzle/board/BubbleGlobal.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/Coordinate.h"
#include "puzzle/board/CrossBoard.h"
#include "puzzle/loop/BubbleProgress.h"
#include "puzzle/loop/BubblePuzzle.h"
#include "toolkit/Label.h"
#include "toolkit/Sprite.h"
#include "ui/OrlUIPrefs.h"
#include "ui/TouchInputProvider.h"

namespace quillon {
namespace {

constexpr size_t kBossIdCapacity = 2;
// Starting room for the drop and clear lists, reserved once in the constructor to spare
// reallocations during play; it is not an upper limit.
constexpr size_t kRoutineCapacity = 10;
// A bonus view stays in the list until it goes back: a long clear fires one every 0.2 s.
constexpr size_t kClearBubbleCapacity = 32;

}  // namespace

BubblePuzzle::BubblePuzzle() {
    mBossIDList.reserve(kBossIdCapacity);
    mDropCoroutines.reserve(kRoutineCapacity);
    mClearCoroutines.reserve(kRoutineCapacity);
    mClearBubbles.reserve(kClearBubbleCapacity);
    // Starts on the controller's own idle pump, so the pointer is valid before a level is loaded.
    mCurrentPump = &mIdlePump;
}

// Repeats part of OnDestroy for an object destroyed without that call. After OnDestroy the touch
// control is already reset, so it is not unregistered twice.
BubblePuzzle::~BubblePuzzle() {
    if (main == this) main = nullptr;
    if (mTouchCtrl) TouchInputProvider::UnregisterTouch(mTouchCtrl.get());
}

// Lists the base class fields first, then binds each member to a string key. Renaming a member
// does not change its key, so the two have to be kept in step by hand.
void BubblePuzzle::DescribeFields(engine::FieldList& fields) {
    Behaviour::DescribeFields(fields);
    fields.Field("kCrossControl", &BubblePuzzle::kCrossControl)
        .Field("kSpinnerBoard", &BubblePuzzle::kSpinnerBoard)
        .Field("kGreatBoard", &BubblePuzzle::kGreatBoard)
        .Field("kComboControl", &BubblePuzzle::kComboControl)
        .Field("kGainStarBoard", &BubblePuzzle::kGainStarBoard)
        .Field("kGoldBoard", &BubblePuzzle::kGoldBoard)
        .Field("kShooterBoard", &BubblePuzzle::kShooterBoard)
        .Field("kDIRECTION", &BubblePuzzle::kDIRECTION)
        .Field("kEffectBoard", &BubblePuzzle::kEffectBoard)
        .Field("kBallCount", &BubblePuzzle::kBallCount)
        .Field("kRibbonControl", &BubblePuzzle::kRibbonControl)
        .Field("GroundTree", &BubblePuzzle::GroundTree)
        .Field("RECYCLE", &BubblePuzzle::RECYCLE)
        .Field("TurretControl", &BubblePuzzle::TurretControl)
        .Field("kCurrentPosition", &BubblePuzzle::kCurrentPosition)
        .Field("kNextPosition", &BubblePuzzle::kNextPosition)
        .Field("kThirdPosition", &BubblePuzzle::kThirdPosition)
        .Field("kLeftPosition", &BubblePuzzle::kLeftPosition)
        .Field("kBallChangePosition", &BubblePuzzle::kBallChangePosition)
        .Field("kDropPosition", &BubblePuzzle::kDropPosition)
        .Field("kShooterUpDown", &BubblePuzzle::kShooterUpDown)
        .Field("kCoinsPosition", &BubblePuzzle::kCoinsPosition)
        .Field("kSilverItemPosition", &BubblePuzzle::kSilverItemPosition)
        .Field("kPackboxPosition", &BubblePuzzle::kPackboxPosition)
        .Field("kBombItemPosition", &BubblePuzzle::kBombItemPosition)
        .Field("kRocketItemPosition", &BubblePuzzle::kRocketItemPosition)
        .Field("kRainbowItemPosition", &BubblePuzzle::kRainbowItemPosition)
        .Field("itemForm", &BubblePuzzle::itemForm)
        .Field("itemCancel", &BubblePuzzle::itemCancel)
        .Field("itemChange", &BubblePuzzle::itemChange);
}

void BubblePuzzle::Awake() {
    // The controller woken last becomes the shared one. That is why OnDestroy and the destructor
    // clear main only if it still points to this object.
    main = this;
    // Without a board component grid keeps its old value, so users of grid test it first. It is
    // set ahead of the set-up calls below, so they can already reach the board.
    if (CrossBoard* board = kCrossControl ? kCrossControl->GetComponent<CrossBoard>() : nullptr) {
        grid = board;
        board->mIsEditorBoard = false;
    }
    BubbleWingInit();
    BubbleControlInit();
    WireHooks();
}

void BubblePuzzle::OnDisable() { StopBoardScroll(); }

void BubblePuzzle::OnDestroy() {
    if (main == this) main = nullptr;
    BubbleWidget::RaiseFlyingCollects();
    // The task is stopped before the handle is dropped, since letting go of the handle need not
    // end the task.
    if (mRotaryUnlinkTask) mRotaryUnlinkTask->Stop();
    mRotaryUnlinkTask.reset();
    if (mTouchCtrl) {
        // Unregistering needs the pointer, so it comes before the reset that gives up this
        // object's hold on the control.
        TouchInputProvider::UnregisterTouch(mTouchCtrl.get());
        mTouchCtrl.reset();
    }
}

void BubblePuzzle::StopBoardScroll() {
    if (mBoardCoroutine) StopCoroutine(mBoardCoroutine);
    // Clearing the handle makes a second call harmless, for instance OnDisable after the scroll
    // was already stopped.
    mBoardCoroutine = {};
}

// Checks the level before touching any state, so a bad index or an empty entry leaves the current
// level running as it was.
void BubblePuzzle::LoadLevel(int32_t index, bool isTuto) {
    const BubbleData::PACKAGE* package = BubbleGlobal::mPackage.get();
    // The script function checks the number first; any other caller gets a log line
    // instead of a read past the array.
    if (!package || !package->IsValidLevel(index)) {
        FWDebugUtil::LogError("LoadLevel: no level {0} in the package", index);
        return;
    }
    // The check above has to come before this cast: a negative index would turn into a huge
    // unsigned one.
    const std::shared_ptr<BubbleData::LEVEL>& level = package->levels[static_cast<size_t>(index)];
    if (!level) return;
    mCurrentLevel = level;
    // Needs mCurrentLevel to be set already, because it scans that level's bubbles.
    BoardHighYInit();
    Init();
}

// Finds the highest row the level uses. Without a level or bubbles it stays 0.
void BubblePuzzle::BoardHighYInit() {
    mBoardHighY = 0;
    const BubbleData::LEVEL* level = mCurrentLevel.get();
    if (!level) return;
    for (const auto& record : level->bubbles) {
        if (!record) continue;
        // These variants of Wood and IceCube count one row above their own: a Wood record at y 7
        // with c 3 gives 8, while with c 1 it gives 7.
        const bool reachesAbove = (record->t == BubbleType::Wood && (record->c == 3 || record->c == 4)) ||
                                  (record->t == BubbleType::IceCube && (record->c == 2 || record->c == 3));
        mBoardHighY = std::max(mBoardHighY, reachesAbove ? record->y + 1 : record->y);
    }
    // True for an odd highest row: 9 sets it, as rows 0 to 9 make ten, and 8 clears it.
    BubblesFooter::coordinate.mIsEven = (mBoardHighY & 1) != 0;
}

void BubblePuzzle::StopRoutines(RoutineMap& map) {
    for (RoutineEntry& entry : map) {
        // The routine stops before its bubble goes back to the pool; otherwise it could go on
        // moving a view that has been handed out again.
        StopCoroutine(entry.routine);
        if (BubbleWidget* bubble = entry.bubble.get()) PrefabPoolExtensions::GreenRecycle(bubble->gameObject());
    }
    map.clear();
}

// Resets the controller for mCurrentLevel. Routines of the old level are stopped first, then
// counters and flags are reset, then the buttons, gauge and aim, and only then are the shooter and
// board set up. Steps added here should keep to that order, since later ones use what earlier ones
// set.
void BubblePuzzle::Init() {
    ++mLevelGeneration;
    BubbleWidget::RaiseFlyingCollects();
    StopRoutines(mDropCoroutines);
    StopClearRoutines();
    mIsEndGame = false;
    mIsRefillPending = false;
    // The last shot of the old level is no reference to keep: its view is pooled.
    moveShooter = nullptr;

    mComboScore = ComboPopScore();
    if (toolkit::Label* text = mComboText.get()) text->set_text(StrComboScore(mComboScore, false));

    reflectCount = 0;
    commonShootCount = 0;
    mShooterAwardCount = 0;
    ShowAwardRadishBoard(false);
    mRadishAwardTick = engine::Time::tickMs();
    mShooterBubbleCreateCount = 0;
    // Frees a lock left by a queue animation that the reload cut short; without this, boosters
    // could stay refused in the new level.
    mBallChangeState = BallChangeState::None;

    const BubbleData::LEVEL* level = mCurrentLevel.get();
    // Both counts start from the level's move count, or from 0 if there is no level.
    remainCount = mInitCount = level ? level->boardCondition.moveCount : 0;
    mIsGameState = GAME_STATE::PENDING;
    mIsRotaryWheelPump = false;
    mIsStart = true;
    mIsEnabledPump = false;
    // Called after both counts are set, so a listener that reads them back sees the new level's
    // values.
    if (OnRemainCount) OnRemainCount(remainCount);

    ConstraitTouchBoard();
    // Copies the board's drawing area into the controller's limits; without a board the previous
    // limits remain.
    if (const CrossBoard* board = grid.get()) {
        minX = board->mDrawArea.xMin();
        maxX = board->mDrawArea.xMax();
        minY = board->mDrawArea.yMin();
        maxY = board->mDrawArea.yMax();
    }
    // Has to precede the button update, which reads the unlock flags written here.
    CheckUnlockItem();
    SetItemActiveCallback();
    if (engine::GameObject* mascot = RECYCLE.get()) mascot->SetActive(true);
    if (BubbleProgress* gauge = mBubProgress.get(); gauge && level) gauge->Init(level->boardCondition.starScore);
    mColorList.clear();
    // The aims of the old level are no turn of this one: its first release must not be
    // judged against them.
    prevShooterDirection = prev2ShooterDirection = engine::Vector3{};
    SetShooterDirection({0, 1, 0}, {0, 0, 0});

    InitEffectBoard();
    InitShooter();
    InitBoard();
    // Started last, so that board generation finds the counters, limits, shooter and board already
    // set up.
    CoroutineToolX::X_StartBoostCoroutine(this, kCoGenerateBoard, CoGenerateBoard());
}

void BubblePuzzle::MoveFast() {
    // Doubles the game speed while the touch area is pressed. The method does not set it back to
    // normal, so that is left to other code.
    if (mTouchCtrl && mTouchCtrl->mIsTouchArea) engine::Time::setTimeScale(2);
}

// Switches the idle effect of a booster bubble. Bomb and Rainbow keep it in an extra object,
// Rocket in the object of its animator; other kinds have none and are left alone. ItemCancel turns
// it on for the loaded bubble and off for the waiting one.
void BubblePuzzle::SetReadyEffect(BubbleWidget* bubble, bool isActive) {
    if (!bubble || !bubble->mBubbleInfo) return;
    switch (bubble->mBubbleInfo->t) {
        case BubbleType::Bomb:
        case BubbleType::Rainbow:
            if (engine::GameObject* extra = bubble->mBubbleEtc.get()) extra->SetActive(isActive);
            break;
        case BubbleType::Rocket:
            if (engine::Animator* anim = bubble->animator.get()) anim->gameObject()->SetActive(isActive);
            break;
        default:
            break;
    }
}

// Gives null when there is no board, so callers must test the result.
BubbleWidget* BubblePuzzle::GetGridPointGameObject(const BlockPoint& point) const {
    const CrossBoard* board = grid.get();
    return board ? board->Get(point) : nullptr;
}

// Appends to the list without clearing it, and skips points that have no bubble. The result can be
// shorter than the input, so positions in the two need not match.
void BubblePuzzle::GetGridPointsGameObject(SharedList<engine::GameObject*>& list,
                                           std::span<const BlockPoint> array) const {
    for (const BlockPoint& point : array) {
        // The point (-1, -1) stands for the loaded shooter and not a cell: for (-1, -1) and an
        // empty (3, 2), only the shooter's object is added.
        const BubbleWidget* bubble = (point.x == -1 && point.y == -1) ? mShooter.get() : GetGridPointGameObject(point);
        // A cell that holds no bubble is the caller's slip; it gets nothing rather than a
        // read through none.
        if (bubble) list.Add(bubble->gameObject());
    }
}

}  // namespace quillon
