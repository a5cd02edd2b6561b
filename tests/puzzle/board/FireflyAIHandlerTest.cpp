// The firefly: the glow link and its release, the swap with and without a candidate, the
// flight after a counted hit, its death and the depths of its eye and glow.
#include <gtest/gtest.h>

#include <vector>

#include "MonsterFixture.h"
#include "puzzle/board/BubbleState.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubblesFooter.h"
#include "puzzle/board/FireflyAIHandler.h"
#include "puzzle/board/PlaceholderLog.h"
#include "support/SoundLog.h"
#include "ui/PooledList.h"

namespace {

using quillon::BlockPoint;
using quillon::BubbleType;
using quillon::BubbleWidget;
using quillon::FireflyAIHandler;
using quillon::PlaceholderLog;

// This point has all six neighbours, which the tests rely on for five normal bubbles and one wood
// block.
constexpr int32_t kX = 4, kRow = 4;

class FireflyAIHandlerTest : public monstertest::MonsterFixture {
protected:
    void SetUp() override {
        MonsterFixture::SetUp();
        firefly = Monster<FireflyAIHandler>(BubbleType::Glowworm, kX, kRow);
        // A fatal failure in SetUp keeps the test body from running, so the tests use firefly
        // without checking it again.
        ASSERT_NE(firefly, nullptr);
    }
    // The firefly's neighbour points, in the board's neighbour order.
    std::vector<BlockPoint> Around(const BlockPoint& p) const {
        quillon::PooledList<BlockPoint> points;
        quillon::BubblesFooter::GetNeighborPoints(p, *points);
        // The points are copied out because the pooled list lasts only as long as this scope.
        std::vector<BlockPoint> out;
        for (int i = 0; i < points->Count(); ++i) out.push_back((*points)[i]);
        return out;
    }
    // Normal bubbles of colours 1, 2, ... on the neighbours but the last, a wood block there
    // (no copy, no swap candidate).
    std::vector<BubbleWidget*> Surround() {
        const std::vector<BlockPoint> around = Around({kX, kRow});
        std::vector<BubbleWidget*> normals;
        for (size_t i = 0; i < around.size(); ++i) {
            const bool last = i + 1 == around.size();
            // With six neighbours i runs from 0 to 4 for the normal bubbles, which gives them the
            // colours 1 to 5. All differ, so a colour handed back to the wrong bubble is noticed.
            BubbleWidget* b = Cell(last ? BubbleType::Wood : BubbleType::Normal, last ? 0 : static_cast<int32_t>(i % 5) + 1,
                                   around[i].x, around[i].y);
            if (!last) normals.push_back(b);
        }
        return normals;
    }
    int Held() const { return firefly->mGlowList->Count(); }

