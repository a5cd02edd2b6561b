// The sparrow: round steps while its cell flies, the swap's timeline to both cells at
// rest, a board without a candidate, a swap cut short, and its hits.
#include <gtest/gtest.h>

#include "MonsterFixture.h"
#include "puzzle/board/BubbleState.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubblesFooter.h"
#include "puzzle/board/SparrowAIHandler.h"
#include "ui/PooledList.h"

namespace {

using monstertest::kAttack;
using quillon::BlockPoint;
using quillon::BubbleState;
using quillon::BubbleType;
using quillon::BubbleWidget;
using quillon::SparrowAIHandler;

constexpr int32_t kX = 4, kRow = 1;

// Each test starts from nine wood bubbles in row 0 and the sparrow just below them at (4, 1). Wood
// is not taken as a swap partner, so a test that wants a swap adds a normal bubble itself.
class SparrowAIHandlerTest : public monstertest::MonsterFixture {
protected:
    void SetUp() override {
        MonsterFixture::SetUp();
        // Wood along the top holds the sparrow's row from above.
        for (int32_t x = 0; x < 9; ++x) Cell(BubbleType::Wood, 0, x, 0);
        sparrow = Monster<SparrowAIHandler>(BubbleType::Sparrow, kX, kRow);
        ASSERT_NE(sparrow, nullptr);
    }
    // Where a bubble at cell p lies once it has stopped moving. The tests compare it exactly with
    // localPosition, so a bubble that ends only near its cell fails.
    static engine::Vector3 Rest(const BlockPoint& p) { return quillon::BubblesFooter::coordinate.PuzzleToWorld(p, true); }

