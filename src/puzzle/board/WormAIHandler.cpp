/*
 * Runs the turn of a monster that either walks sideways or lays new bubbles below itself.
 * SpellCast asks the two-counter rule which of the two is due and restarts the matching coroutine.
 * Both coroutines change the board first and animate afterwards, so the lattice is already in its
 * final state while things still move. Since a routine can be stopped at a wait, each keeps a
 * guard object whose destructor puts unfinished bubbles at rest in their cells.
 */
#include "puzzle/board/WormAIHandler.h"

#include <algorithm>
#include <array>

#include "app/AudioSourceMgr.h"
#include "app/CoroutineTool.h"
#include "engine/Random.h"
#include "puzzle/board/BubbleState.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/BubblesFooter.h"
#include "puzzle/board/CrossBoard.h"
#include "puzzle/loop/BossAIPuzzleOps.h"
#include "puzzle/loop/BubblePuzzle.h"
#include "tween/Tweens.h"
#include "ui/PooledList.h"
#include "ui/WidgetTweenExtension.h"

namespace quillon {
namespace {

// Column steps to try: two to four to the left, then two to four to the right. CoWalk works on a
// copy, since it shrinks the list while drawing.
constexpr std::array<int32_t, 6> kWalkOffsets{-2, -3, -4, 2, 3, 4};

// The laid bubbles from `next` on, when the laying routine stops before they landed:
// each comes to rest at once at its cell, full size, at the depth it was made with.
struct SettleLaid {
    // These are references, so both lists must outlive the guard; CoLay declares it after them,
    // and locals are destroyed in reverse order.
    const SharedList<engine::Ref<BubbleWidget>>& laid;
    const SharedList<int32_t>& depths;
    int32_t next = 0;

    ~SettleLaid() {
        for (int32_t i = next; i < laid.Count(); ++i) {
            BubbleWidget* bubble = laid[i].get();
            if (!bubble) continue;
            // The flight is killed before the bubble is placed, otherwise a running tween could
            // move it off its cell again.
            tween::Tweens::Kill(bubble->GameObjectUniqueIDStr);
            bubble->SetReStayPosition();
            bubble->transform()->set_localScale(engine::Vector3::one());
            bubble->SetDepthOffset(depths[i]);
            bubble->ParentHasChanged();
        }
    }
};

// The worm's cell on its walk, when the walk routine stops before it arrived: it comes to
// rest at once at its new cell.
struct SettleWalk {
    engine::Ref<BubbleWidget> cell;

