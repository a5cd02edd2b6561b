// Board generation at a level start and the board scroll after it and after every turn.
#include <cmath>

#include "app/GameDefine.h"
#include "content/PrefabPoolExtensions.h"
#include "engine/SpriteRenderer.h"
#include "engine/Time.h"
#include "puzzle/board/BubbleGlobal.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/Coordinate.h"
#include "puzzle/board/CrossBoard.h"
#include "puzzle/loop/BubblePuzzle.h"
#include "toolkit/Panel.h"
#include "toolkit/Sprite.h"
#include "tween/Tweens.h"
#include "ui/VexUIScrollObjects.h"
#include "ui/VexUIScrollView.h"

namespace quillon {
namespace {

// Switches off only the renderer. The object and its transform stay usable, and GetRocketArea
// still reads the position of kCurrentPosition.
void HideMarker(engine::GameObject* marker) {
    if (!marker) return;
    if (auto* renderer = marker->GetComponent<engine::SpriteRenderer>()) renderer->set_enabled(false);
}

// Any missing link on the way from board to panel gives null, which SetBoardPanelClipping takes as
// nothing to do.
toolkit::Panel* BoardPanel(const CrossBoard* board) {
    const VexUIScrollObjects* scroll = board ? board->mScroll.get() : nullptr;
    VexUIScrollView* view = scroll ? scroll->scrollView() : nullptr;
    return view ? view->panel() : nullptr;
}

}  // namespace

void BubblePuzzle::InitEffectBoard() {
    engine::GameObject* board = kEffectBoard.get();
    if (!board) return;
    engine::Transform* parent = board->transform();
    // From the last child down: a child the pool leaves where it is cannot hold the loop.
    for (int i = parent->childCount() - 1; i >= 0; --i) {
        // Recycling one child may remove others as well, so the index is checked against the
        // present count before each use.
        if (i >= parent->childCount()) continue;
        if (engine::Transform* child = parent->GetChild(i)) PrefabPoolExtensions::GreenRecycle(child->gameObject());
    }
}

// Puts the board parts back to their neutral placement. Every part is optional, but the lattice is
// placed only when the spinner exists, since it takes its parent from there.
void BubblePuzzle::InitBoard() {
    engine::Transform* spinner = kSpinnerBoard ? kSpinnerBoard->transform() : nullptr;
    if (spinner) {
        spinner->set_localPosition({});
        spinner->set_localRotation(engine::Quaternion::identity());
    }
    if (kGreatBoard) kGreatBoard->transform()->set_localPosition({});
    if (CrossBoard* board = grid.get(); board && spinner) {
        engine::Transform* lattice = board->transform();
        // The lattice becomes a sibling of the spinner, not its child. Rotation and position are
        // reset after the move, so they are neutral in the new parent's space.
        lattice->SetParent(spinner->parent(), false);
        lattice->set_localRotation(engine::Quaternion::identity());
        lattice->set_localPosition({});
    }
    for (engine::GameObject* marker :
         {kDropPosition.get(), kNextPosition.get(), kThirdPosition.get(), kCurrentPosition.get(), kLeftPosition.get()}) {
        HideMarker(marker);
    }
}

// Clears the old board, waits one step, then lays the new one and starts the game. The generation
// number is taken before the wait so that a level start in between can be noticed.
engine::Routine BubblePuzzle::CoGenerateBoard() {
    const uint32_t generation = mLevelGeneration;
    InitClearBubbles();
    if (CrossBoard* board = grid.get()) board->Init();
    co_yield nullptr;
    // A later Init has started its own generation: this one would lay its board twice.
    if (generation != mLevelGeneration) co_return;
    GenerateBoard();
    CoGenerateBoardCompleteFunc();
}

void BubblePuzzle::InitClearBubbles() {
    for (const engine::Ref<BubbleWidget>& bubble : mClearBubbles) {
        if (BubbleWidget* view = bubble.get()) PrefabPoolExtensions::GreenRecycle(view->gameObject());
    }
    // The references go once the views are back in the pool; kept, they would recycle the same
    // views again at the next start.
    mClearBubbles.clear();
}

// Creates the level's bubbles, then covers, then creators. The boss list is emptied before the
// early exit, so no boss of the previous level remains when there is no board or level.
void BubblePuzzle::GenerateBoard() {
    CrossBoard* board = grid.get();
    BubbleData::LEVEL* level = mCurrentLevel.get();
    mBossIDList.clear();
    if (!board || !level) return;
    const int32_t highY = mBoardHighY;
    // A local tally: cups placed here raise it, while the player's own count stays untouched. With
    // a cap of 5 and 3 keys held, the first two cups are created and later ones skipped.
    int32_t keys = BubbleGlobal::SilverKeyCount;
    const int32_t keyCap = GameDefine::GetInt(kKeyCapDefine);
    int32_t gates = 0;
    const std::span<const int32_t> colors = level->boardCondition.color;
    // The last argument is the row's distance from mBoardHighY: with a high row of 12, a record at
    // y = 9 passes 3.
    const auto create = [&](const std::shared_ptr<BubbleData::Bubble>& record, int32_t depth) {
        board->Create(record, colors, false, depth, highY - record->y);
    };
    for (const auto& record : level->bubbles) {
        if (!record) continue;
        if (CrossBoard::IsBossAIBubble(record.get())) mBossIDList.push_back(record->t);
        if (CrossBoard::IsGateKeeperType(record->t)) {
            // Runs for each gate keeper, so with several kinds on one board the last record
            // decides the picture.
            CheckGateKeeperSprite(*record);
            create(record, CrossBoard::kBubbleDepth);
            ++gates;
        } else if (record->t != BubbleType::JuiceCupItem) {
            create(record, CrossBoard::kBubbleDepth);
        } else if (keys < keyCap) {
            // The cap counts the keys held and the cups already on this board.
            create(record, CrossBoard::kBubbleDepth);
            ++keys;
        }
    }
    for (const auto& record : level->covers) {
        if (record) create(record, CrossBoard::kCoverDepth);
    }
    for (const auto& record : level->creators) {
        if (record) create(record, CrossBoard::kCreatorDepth);
    }
    // Stores the number of gate keepers created above.
    level->rubberDuckCount = gates;
}

void BubblePuzzle::CheckGateKeeperSprite(const BubbleData::Bubble& bubble) {
    toolkit::Sprite* sprite = mComboGateKeeper.get();
    if (!sprite) return;
    switch (bubble.t) {
        case BubbleType::Tree:
            sprite->set_spriteName("TREE");
            break;
        case BubbleType::Owl:
            sprite->set_spriteName("OWL");
            break;
        case BubbleType::Snake:
            sprite->set_spriteName("SNAKE");
            break;
        default:
            sprite->set_spriteName("FRUITS");
            break;
    }
    // Comes after the name is set, so that it works on the picture just chosen.
    sprite->MakePixelPerfect();
}

// The shooter is made before the scroll starts. mIsStart is still true at a level start; the
// scroll routine clears it later. GameGoMatch runs without waiting for the scroll to end.
void BubblePuzzle::CoGenerateBoardCompleteFunc() {
    if (itemCancel) itemCancel->SetActive(false);
    if (itemForm) itemForm->SetActive(true);
    if (itemChange) itemChange->SetActive(true);
    GenerateShooter(true, true);
    BoardPosition(mIsStart, nullptr);
    GameGoMatch();
}

void BubblePuzzle::BoardPosition(bool isStart, std::function<void(float)> returnTime) {
    // Ends a scroll still under way, so two routines never drive the lattice at once.
    StopBoardScroll();
    mBoardCoroutine = StartCoroutine(kCoBoardPosition, CoBoardPosition(isStart, std::move(returnTime)));
}

// Works out where the lattice should rest, and on the way also places the top sticker and sets the
// panel's clipping, so calling it changes the view. Without a board it returns zero.
engine::Vector3 BubblePuzzle::BoardScrollTarget() {
    CrossBoard* board = grid.get();
    if (!board) return {};
    const float half = -0.5f * BubblesFooter::PixelSizeF;
    const float sizeY = Coordinate::SizeY();
    const int32_t boardAreaY = board->GetBoardAreaY();
    const int32_t highY = board->GetHighY();
    float a = 0;
    engine::Transform* topSticker = board->TopSticker ? board->TopSticker->transform() : nullptr;
    // More rows than the area shows: the target follows the highest row and the panel clips
    // softly. A board that just fits, with equal numbers, takes the other branch.
    if (boardAreaY < highY) {
        if (topSticker) topSticker->set_localPosition(board->mDrawParentOrigPosition);
        SetBoardPanelClipping(static_cast<int32_t>(toolkit::Clipping::SoftClip));
        a = static_cast<float>(board->mDrawFirstY) + sizeY * static_cast<float>(highY) + half;
    } else {
        if (topSticker) topSticker->set_localPosition(board->mDrawOrigOffset);
        SetBoardPanelClipping(static_cast<int32_t>(toolkit::Clipping::ConstrainButDontClip));
        a = static_cast<float>(maxY) + half;
    }
    // Rounds up, then down to an even number: 670.2 becomes 671 and then 670, while 671.5 becomes
    // 672. It holds below zero too, where -3 becomes -4.
    const int32_t c = static_cast<int32_t>(std::ceil(a));
    return {0, static_cast<float>(c - (c & 1)), 0};
}

// Scrolls the lattice to its target, waits and then reports. At a level start it also holds the
// shooter in None until the game state is PLAY; after a turn it ends once the callbacks have run.
engine::Routine BubblePuzzle::CoBoardPosition(bool isStart, std::function<void(float)> returnTime) {
    if (isStart) mShooterState = ShooterState::None;
    CrossBoard* board = grid.get();
    float duration = 0;
    if (board) {
        engine::Transform* lattice = board->transform();
        // The old tween is stopped before the position is read, or it would go on moving the
        // lattice against the new one.
        tween::Tweens::Kill(lattice);
        const engine::Vector3 target = BoardScrollTarget();
        const float sizeY = Coordinate::SizeY();
        // A level start begins a whole grid below: 14 rows of 50 put the lattice at y = -700. This
        // must come before the distance is measured.
        if (isStart) lattice->set_localPosition({0, -sizeY * static_cast<float>(board->GetGridAreaY()), 0});
        const float speed = sizeY * kScrollRowsPerSecond;
        const float distance = (target - lattice->localPosition()).magnitude();
        // The duration follows the distance, so the scroll covers the same number of rows per
        // second on average whatever its length; a zero speed gives no duration instead of a
        // division by zero.
        duration = speed > 0 ? distance / speed : 0;
        // A board already at its target stays as it is: moving it by nothing would still
        // make every view under it lay itself out again.
        if (distance > 0) {
            tween::Tweens::MoveLocal(lattice, target, duration).SetEase(tween::Ease::OutSine).SetTarget(lattice);
        }
    }
    // A long scroll lets the routine go on a little before it ends.
    const float wait = duration > 1 ? duration - kScrollEarly : duration;
    // Waits at least 0.05 even when there is no board or nothing to move, so the steps below never
    // run in the same step as the call.
    co_yield engine::WaitForSeconds(wait < 0.05f ? 0.05f : wait);
    engine::Time::setTimeScale(1);
    ChangeWaterBombBubble(true);
    ChangeColorCopyBubble(true);
    // Called while mIsStart is still true; the flag falls only afterwards.
    if (isStart && OnPuzzleReady) OnPuzzleReady();
    mIsStart = false;
    if (returnTime) returnTime(0);
    if (OnItemReset) OnItemReset();
    if (!isStart) co_return;
    while (mIsGameState != GAME_STATE::PLAY) co_yield nullptr;
    // The shooter leaves None only here, after both the scroll wait and the change to PLAY.
    mShooterState = ShooterState::Stay;
    BossAIBubble_CheckRound(true);
}

void BubblePuzzle::SetBoardPanelClipping(int32_t value) {
    toolkit::Panel* panel = BoardPanel(grid.get());
    const auto mode = static_cast<toolkit::Clipping>(value);
    // Sets the mode only when it differs, as this is reached on every scroll and the mode is often
    // unchanged.
    if (panel && panel->clipping() != mode) panel->set_clipping(mode);
}

}  // namespace quillon