    SparrowAIHandler* sparrow = nullptr;
};

TEST_F(SparrowAIHandlerTest, AFlyingCellSkipsTheStep) {
    ASSERT_TRUE(sparrow->mSprite && sparrow->mAnimCtrl && sparrow->mLifeBar) << "the template's parts";
    EXPECT_EQ(sparrow->HitRound(), 1);
    BubbleWidget* cell = CellOf(sparrow);
    // From 0, four steps would move the counter or start a swap if the flying cell did not hold
    // them back.
    sparrow->mCastRoundCount = 0;
    cell->mBubbleState = BubbleState::Fly;
    for (int step = 0; step < 4; ++step) sparrow->SpellCast();
    EXPECT_EQ(sparrow->mCastRoundCount, 0) << "the counter stands";
    EXPECT_FALSE(sparrow->IsCoroutineRunning(SparrowAIHandler::kSwapRoutine));
    // A hit flag is consumed, the counter set to 0, and the jump does nothing while it flies.
    sparrow->mCastRoundCount = 1;
    // Starting from 1 makes the reset to 0 visible. The hit itself still registers and sounds in
    // flight; only the jump is held back.
    sparrow->Hitted(kAttack);
    EXPECT_EQ(sounds.Count(SparrowAIHandler::kHitSound), 1);
    sparrow->SpellCast();
    EXPECT_FALSE(sparrow->mBeHit);
    EXPECT_EQ(sparrow->mCastRoundCount, 0);
    EXPECT_EQ(sounds.Count(SparrowAIHandler::kJumpSound), 0);
    // At rest again, a hit makes it jump.
    cell->mBubbleState = BubbleState::Stay;
    sparrow->Hitted(kAttack);
    sparrow->SpellCast();
    EXPECT_EQ(sounds.Count(SparrowAIHandler::kJumpSound), 1);
    // The cell has its new place as soon as SpellCast returns, with no frame run. The jump needs
    // no swap partner: this board has none.
    EXPECT_NE(cell->GetIsPoint(), (BlockPoint{kX, kRow}));
}

// At 60 frames a second the swap comes on frame 13 (1 + 12 for 0.2 s) and ends on frame 49 (36
// more for 0.6 s).
TEST_F(SparrowAIHandlerTest, SwapTimelineEndsWithBothAtRestAtTheirNewCells) {
    BubbleWidget* cell = CellOf(sparrow);
    // The only possible partner, so the swap's target is known to be (2, 1).
    BubbleWidget* other = Cell(BubbleType::Normal, 3, 2, 1);
    const int32_t otherDepth = other->mDepthOffset;
    // Counted before the cast and compared at the end, so a pooled list that the swap kept would
    // show as a difference.
    const testsupport::BoardListPools idle = testsupport::BoardListPools::Idle();
    sparrow->Cast();
    EXPECT_TRUE(sparrow->mIsSpellCast);
    Frames(1);
    EXPECT_EQ(sparrow->mAnimCtrl->namePrefix, "spell-");
    EXPECT_EQ(sparrow->mAnimCtrl->frames(), 2) << "the template's spell- frames";
    EXPECT_TRUE(sparrow->mAnimCtrl->isPlaying());
    EXPECT_FALSE(sparrow->mAnimCtrl->loop);
    EXPECT_EQ(sparrow->mAnimCtrl->framesPerSecond, SparrowAIHandler::kSpellFps);
    Frames(11);
    EXPECT_EQ(sounds.Count(SparrowAIHandler::kSwapSound), 0);
    Frames(1);  // 0.2 s after the end of the first frame
    ASSERT_EQ(sounds.Count(SparrowAIHandler::kSwapSound), 1);
    // The board exchanges the two cells at once, on the frame of the sound, while the bubbles
    // themselves still have to travel there.
    EXPECT_EQ(board->Get(2, 1), cell);
    EXPECT_EQ(board->Get(kX, kRow), other);
    EXPECT_EQ(other->mDepthOffset, otherDepth + SparrowAIHandler::kSwapDepthRaise);
    Frames(15);
    EXPECT_NE(cell->transform()->localPosition(), Rest({2, 1})) << "on its way";
    EXPECT_NE(other->transform()->localPosition(), Rest({kX, kRow})) << "on its way";
    Frames(20);
    EXPECT_TRUE(sparrow->mIsSpellCast) << "just before 0.6 s";
    EXPECT_EQ(other->mDepthOffset, otherDepth + SparrowAIHandler::kSwapDepthRaise);
    Frames(1);  // 0.6 s
    EXPECT_FALSE(sparrow->mIsSpellCast);
    for (auto [bubble, at] : {std::pair{cell, BlockPoint{2, 1}}, std::pair{other, BlockPoint{kX, kRow}}}) {
        EXPECT_EQ(bubble->mBubbleState, BubbleState::Stay);
        EXPECT_EQ(bubble->GetIsPoint(), at);
        EXPECT_EQ(bubble->transform()->localPosition(), Rest(at));
    }
    EXPECT_EQ(other->mDepthOffset, otherDepth);
    EXPECT_EQ(testsupport::BoardListPools::Idle(), idle);
}

TEST_F(SparrowAIHandlerTest, SwapDropsWhatLostItsHold) {
    Cell(BubbleType::Normal, 3, 2, 1);
    Cell(BubbleType::Wood, 0, 1, 8);  // held by nothing, and no candidate
    // Counts the bubbles that nothing holds. The list is borrowed from the pool and goes back when
    // the lambda returns.
    const auto floating = [this] {
        quillon::PooledList<engine::Ref<BubbleWidget>> list;
        board->GetUnLinkBubble(*list, -1);
        return list->Count();
    };
    // Exactly one: the sparrow and its partner hang from the top row, and only the wood at (1, 8)
    // is loose.
    ASSERT_EQ(floating(), 1);
    sparrow->Cast();
    // One frame past the swap's end on frame 49.
    Frames(50);
    EXPECT_FALSE(sparrow->mIsSpellCast);
    EXPECT_EQ(floating(), 0) << "what lost its hold has dropped";
}

TEST_F(SparrowAIHandlerTest, NoCandidateEndsTheSwap) {
    const testsupport::BoardListPools idle = testsupport::BoardListPools::Idle();
    sparrow->Cast();
    // One frame past the moment of the swap. The sound still plays, but the cast flag clears right
    // away instead of after the 0.6 s of travel.
    Frames(14);
    EXPECT_EQ(sounds.Count(SparrowAIHandler::kSwapSound), 1);
    EXPECT_FALSE(sparrow->mIsSpellCast);
    EXPECT_EQ(CellOf(sparrow)->GetIsPoint(), (BlockPoint{kX, kRow}));
    EXPECT_EQ(CellOf(sparrow)->mBubbleState, BubbleState::Stay);
    EXPECT_EQ(testsupport::BoardListPools::Idle(), idle);
}

TEST_F(SparrowAIHandlerTest, ASwapCutShortPutsBothCellsAtRest) {
    BubbleWidget* other = Cell(BubbleType::Normal, 3, 2, 1);
    sparrow->Cast();
    // Twelve frames into the 36 of travel, so both bubbles are between cells.
    Frames(25);
    ASSERT_EQ(other->mDepthOffset, SparrowAIHandler::kSwapDepthRaise);
    ASSERT_NE(other->transform()->localPosition(), Rest({kX, kRow})) << "on its way";
    // No frame runs after this, so the checks below hold only if deactivation itself finishes the
    // swap. Both bubbles land on their new cells, not the old ones, because the board has already
    // exchanged them.
    sparrow->gameObject()->SetActive(false);
    EXPECT_FALSE(sparrow->mIsSpellCast);
    EXPECT_EQ(other->mBubbleState, BubbleState::Stay);
    EXPECT_EQ(other->mDepthOffset, 0);
    EXPECT_EQ(other->transform()->localPosition(), Rest({kX, kRow}));
    EXPECT_EQ(CellOf(sparrow)->transform()->localPosition(), Rest({2, 1}));
}

}  // namespace