    FireflyAIHandler* firefly = nullptr;
};

TEST_F(FireflyAIHandlerTest, GlowLinkHoldsTheNormalNeighboursOnce) {
    const std::vector<BubbleWidget*> normals = Surround();
    ASSERT_EQ(normals.size(), 5u);
    // This log hides the fixture's member of the same name, so the count below is for the link
    // call and not for laying the cells.
    testsupport::SoundLog sounds;
    firefly->FireflyAIGlowLink();
    EXPECT_EQ(sounds.Count(681), 5) << "the copy effect of each";
    ASSERT_EQ(Held(), 5);
    for (size_t i = 0; i < normals.size(); ++i) {
        EXPECT_EQ(normals[i]->mBubbleInfo->t, BubbleType::Copy);
        // A held bubble loses its own colour, so the entry in mGlowList is where the old one is
        // kept. Entries follow the neighbour order, which lets index i match normals[i].
        EXPECT_EQ(normals[i]->mBubbleInfo->c, 0);
        EXPECT_EQ(normals[i]->mBossAIObj.get(), firefly);
        EXPECT_EQ((*firefly->mGlowList)[static_cast<int>(i)].color, static_cast<int32_t>(i % 5) + 1);
    }
    const BlockPoint wood = Around({kX, kRow}).back();
    EXPECT_EQ(board->Get(wood)->mBubbleInfo->t, BubbleType::Wood);
    EXPECT_EQ(board->Get(wood)->mBossAIObj.get(), nullptr);

    // A second link while it holds bubbles changes nothing.
    board->Destroy(wood.x, wood.y, false);
    // A normal bubble now stands where the wood was. A link that started afresh would take it, so
    // its unchanged kind shows that the second call did nothing.
    BubbleWidget* late = Cell(BubbleType::Normal, 3, wood.x, wood.y);
    firefly->FireflyAIGlowLink();
    EXPECT_EQ(Held(), 5);
    EXPECT_EQ(late->mBubbleInfo->t, BubbleType::Normal);
    EXPECT_EQ(late->mBossAIObj.get(), nullptr);
}

// The link has turned the normal neighbours into copies and the sixth is wood, so nothing on the
// board can be swapped with. The cast still plays its sound and must clear its own flag, or the
// firefly would never act again.
TEST_F(FireflyAIHandlerTest, SwapWithoutACandidateKeepsTheHolds) {
    const std::vector<BubbleWidget*> normals = Surround();
    firefly->FireflyAIGlowLink();
    firefly->Cast();
    Frames(60);
    EXPECT_FALSE(firefly->mIsSpellCast);
    EXPECT_EQ(sounds.Count(FireflyAIHandler::kSwapSound), 1);
    EXPECT_EQ(Held(), 5);
    for (BubbleWidget* b : normals) {
        EXPECT_EQ(b->mBubbleInfo->t, BubbleType::Copy);
        // This effect accompanies a colour being given back, so a count of 0 shows that the hold
        // was not released and taken again in between.
        EXPECT_EQ(PlaceholderLog::Count(b, "AnimationBurningSmall"), 0);
    }
    EXPECT_EQ(CellOf(firefly)->GetIsPoint(), (BlockPoint{kX, kRow}));
}

TEST_F(FireflyAIHandlerTest, SwapGivesTheColoursBackAndHoldsTheNewNeighbours) {
    const std::vector<BubbleWidget*> normals = Surround();
    firefly->FireflyAIGlowLink();
    // The only candidate for the swap: the firefly's own neighbours are copies or wood, and the
    // bubble beside this one gets covered. The landing point is therefore certain despite the
    // choice being the handler's.
    BubbleWidget* other = Cell(BubbleType::Normal, 6, 1, 10);
    BubbleWidget* nextToOther = Cell(BubbleType::Normal, 5, 2, 10);
    Cell(BubbleType::Leaves, 0, 2, 10);  // covered: not a candidate, still a neighbour to hold
    // Wood down column 0 hangs both cells from the top, so the drop after the swap keeps them.
    for (int32_t row = 0; row <= 10; ++row) {
        Cell(BubbleType::Wood, 0, 0, row);
        if (row < 10) Cell(BubbleType::Wood, 0, 1, row);
    }
    const int32_t otherDepth = other->mDepthOffset;
    firefly->Cast();
    Frames(20);
    EXPECT_TRUE(firefly->mIsSpellCast);
    // The raise lasts only for the swap: it is on after 20 frames, and after 50 the offset is back
    // at the value saved before the cast.
    EXPECT_EQ(other->mDepthOffset, otherDepth + FireflyAIHandler::kSwapDepthRaise);
    Frames(30);
    EXPECT_FALSE(firefly->mIsSpellCast);
    EXPECT_EQ(CellOf(firefly)->GetIsPoint(), (BlockPoint{1, 10}));
    EXPECT_EQ(other->GetIsPoint(), (BlockPoint{kX, kRow}));
    EXPECT_EQ(other->mDepthOffset, otherDepth);
    // The board's lookup and the cell's own point are separate records of the place, and the swap
    // has to change both.
    EXPECT_EQ(board->Get(1, 10), CellOf(firefly));
    for (size_t i = 0; i < normals.size(); ++i) {
        EXPECT_EQ(normals[i]->mBubbleInfo->t, BubbleType::Normal);
        EXPECT_EQ(normals[i]->mBubbleInfo->c, static_cast<int32_t>(i % 5) + 1);
        EXPECT_EQ(normals[i]->mBossAIObj.get(), nullptr);
    }
    EXPECT_EQ(nextToOther->mBubbleInfo->t, BubbleType::Copy);
    EXPECT_EQ(nextToOther->mBossAIObj.get(), firefly);
    // One hold, not six: the old entries must leave the list before the link at the new place,
    // because a link does nothing while the list still holds bubbles.
    EXPECT_EQ(Held(), 1);
    quillon::PooledList<engine::Ref<BubbleWidget>> floating;
    board->GetUnLinkBubble(*floating, -1);
    EXPECT_EQ(floating->Count(), 0) << "what lost its hold has dropped";
}

TEST_F(FireflyAIHandlerTest, ASwapCutShortPutsBothCellsAtRest) {
    BubbleWidget* other = Cell(BubbleType::Normal, 6, 1, 10);
    // Counted before the cast, so that lists borrowed by the interrupted routine and not returned
    // would show as a difference.
    const testsupport::BoardListPools idle = testsupport::BoardListPools::Idle();
    firefly->Cast();
    Frames(20);
    ASSERT_EQ(other->mDepthOffset, FireflyAIHandler::kSwapDepthRaise);
    // Switching the object off stops the swap partway. The two cells have already exchanged their
    // points, so cleaning up means finishing at the new places, the firefly at (1, 10) and the
    // other at (4, 4), not going back. The flag, the depth raise and the flying state must go too,
    // since the routine no longer gets to clear them.
    firefly->gameObject()->SetActive(false);
    EXPECT_FALSE(firefly->mIsSpellCast);
    EXPECT_EQ(testsupport::BoardListPools::Idle(), idle);
    EXPECT_EQ(other->mDepthOffset, 0);
    EXPECT_EQ(other->mBubbleState, quillon::BubbleState::Stay);
    EXPECT_EQ(other->transform()->localPosition(),
              quillon::BubblesFooter::coordinate.PuzzleToWorld(BlockPoint{kX, kRow}, true));
    EXPECT_EQ(CellOf(firefly)->transform()->localPosition(),
              quillon::BubblesFooter::coordinate.PuzzleToWorld(BlockPoint{1, 10}, true));
}

TEST_F(FireflyAIHandlerTest, ACountedHitGivesTheColoursBackAndFliesAway) {
    const std::vector<BubbleWidget*> normals = Surround();
    firefly->FireflyAIGlowLink();
    // One held bubble was matched (turned normal, reported, let go); one turned normal unreported.
    quillon::CrossBoard::CreateVaryBubble(normals[0], 4);
    firefly->OnMatchHitted(normals[0]);
    normals[0]->mBossAIObj = nullptr;
    // Changing the kind alone does not tell the firefly, so this entry stays in the list. Only the
    // reported bubble left it, hence 4 holds and not 3.
    quillon::CrossBoard::CreateVaryBubble(normals[1], 4);
    EXPECT_EQ(Held(), 4);

    firefly->Hitted(monstertest::kAttack);
    EXPECT_EQ(sounds.Count(FireflyAIHandler::kHitSound), 1);
    // The hit makes this very turn a jump, without waiting for the cast period.
    firefly->SpellCast();
    // It left its cell; the floating check after a jump to the top row leaves its state Stay.
    EXPECT_NE(CellOf(firefly)->GetIsPoint(), (BlockPoint{kX, kRow})) << "it jumps";
    EXPECT_EQ(firefly->mCastRoundCount, 0);
    EXPECT_EQ(Held(), 0);
    // A release restores the stored colour only to bubbles that are still copies. normals[1] was
    // stored with colour 2 but is already normal, so it keeps its 4 and shows no effect;
    // normals[2] to normals[4] get 3, 4 and 5 back.
    for (int i : {0, 1}) {
        EXPECT_EQ(normals[i]->mBubbleInfo->c, 4) << i;
        EXPECT_EQ(PlaceholderLog::Count(normals[i], "AnimationBurningSmall"), 0) << i;
        EXPECT_EQ(normals[i]->mBossAIObj.get(), nullptr) << i;
    }
    for (int i : {2, 3, 4}) {
        EXPECT_EQ(normals[i]->mBubbleInfo->t, BubbleType::Normal) << i;
        EXPECT_EQ(normals[i]->mBubbleInfo->c, i % 5 + 1) << i;
        EXPECT_EQ(PlaceholderLog::Count(normals[i], "AnimationBurningSmall"), 1) << i;
    }
}

// Death differs from a swap or a flight: the holds are dropped inside the Hitted call, before any
// frame runs, and the bubbles stay copies without getting their colours back. The link to the
// handler must still be cleared, so that no bubble points at a dead firefly.
TEST_F(FireflyAIHandlerTest, KillingItReleasesTheHoldsAsCopies) {
    const std::vector<BubbleWidget*> normals = Surround();
    firefly->FireflyAIGlowLink();
    firefly->Hitted(500);
    EXPECT_EQ(Held(), 0);
    EXPECT_EQ(firefly->mCastRoundCount, 0);
    for (BubbleWidget* b : normals) {
        EXPECT_EQ(b->mBubbleInfo->t, BubbleType::Copy);
        EXPECT_EQ(b->mBossAIObj.get(), nullptr);
    }
}

TEST_F(FireflyAIHandlerTest, EyeAndGlowDrawAboveTheBody) {
    ASSERT_NE(firefly->mEyeSprite.get(), nullptr);
    ASSERT_NE(firefly->mGlowSpr.get(), nullptr);
    firefly->SetSpriteDepth(10);
    // The eye lies one above the body and the glow two above, so one call moves all three and
    // keeps their order.
    EXPECT_EQ(firefly->mEyeSprite->depth(), 11);
    EXPECT_EQ(firefly->mGlowSpr->depth(), 12);
    // Blinking needs no cast or turn: the routine is already running on a firefly that has only
    // been set up.
    EXPECT_TRUE(firefly->IsCoroutineRunning(FireflyAIHandler::kBlinkRoutine));
}

}  // namespace
