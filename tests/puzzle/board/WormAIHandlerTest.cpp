// The worm: laying into the row two below (as many as there are free cells, none into a
// full row), walking by swapping with a bubble, staying when no column is open or the
// target is empty, and its hits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "MonsterFixture.h"
#include "puzzle/board/BubbleState.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubblesFooter.h"
#include "puzzle/board/WormAIHandler.h"

namespace {

using quillon::BlockPoint;
using quillon::BubbleType;
using quillon::BubbleWidget;
using quillon::WormAIHandler;

// From column 4 a step of -4 still lands on column 0, so every leftward offset the worm may draw
// has a column to go to.
constexpr int32_t kX = 4, kRow = 2;

// The fixture puts one live worm at (4, 2) before each test, so the row it lays into is row 4. The
// raw pointer owns nothing.
class WormAIHandlerTest : public monstertest::MonsterFixture {
protected:
    void SetUp() override {
        MonsterFixture::SetUp();
        worm = Monster<WormAIHandler>(BubbleType::Worm, kX, kRow);
        ASSERT_NE(worm, nullptr);
    }
    // Normal bubbles (colours 1 and 2) on every valid cell of `row` but the columns `freeCols`.
    void FillRow(int32_t row, std::vector<int32_t> freeCols) {
        // Colours alternate by column, 1 on even and 2 on odd ones, so a filled row offers both.
        // Cells outside the board's shape are skipped, since a row need not use the full width.
        for (int32_t x = 0; x < board->mBoardWidth; ++x) {
            if (!board->IsValidPoint(x, row) || std::find(freeCols.begin(), freeCols.end(), x) != freeCols.end()) continue;
            Cell(BubbleType::Normal, 1 + x % 2, x, row);
        }
    }
    // Counts occupied cells whatever they hold, so tests compare it before and after a cast
    // instead of expecting a fixed number.
    int RowCount(int32_t row) const {
        int n = 0;
        for (int32_t x = 0; x < board->mBoardWidth; ++x) n += board->Get(x, row) ? 1 : 0;
        return n;
    }

