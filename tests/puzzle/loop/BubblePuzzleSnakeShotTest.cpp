// A shot landing beside a snake in a level in play: the landing's hit check asks the
// snake, the shot bounces off the shield on its line and the turn goes on without it.
#include <gtest/gtest.h>

#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/SnakeAIHandler.h"
#include "support/ShotScope.h"
#include "support/SoundLog.h"

namespace {

using quillon::BubbleType;
using quillon::BubbleWidget;
using quillon::SnakeAIHandler;

constexpr int32_t kX = 4, kRow = 2;

class SnakeShotTest : public testsupport::ShotScope {};

TEST_F(SnakeShotTest, ALandedShotBouncesOffAShieldAndTheTurnGoesOn) {
    auto level = SparseLevel(10);
    AddBubble(*level, BubbleType::Normal, 1, 0, 10 + kRow);  // the top row
    AddBubble(*level, BubbleType::Snake, 0, kX, 10);
    Start(level);
    BubbleWidget* cell = board->Get(kX, kRow);
    ASSERT_TRUE(cell && cell->mBubbleEtc);
    auto* snake = cell->mBubbleEtc->GetComponent<SnakeAIHandler>();
    ASSERT_NE(snake, nullptr);

    // The loaded shot lands two cells to the right, with shield 0 turned onto its line.
    const engine::Ref<BubbleWidget> shot = puzzle->mShooter;
    const int32_t moves = puzzle->remainCount;
    puzzle->moveShooter = shot;
    board->Set({kX + 2, kRow}, shot.get());
    snake->mShieldRotate = 31;
    snake->SetShieldCircle();
    testsupport::SoundLog sounds;
    puzzle->Park();

    EXPECT_EQ(sounds.Count(SnakeAIHandler::kBounceSound), 1);
    EXPECT_FALSE(snake->mShields[0].mIsAlive);
    EXPECT_EQ(board->Get(kX + 2, kRow), nullptr);
    EXPECT_EQ(puzzle->moveShooter.get(), nullptr);
    ASSERT_TRUE(FramesUntil([&] { return puzzle->mShooterState == ShooterState::Stay; }));
    EXPECT_EQ(puzzle->remainCount, moves - 1);
    EXPECT_NE(puzzle->mShooter, shot) << "the next shooter is loaded";
    EXPECT_EQ(snake->mLifeValue, 100);
    EXPECT_EQ(puzzle->mComboScore.score, 0) << "no match";
    ASSERT_TRUE(FramesUntil([&] { return !shot->gameObject()->activeSelf(); }, 120)) << "flown off and pooled";
}

}  // namespace
