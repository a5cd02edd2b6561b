// The drop of bubbles that lost their hold, on boards built in code: the level-clear fall
// of a list, the tracking of running falls and the pool once every fall has reported.
#include <gtest/gtest.h>

#include <vector>

#include "app/CoroutineToolX.h"
#include "puzzle/board/BubbleState.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/loop/MatchBoard.h"
#include "support/SoundLog.h"

namespace {

using quillon::BlockPoint;
using quillon::BubblePuzzle;
using quillon::BubbleType;
using quillon::BubbleWidget;

class BubblePuzzleDropTest : public testsupport::MatchBoardScope {
protected:
    void SetUp() override {
        MatchBoardScope::SetUp();
        mSpawned = Live();
    }
    int64_t Live() const {
        const auto counts = Counts(BubbleWidget::kTemplate);
        return counts.spawns - counts.recycles;
    }
    int CellsOnBoard() const {
        int n = 0;
        for (int32_t y = 0; y < 40; ++y) {
            for (int32_t x = 0; x < 10; ++x) {
                n += board->Get(x, y) != nullptr;
                n += board->GetCover(x, y) != nullptr;
                n += board->GetCreator(x, y) != nullptr;
            }
        }
        return n;
    }
    // Every view spawned here is back in the pool but those on the board.
    void ExpectPoolBalanced(int64_t extra = 0) { EXPECT_EQ(Live() - mSpawned - extra, CellsOnBoard()); }
    bool FallsOver(int limit = 300) {
        return FramesUntil([&] { return puzzle->mDropCoroutines.empty(); }, limit);
    }

    int64_t mSpawned = 0;
};

TEST_F(BubblePuzzleDropTest, LevelClearFallDropsEveryBubbleWithItsCoverAndCreatorAndReportsTheLastEnd) {
    puzzle->mIsGameState = BubblePuzzle::GAME_STATE::FINAL;
    Put(BubbleType::Normal, 1, {3, 0});
    Put(BubbleType::Normal, 2, {4, 0});
    Put(BubbleType::Rope, 0, {4, 0});
    Put(BubbleType::Normal, 0, {5, 0});
    Put(BubbleType::Bee, 0, {5, 0});
    Put(BubbleType::Cloud, 0, {4, 1});
    testsupport::SoundLog sounds;
    BubblePuzzle::DropList* list = BubblePuzzle::DropList::GetList();
    board->GetAllDropBubbles(*list);
    ASSERT_EQ(list->Count(), 4);
    float reported = -1;
    int reports = 0;
    quillon::CoroutineToolX::X_StartBoostCoroutine(puzzle, "CoDropBubble",
                                                   puzzle->CoDropBubble(*list, [&](float time) {
                                                       reported = time;
                                                       ++reports;
                                                   }));
    EXPECT_EQ(list->Count(), 0) << "consumed at once";
    EXPECT_EQ(CellsOnBoard(), 0) << "the cells, covers and creators left the board";
    EXPECT_EQ(puzzle->mDropCoroutines.size(), 6u);
    Frames(1);
    EXPECT_EQ(reports, 1);
    // The last of four starts 0.13 s in; each falls for about its drop time.
    EXPECT_GT(reported, 0.03f + BubbleWidget::GetDropTime(0) - 0.02f);
    EXPECT_LT(reported, 2.0f);
    ASSERT_TRUE(FallsOver());
    EXPECT_EQ(puzzle->mComboScore.score, 0) << "no drop points out of play";
    EXPECT_EQ(sounds.Count(601) + sounds.Count(603) + sounds.Count(604), 0) << "the clear phase plays it";
    BubblePuzzle::DropList::PutList(list);
    Frames(30);
    ExpectPoolBalanced();
}

TEST_F(BubblePuzzleDropTest, LoadingALevelStopsTheRunningFallsAndReturnsTheirViews) {
    SetPackage({ColorLevel(10, 2)});
    puzzle->mIsGameState = BubblePuzzle::GAME_STATE::FINAL;
    for (int32_t x = 0; x < 5; ++x) Put(BubbleType::Normal, 1, {x, 0});
    BubblePuzzle::DropList* list = BubblePuzzle::DropList::GetList();
    board->GetAllDropBubbles(*list);
    quillon::CoroutineToolX::X_StartBoostCoroutine(puzzle, "CoDropBubble", puzzle->CoDropBubble(*list, nullptr));
    Frames(5);
    ASSERT_EQ(puzzle->mDropCoroutines.size(), 5u);
    const auto before = Counts(BubbleWidget::kTemplate);
    puzzle->LoadLevel(0);
    EXPECT_TRUE(puzzle->mDropCoroutines.empty());
    EXPECT_GE(Counts(BubbleWidget::kTemplate).recycles - before.recycles, 5);
    BubblePuzzle::DropList::PutList(list);
    Frames(120);
    EXPECT_EQ(puzzle->mComboScore.score, 0);
}

}  // namespace