    ~SettleWalk() {
        if (BubbleWidget* walking = cell.get()) {
            tween::Tweens::Kill(walking->GameObjectUniqueIDStr);
            walking->SetReStayPosition();
        }
    }
};

}  // namespace

void WormAIHandler::OnDataExchange() {
    const MonsterNumbers n = LoadNumbers(BubbleType::Worm, kBuiltIn);
    TakeNumbers(n);
    JUMP_ROUND = n.jumpRound;
    mCoverCount = n.coverCount;
    // The jump counter starts one short of the full round, for example at 4 when the jump round is
    // 5.
    mJumpRoundCount = n.jumpRound - 1;
    set_HitRound(2);
    mIsSpellCast = false;
}

void WormAIHandler::OnHitted() {
    HitFlash(kHitSound);
    // A dead worm has both counters cleared, so no remaining wait is carried on.
    if (IsDead()) {
        mCastRoundCount = 0;
        mJumpRoundCount = 0;
    }
}

void WormAIHandler::OnDeadEffect() {
    BubblePuzzle* puzzle = Puzzle();
    // The wait is set just while the match step is the running one; a death during another step
    // leaves that pump untouched.
    if (puzzle && puzzle->mCurrentPump == &puzzle->mMatchPump) puzzle->mMatchPump.SetBossDeadTime(false, kDeadWait);
}

void WormAIHandler::SpellCast() {
    switch (TwoCounterTurn(JUMP_ROUND, mJumpRoundCount)) {
        case TurnAct::Cast: Cast(); break;
        case TurnAct::Jump: Jump(); break;
        case TurnAct::None: break;
    }
}

void WormAIHandler::Jump() {
    if (!Puzzle() || !mBubbleParent) return;
    Restart(kWalkRoutine, CoWalk());
}

void WormAIHandler::Cast() {
    if (!Puzzle() || !mBubbleParent || CellIsFlying()) return;
    Restart(kLayRoutine, CoLay());
}

BlockPoint WormAIHandler::CheckJumpPoint(int32_t offsetX) const {
    const BubbleWidget* cell = mBubbleParent.get();
    const CrossBoard* board = Board();
    if (!cell || !board) return BlockPoint::Empty;
    const BlockPoint p = cell->GetIsPoint();
    // The column beyond the landing column is tested, which keeps the worm off the outermost one.
    // From x = 5 with offset -3 it tests column 1 and lands on 2; from x = 3 it tests -1 and
    // stays.
    const int32_t beyond = offsetX < 0 ? p.x + offsetX - 1 : offsetX > 0 ? p.x + offsetX + 1 : p.x;
    return board->IsValidPoint(beyond, p.y) ? BlockPoint{p.x + offsetX, p.y} : p;
}

engine::Routine WormAIHandler::CoWalk() {
    if (!mAnimCtrl) co_return;
    BubbleWidget* cell = mBubbleParent.get();
    CrossBoard* board = Board();
    if (!cell || !board) co_return;
    const BlockPoint own = cell->GetIsPoint();
    std::array<int32_t, kWalkOffsets.size()> left = kWalkOffsets;
    int32_t remaining = static_cast<int32_t>(left.size());
    int32_t last = 0;
    BlockPoint target = own;
    while (remaining > 0) {
        const int32_t pick = engine::Random::Range(0, remaining);
        last = left[static_cast<size_t>(pick)];
        const BlockPoint point = CheckJumpPoint(last);
        if (point.x != own.x) {
            target = point;
            break;
        }
        // A failed offset is overwritten by the last live one and the range shrinks, so none is
        // drawn twice. If index 1 of -2, -3, -4, 2, 3, 4 fails, the next draw is from -2, 4, -4,
        // 2, 3.
        left[static_cast<size_t>(pick)] = left[static_cast<size_t>(remaining - 1)];
        --remaining;
    }
    if (toolkit::Sprite* body = mSprite.get()) {
        // The turn happens before the check for a target, so a worm that cannot walk still faces
        // the way of the last offset drawn.
        body->set_flip(last > 0 ? toolkit::Flip::Horizontally : toolkit::Flip::Nothing);
    }
    BubbleWidget* other = board->Get(target);
    // The walk is a swap, so an empty target cell ends it here, before the board is touched.
    if (!other || target.x == own.x) co_return;

    // Both cells are written from pointers and points read beforehand, so the second write does
    // not depend on the first. The other bubble jumps over at once; the worm alone glides.
    board->SetRotaryToWheel(target, cell);
    board->SetRotaryToWheel(own, other);
    other->transform()->set_localPosition(BubblesFooter::coordinate.PuzzleToWorld(own, true));
    engine::Transform* t = cell->transform();
    tween::Tweens::Complete(cell->GameObjectUniqueIDStr);
    tween::Tweens::Kill(t);
    cell->mBubbleState = BubbleState::Fly;
    tween::Tweens::MoveLocal(t, BubblesFooter::coordinate.PuzzleToWorld(target, true), kWalkTime)
        .SetId(cell->GameObjectUniqueIDStr);
    // Armed before the wait: if the routine is destroyed during it, the worm still ends on its new
    // cell.
    SettleWalk settle{cell};
    co_yield CoroutineTool::waitForSeconds_0_3;

    // The guard is disarmed on normal arrival, and the cell is read again because it may have gone
    // during the wait.
    settle.cell = nullptr;
    if (BubbleWidget* moved = mBubbleParent.get()) moved->SetReStayPosition();
    CrossBoard::BossAIBubble_LockFrame(mAnimCtrl.get());
}

engine::Routine WormAIHandler::CoLay() {
    if (!mAnimCtrl) co_return;
    SpellCastScope casting(this);
    BubbleWidget* cell = mBubbleParent.get();
    CrossBoard* board = Board();
    BubblePuzzle* puzzle = Puzzle();
    if (!cell || !board || !puzzle) {
        co_yield CoroutineTool::waitForEndOfFrame;
        co_return;
    }
    const BlockPoint own = cell->GetIsPoint();
    engine::Vector3 start = BubblesFooter::coordinate.PuzzleToWorld(own, true);
    start.z = 0;
    PooledList<int32_t> colors;
    BossAIPuzzleOps::BossAIBubble_GetRemainColor(*puzzle, *colors);

    PooledList<BlockPoint> free;
    const int32_t row = own.y + kLayRowsBelow;
    for (int32_t x = 0; x < board->mBoardWidth; ++x) {
        // Collects the valid and empty cells of the row; a row outside the board gives an empty
        // list, and nothing is laid.
        if (board->IsValidPoint(x, row) && !board->Get(x, row)) free->Add(BlockPoint{x, row});
    }
    PooledList<engine::Ref<BubbleWidget>> laid;
    PooledList<int32_t> depths;
    SettleLaid settle{*laid, *depths};
    // With a cover count of 4 and two free cells, two bubbles are laid.
    const int32_t n = std::min(mCoverCount, free->Count());
    for (int32_t i = 0; i < n; ++i) {
        const int32_t pick = engine::Random::Range(0, free->Count());
        const BlockPoint point = (*free)[pick];
        // A used cell leaves the list, so two bubbles cannot get the same one.
        free->RemoveAt(pick);
        const int32_t color = colors->Count() > 0 ? (*colors)[engine::Random::Range(0, colors->Count())] : 0;
        if (BubbleWidget* bubble = board->BossAIBubble_CreateNormal(point, color)) {
            // Bubbles are made together but fly one by one; at a hundredth of their size the
            // waiting ones hardly show.
            bubble->transform()->set_localScale(engine::Vector3::one() * kLaidScale);
            laid->Add(bubble);
            // Added in step with the bubble list, so one index serves both; a bubble that could
            // not be made enters neither.
            depths->Add(bubble->mDepthOffset);
        }
    }

    for (int32_t i = 0; i < laid->Count(); ++i) {
        // Moves the guard along: bubbles before this index have landed, this one and the later
        // ones would be settled on a stop.
        settle.next = i;
        BubbleWidget* bubble = (*laid)[i].get();
        if (!bubble) continue;
        const int32_t depth = (*depths)[i];
        bubble->SetDepthOffset(depth + kLayDepthRaise);
        bubble->ParentHasChanged();
        bubble->mBubbleState = BubbleState::Fly;
        engine::Transform* t = bubble->transform();
        // The resting place must be read before the bubble is moved to the worm, as it is the end
        // of the flight.
        const engine::Vector3 end = t->localPosition();
        t->set_localPosition(start);
        t->set_localScale(engine::Vector3::one() * kLayStartScale);
        tween::Tweens::Complete(bubble->GameObjectUniqueIDStr);
        tween::Tweens::Kill(t);
        tween::Sequence flight = tween::Tweens::NewSequence();
        flight.Insert(0, tween::Tweens::MoveLocal(t, end, kLayTime))
            .Insert(0, tween::Tweens::ScaleLocal(t, 1.0f, kLayTime))
            .SetId(bubble->GameObjectUniqueIDStr);
        // The wait of 0.25 outlasts the flight of 0.2, so the bubble has arrived before it is
        // settled. Four bubbles take about one second.
        co_yield CoroutineTool::waitForSeconds_0_25;
        if (BubbleWidget* landed = (*laid)[i].get()) {
            landed->SetReStayPosition();
            landed->SetDepthOffset(depth);
            landed->ParentHasChanged();
        }
    }
    // Without this the guard would settle the last bubble a second time.
    settle.next = laid->Count();
    co_yield CoroutineTool::waitForEndOfFrame;
}

}  // namespace quillon