    WormAIHandler* worm = nullptr;
};

TEST_F(WormAIHandlerTest, LaysIntoTheFreeCellsTwoRowsBelow) {
    const int32_t row = kRow + 2;
    FillRow(row, {2, 7});
    const int before = RowCount(row);
    // The worm could lay four but only columns 2 and 7 are free, so the free cells set the limit
    // and the row grows by two.
    ASSERT_EQ(worm->mCoverCount, 4);
    worm->Cast();
    EXPECT_TRUE(worm->mIsSpellCast);
    // No frame has run since the cast: the new bubbles take their board cells at once and only
    // their flight takes time.
    ASSERT_EQ(RowCount(row), before + 2);
    BubbleWidget* laid[] = {board->Get(2, row), board->Get(7, row)};
    for (BubbleWidget* b : laid) {
        EXPECT_EQ(b->mBubbleInfo->t, BubbleType::Normal);
        EXPECT_TRUE(b->mBubbleInfo->c == 1 || b->mBubbleInfo->c == 2) << "a colour still in play";
    }
    // Either bubble may be the first to fly, so the states are added: the sum equals Fly when one
    // flies and the resting one adds 0.
    EXPECT_EQ(laid[0]->mBubbleState + laid[1]->mBubbleState, quillon::BubbleState::Fly) << "one flies at a time";
    Frames(40);
    EXPECT_FALSE(worm->mIsSpellCast);
    for (BubbleWidget* b : laid) {
        EXPECT_EQ(b->mBubbleState, quillon::BubbleState::Stay);
        EXPECT_EQ(b->mDepthOffset, 0);
        EXPECT_NEAR(b->transform()->localScale().x, 1, 1e-4f);
        // The expected place is worked out from the bubble's own cell, which shows that its grid
        // point and its position on screen agree after the flight.
        EXPECT_EQ(b->transform()->localPosition(), quillon::BubblesFooter::coordinate.PuzzleToWorld(b->GetIsPoint(), true));
    }

    // A full row gets none.
    worm->Cast();
    Frames(10);
    EXPECT_EQ(RowCount(row), before + 2);
    EXPECT_FALSE(worm->mIsSpellCast);
}

TEST_F(WormAIHandlerTest, ALayingCutShortPutsEveryLaidBubbleAtRest) {
    const int32_t row = kRow + 2;
    FillRow(row, {1, 3, 5, 7});
    // Taken before the cast, so that the comparison after the deactivation shows whether the
    // interrupted laying left the pools as it found them.
    const testsupport::BoardListPools idle = testsupport::BoardListPools::Idle();
    worm->Cast();
    Frames(20);  // the second of four is on its way
    // The checks follow without a frame in between, so the clean-up has to happen within the
    // deactivation itself, for bubbles landed, flying and still waiting alike.
    worm->gameObject()->SetActive(false);
    EXPECT_FALSE(worm->mIsSpellCast);
    EXPECT_EQ(testsupport::BoardListPools::Idle(), idle);
    for (int32_t x : {1, 3, 5, 7}) {
        BubbleWidget* b = board->Get(x, row);
        ASSERT_NE(b, nullptr) << x;
        EXPECT_EQ(b->mBubbleState, quillon::BubbleState::Stay) << x;
        EXPECT_EQ(b->mDepthOffset, 0) << x;
        EXPECT_EQ(b->transform()->localScale(), engine::Vector3::one()) << x;
        EXPECT_EQ(b->transform()->localPosition(), quillon::BubblesFooter::coordinate.PuzzleToWorld({x, row}, true)) << x;
    }
    // Further frames would reveal a movement that outlived the worm and still pulls at a bubble
    // already put to rest.
    Frames(20);
    for (int32_t x : {1, 3, 5, 7}) {
        EXPECT_EQ(board->Get(x, row)->transform()->localPosition(),
                  quillon::BubblesFooter::coordinate.PuzzleToWorld({x, row}, true)) << "nothing moves it on";
    }
}

TEST_F(WormAIHandlerTest, WalksBySwappingWithTheBubbleThere) {
    // Its own row holds its body's proxies: whichever offset it draws, a bubble is there.
    BubbleWidget* cell = CellOf(worm);
    // The board swap is immediate and the flight follows: the cell already reports its new point
    // while its state is Fly. With an offset of 3, for example, the worm's cell reports (7, 2) and
    // the bubble from there now holds (4, 2).
    worm->Jump();
    EXPECT_EQ(cell->mBubbleState, quillon::BubbleState::Fly);
    const BlockPoint target = cell->GetIsPoint();
    EXPECT_EQ(target.y, kRow);
    const int32_t offset = target.x - kX;
    // The offset is drawn at random, so the test checks its range: two to four columns to either
    // side, never zero or one.
    EXPECT_TRUE(std::abs(offset) >= 2 && std::abs(offset) <= 4) << offset;
    BubbleWidget* other = board->Get(kX, kRow);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->mBubbleInfo->t, BubbleType::BoxingAI);
    // The displaced bubble does not fly; it is at its new place before the first frame.
    EXPECT_EQ(other->transform()->localPosition(), quillon::BubblesFooter::coordinate.PuzzleToWorld({kX, kRow}, true));
    EXPECT_EQ(worm->mSprite->flip(), offset > 0 ? toolkit::Flip::Horizontally : toolkit::Flip::Nothing);
    Frames(20);
    EXPECT_EQ(cell->mBubbleState, quillon::BubbleState::Stay);
    EXPECT_EQ(board->Get(target), cell);
    EXPECT_EQ(cell->transform()->localPosition(), quillon::BubblesFooter::coordinate.PuzzleToWorld(target, true));
}

TEST_F(WormAIHandlerTest, StaysWithoutAnOpenColumnOrABubbleAtTheTarget) {
    BubbleWidget* cell = CellOf(worm);
    // Every column of its row emptied: the drawn target holds no bubble.
    for (int32_t x = 0; x < board->mBoardWidth; ++x) {
        // The worm's own cell must survive the clearing. With all others in the row gone, the
        // result is the same whichever offset is drawn.
        if (x != kX && board->Get(x, kRow)) board->Destroy(x, kRow, false);
    }
    worm->Jump();
    Frames(20);
    EXPECT_EQ(cell->GetIsPoint(), (BlockPoint{kX, kRow}));
    EXPECT_EQ(cell->mBubbleState, quillon::BubbleState::Stay);

    // A board too narrow for any offset: it stays where it is.
    WormAIHandler* narrow = Monster<WormAIHandler>(BubbleType::Worm, 2, 8);
    ASSERT_NE(narrow, nullptr);
    // Narrowed only after the worm is placed, so the placing itself still sees the full width.
    board->mBoardWidth = 5;
    // A refused offset returns the worm's own point. Offsets -2 and 2 lead to columns 0 and 4,
    // which lie inside a width of 5, and are refused as well: the worm needs more room than the
    // target cell alone.
    for (int32_t offset : {-4, -3, -2, 2, 3, 4}) EXPECT_EQ(narrow->CheckJumpPoint(offset), (BlockPoint{2, 8})) << offset;
    narrow->Jump();
    Frames(20);
    EXPECT_EQ(CellOf(narrow)->GetIsPoint(), (BlockPoint{2, 8}));
    EXPECT_EQ(board->Get(2, 8), CellOf(narrow));
}

TEST_F(WormAIHandlerTest, WithoutColoursOnTheBoardItLaysTheLevelsColours) {
    auto level = testsupport::PuzzleWorld::ColorLevel(20, 1);
    // A single colour makes the random pick predictable, and 5 cannot be mistaken for the 1 and 2
    // that FillRow uses.
    level->boardCondition.color = {5};
    puzzle->mCurrentLevel = level;
    worm->Cast();
    Frames(40);
    const int32_t row = kRow + 2;
    // Nothing was filled here, so the cover count of 4 is the limit this time and not the free
    // cells.
    ASSERT_EQ(RowCount(row), 4) << "its cover count";
    for (int32_t x = 0; x < board->mBoardWidth; ++x) {
        if (BubbleWidget* b = board->Get(x, row)) {
            EXPECT_EQ(b->mBubbleInfo->c, 5) << x;
        }
    }
}

TEST_F(WormAIHandlerTest, ADeathDuringTheMatchStepHoldsThatStep) {
    quillon::GamePump* const idle = puzzle->mCurrentPump;
    ASSERT_NE(idle, &puzzle->mMatchPump);
    // A second worm is needed because each of the two cases uses up a death.
    WormAIHandler* other = Monster<WormAIHandler>(BubbleType::Worm, 4, 8);
    ASSERT_NE(other, nullptr);
    // Sets a known starting point, over and with no time left, so that a wait begun by either
    // death would show.
    puzzle->mMatchPump.SetBossDeadTime(true, 0);
    other->Hitted(500);
    EXPECT_TRUE(puzzle->mMatchPump.mIsBossDeadOver) << "no wait outside the match step";
    EXPECT_FLOAT_EQ(puzzle->mMatchPump.mBossDeadTime, 0);

    puzzle->mCurrentPump = &puzzle->mMatchPump;
    worm->Hitted(500);
    EXPECT_FALSE(puzzle->mMatchPump.mIsBossDeadOver);
    EXPECT_FLOAT_EQ(puzzle->mMatchPump.mBossDeadTime, WormAIHandler::kDeadWait);
    // The checks since the switch are EXPECTs, which carry on after a failure, so the original
    // pump is put back in either case.
    puzzle->mCurrentPump = idle;
}

TEST_F(WormAIHandlerTest, HitsFlashAndDeathZeroesTheCounters) {
    worm->Hitted(monstertest::kAttack);
    EXPECT_EQ(sounds.Count(WormAIHandler::kHitSound), 1);
    worm->SpellCast();  // after a hit: a walk
    EXPECT_TRUE(worm->IsCoroutineRunning(WormAIHandler::kWalkRoutine));
    // The fatal hit comes while the walk routine is still running, so death has to clear the
    // counters in the middle of an action.
    worm->Hitted(500);
    EXPECT_EQ(worm->mCastRoundCount, 0);
    EXPECT_EQ(worm->mJumpRoundCount, 0);
    EXPECT_EQ(worm->HitRound(), 2);
}

}  // namespace
