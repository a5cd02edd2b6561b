// The aim dots and the flight path with its landing cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "content/PrefabPoolExtensions.h"
#include "puzzle/board/BubbleState.h"
#include "puzzle/board/BubbleSprite.h"
#include "puzzle/board/BubblesFooter.h"
#include "puzzle/board/Coordinate.h"
#include "support/ShotScope.h"
#include "toolkit/Sprite.h"

namespace {

using engine::Vector3;
using quillon::BlockPoint;
using quillon::BubbleType;
using quillon::BubbleWidget;

constexpr float kDot = 32;

Vector3 Along(float degrees) {
    const double a = degrees * std::numbers::pi / 180;
    return {static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)), 0};
}

float Distance(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.y - b.y); }

class BubblePuzzleAimTest : public testsupport::ShotScope {
protected:
    // A level whose only bubble sits at the top left, out of the shots' way.
    static LevelPtr CornerLevel(int32_t moves) {
        auto level = ColorLevel(moves, 0);
        AddBubble(*level, BubbleType::Normal, 0, 0, 12);
        return level;
    }
    // Aims along `degrees` as a finger would, laying the dots once.
    void Aim(float degrees) {
        puzzle->mShooterDirection = Along(degrees);
        puzzle->prevShooterDirection = puzzle->prev2ShooterDirection = Vector3{};
        puzzle->DirectionMove(puzzle->mShooter.get());
    }
    Vector3 Dot(int i) const { return TopOf(puzzle->mLeadDirections[static_cast<size_t>(i)]->transform()->position()); }
    Vector3 PathPoint(size_t i) const { return TopOf(puzzle->mLeadMovePath[i]); }
    float RightWall() const { return static_cast<float>(puzzle->maxX) - quillon::BubblesFooter::PixelBall; }
    float Top() const { return puzzle->mTouchCtrl->mTouchBoard.yMax() + quillon::Coordinate::SizeY(); }
    using Dots = decltype(quillon::BubblePuzzle::mDotPositions);
    static constexpr Vector3 kUnset{-9999, -9999, -9999};
    // The dot positions one call of the held aim writes, from flow offset `flow`; those
    // it does not write stay kUnset.
    Dots Lay(float flow) {
        puzzle->mFlowOffset = flow;
        puzzle->mDotPositions.fill(kUnset);
        puzzle->DirectionMove(puzzle->mShooter.get());
        return puzzle->mDotPositions;
    }
    // The same laid afresh: the aim turned away and back, so nothing of it is kept.
    Dots LayAfresh(float flow) {
        const Vector3 aim = puzzle->mShooterDirection;
        puzzle->mShooterDirection = Along(45);
        puzzle->DirectionMove(puzzle->mShooter.get());
        puzzle->mShooterDirection = aim;
        return Lay(flow);
    }
    static int Written(const Dots& dots) {
        return static_cast<int>(std::count_if(dots.begin(), dots.end(), [](const Vector3& d) { return d != kUnset; }));
    }
    BlockPoint CellAt(const Vector3& top) const {
        const Vector3 lattice = board->transform()->InverseTransformPoint(topSticker->transform()->TransformPoint(top));
        return quillon::BubblesFooter::coordinate.WorldToPuzzle(lattice, true);
    }
};

TEST_F(BubblePuzzleAimTest, TheDotsBendAtTheWallAndKeepTheirSpacing) {
    Start(CornerLevel(10));
    Aim(30);
    ASSERT_GT(puzzle->mDirectionCount, 10);
    int wall = -1;
    for (int i = 0; i < puzzle->mDirectionCount; ++i) {
        if (std::fabs(Dot(i).x - RightWall()) < 1e-3f) wall = i;
    }
    ASSERT_GT(wall, 0) << "one dot on the wall line";
    EXPECT_NEAR(Distance(Dot(wall - 1), Dot(wall)) + Distance(Dot(wall), Dot(wall + 1)), kDot, 1e-3)
        << "32 units along the bent line";
    EXPECT_LT(Dot(wall + 1).x, RightWall()) << "back from the wall";
    EXPECT_EQ(Shown(), puzzle->mDirectionCount);

    ASSERT_FALSE(puzzle->mBounceSound.empty());
    EXPECT_NEAR(PathPoint(static_cast<size_t>(puzzle->mBounceSound[0])).x, RightWall(), 1e-3)
        << "the wall point of the path";
    EXPECT_EQ(puzzle->reflectCount, static_cast<int32_t>(puzzle->mBounceSound.size()));

    // A rocket's line ends at the first wall.
    puzzle->mShooter->mBubbleInfo->t = BubbleType::Rocket;
    Aim(30);
    for (int i = 0; i < puzzle->mDirectionCount; ++i) EXPECT_LT(Dot(i).x, RightWall() - 1e-3f) << i;
    EXPECT_LT(puzzle->mDirectionCount, wall + 1);
}

TEST_F(BubblePuzzleAimTest, TheDotsFlowAndTheLastButOneIsPulledBack) {
    Start(ColorLevel(10, 3));
    puzzle->mFlowOffset = 0;
    Aim(90);
    const int count = puzzle->mDirectionCount;
    ASSERT_GT(count, 3);
    EXPECT_FLOAT_EQ(puzzle->mFlowOffset, 0.04f);
    // The end of the line: the dot before the last placed sits 0.12 of a step short.
    EXPECT_NEAR(Distance(Dot(count - 2), Dot(count - 1)), kDot * (1 - 0.12f), 1e-3);
    EXPECT_NEAR(Distance(Dot(0), Dot(1)), kDot, 1e-3);
    const float first = Dot(0).y;

    // The same aim: the dots creep on, the shown ones stay, and past 1 the flow restarts.
    int calls = 1;
    while (puzzle->mFlowOffset <= 1 && calls < 40) {
        puzzle->DirectionMove(puzzle->mShooter.get());
        ++calls;
        EXPECT_EQ(puzzle->mDirectionCount, count);
        EXPECT_EQ(Shown(), count);
    }
    EXPECT_GT(puzzle->mFlowOffset, 1);
    EXPECT_NEAR(Dot(0).y - first, kDot * (puzzle->mFlowOffset - 0.04f), 1e-3);
    puzzle->DirectionMove(puzzle->mShooter.get());
    EXPECT_EQ(puzzle->mFlowOffset, 0);
    EXPECT_NEAR(Dot(0).y, first - kDot * 0.04f, 1e-3);
}

TEST_F(BubblePuzzleAimTest, AHeldAimsDotsFollowTheBoardTheScrollAndTheMuzzle) {
    Start(CornerLevel(10));
    Aim(90);
    // More than a whole cycle of the flow with the aim held: every offset has been laid.
    for (int i = 0; i < 30; ++i) puzzle->DirectionMove(puzzle->mShooter.get());
    const float flow = puzzle->mFlowOffset;
    const Dots clear = Lay(flow);
    EXPECT_EQ(clear, LayAfresh(flow));
    ASSERT_GT(Written(clear), 10);

    // A bubble put in the line: the held aim's dots stop short of it, then reach as far
    // as before once it is popped.
    const BlockPoint in = CellAt(clear[6]);
    BubbleWidget* cell = Cell(BubbleType::Normal, 1, in.x, in.y);
    ASSERT_NE(cell, nullptr);
    const Dots blocked = Lay(flow);
    EXPECT_LT(Written(blocked), 7);
    EXPECT_EQ(blocked, LayAfresh(flow));
    // No longer settled, it lets them pass although it still holds its cell.
    cell->mBubbleState = quillon::BubbleState::Match;
    EXPECT_EQ(Lay(flow), clear);
    cell->mBubbleState = quillon::BubbleState::Stay;
    EXPECT_EQ(Lay(flow), blocked);
    board->Destroy(in.x, in.y, false);
    quillon::PrefabPoolExtensions::GreenRecycle(cell->gameObject());
    EXPECT_EQ(Lay(flow), clear);

    // The board scrolled, then the muzzle moved: the dots start from the muzzle as it now
    // lies in the top frame, and so does the path.
    const float h = quillon::Coordinate::SizeX() / 2;
    topSticker->transform()->set_localPosition(board->mDrawOrigOffset + Vector3{0, 60, 0});
    for (const Vector3 shift : {Vector3{}, Vector3{40, 0, 0}}) {
        puzzle->kCurrentPosition->transform()->set_localPosition(puzzle->kCurrentPosition->transform()->localPosition() +
                                                                 shift);
        const Dots moved = Lay(flow);
        // Dot 0 ends the first step, which starts the flow offset beyond the muzzle.
        const float next = flow > 1 ? 0 : flow + 0.04f;
        const Vector3 first = Muzzle() + Along(90) * (kDot * (next + 1));
        EXPECT_NEAR(moved[0].x, first.x, 1e-3);
        EXPECT_NEAR(moved[0].y, first.y, 1e-3);
        EXPECT_NEAR(Dot(0).y, first.y, 1e-3);
        EXPECT_EQ(moved, LayAfresh(flow));
        puzzle->SetParkingPosition(puzzle->mShooter.get());
        ASSERT_FALSE(puzzle->mLeadMovePath.empty());
        EXPECT_NEAR(PathPoint(0).x, Muzzle().x, 1e-3);
        EXPECT_NEAR(PathPoint(0).y, Muzzle().y + h, 1e-3);
    }
}

TEST_F(BubblePuzzleAimTest, TheDotsShowTheShooterColourOrWhite) {
    Start(ColorLevel(10, 3));
    struct Case {
        int32_t t;
        int32_t c;
        std::string_view sprite;
    };
    const Case cases[] = {{BubbleType::Normal, 0, "GUIDEBALL-RED"},
                          {BubbleType::Normal, 6, "GUIDEBALL-CYAN"},
                          {BubbleType::Bomb, 2, "GUIDEBALL-WHITE"},
                          {BubbleType::Rainbow, 0, "GUIDEBALL-WHITE"}};
    for (const Case& k : cases) {
        puzzle->mShooter->mBubbleInfo->t = k.t;
        puzzle->mShooter->mBubbleInfo->c = k.c;
        Aim(70);
        ASSERT_GT(puzzle->mDirectionCount, 0);
        EXPECT_EQ(puzzle->mLeadDirections[0]->GetComponent<toolkit::Sprite>()->spriteName(), k.sprite);
        EXPECT_EQ(puzzle->mLeadDirections[static_cast<size_t>(puzzle->mDirectionCount) - 1]
                      ->GetComponent<toolkit::Sprite>()
                      ->spriteName(),
                  k.sprite);
    }
}

TEST_F(BubblePuzzleAimTest, StraightUpAnEmptyColumnLandsInTheLastFreeTopCell) {
    Start(CornerLevel(10));
    Aim(90);
    ASSERT_TRUE(puzzle->mParkingState.mIsParkingFound);
    const size_t n = puzzle->mLeadMovePath.size();
    ASSERT_GT(n, 2u);
    // The walk went on above row 0 up to the top; those samples lie off the lattice and
    // the path ends at the sample of the landing cell.
    const float h = quillon::Coordinate::SizeX() / 2;
    const BlockPoint landing = puzzle->mParkingState.mParkingPoint;
    EXPECT_EQ(landing.y, 0);
    EXPECT_EQ(landing, CellAt(PathPoint(n - 1)));
    EXPECT_FALSE(board->IsValidPoint(CellAt(PathPoint(n - 1) + Vector3{0, h, 0})));
    EXPECT_LT(PathPoint(n - 1).y, Top());
    EXPECT_EQ(board->Get(landing), nullptr);
    EXPECT_TRUE(puzzle->mBounceSound.empty());

    // What the last cell holds decides whether the walk lands there or further back.
    struct Case {
        int32_t t;
        int32_t state;  // not settled, so the walk passes over it
        bool qualifies;
    };
    const Case cases[] = {{BubbleType::Cloud, quillon::BubbleState::Cloud, true},
                          {BubbleType::GhostDisable, quillon::BubbleState::Stay, true},
                          {BubbleType::Normal, quillon::BubbleState::Match, false}};
    for (const Case& k : cases) {
        BubbleWidget* cell = Cell(k.t, 1, landing.x, landing.y);
        ASSERT_NE(cell, nullptr);
        cell->mBubbleState = k.state;
        Aim(90);
        EXPECT_EQ(puzzle->mParkingState.mParkingPoint == landing, k.qualifies) << k.t;
        EXPECT_TRUE(puzzle->mParkingState.mIsParkingFound);
        board->Destroy(landing.x, landing.y, false);
        quillon::PrefabPoolExtensions::GreenRecycle(cell->gameObject());
    }
}

TEST_F(BubblePuzzleAimTest, OnAScrolledBoardAFlatAimStillMeetsTheWall) {
    Start(CornerLevel(10));
    // The top frame 60 units up: the muzzle lies 110 units below the aimable area, more
    // than a 10-degree aim rises before it reaches the wall.
    topSticker->transform()->set_localPosition(board->mDrawOrigOffset + Vector3{0, 60, 0});
    ASSERT_LT(Muzzle().y + (RightWall() - Muzzle().x) * std::tan(10 * std::numbers::pi_v<float> / 180),
              puzzle->mTouchCtrl->mTouchBoard.yMin());
    Aim(10);
    ASSERT_FALSE(puzzle->mBounceSound.empty());
    EXPECT_NEAR(PathPoint(static_cast<size_t>(puzzle->mBounceSound[0])).x, RightWall(), 1e-3);
    for (size_t i = 0; i < puzzle->mLeadMovePath.size(); ++i) EXPECT_LE(PathPoint(i).x, RightWall() + 1e-3f) << i;
    for (int i = 0; i < puzzle->mDirectionCount; ++i) EXPECT_LE(Dot(i).x, RightWall() + 1e-3f) << i;
}

TEST_F(BubblePuzzleAimTest, ThePathStopsAtItsTwentyFirstWall) {
    Start(CornerLevel(10));
    // Walls 56 units apart and the muzzle up in the aimable area: a 30-degree aim meets
    // a wall every 32 units of height.
    puzzle->minX = -60;
    puzzle->maxX = 60;
    puzzle->kCurrentPosition->transform()->set_localPosition({0, -300, 0});
    Aim(30);
    EXPECT_EQ(puzzle->reflectCount, 21);
    ASSERT_EQ(puzzle->mBounceSound.size(), 21u);
    EXPECT_EQ(static_cast<size_t>(puzzle->mBounceSound[20]), puzzle->mLeadMovePath.size())
        << "the 21st wall point is not added";
    EXPECT_NEAR(PathPoint(static_cast<size_t>(puzzle->mBounceSound[19])).x, -28, 1e-3) << "the 20th wall, the left";
}

TEST_F(BubblePuzzleAimTest, ABubbleAtTheMuzzleLeavesNoLandingCellAndTheReleaseIsRefused) {
    Start(CornerLevel(10));
    // A landing cell of an earlier aim stays in the record.
    Aim(90);
    const BlockPoint earlier = puzzle->mParkingState.mParkingPoint;
    const BlockPoint atMuzzle = CellAt(Muzzle() + Vector3{0, 20, 0});
    ASSERT_NE(Cell(BubbleType::Normal, 1, atMuzzle.x, atMuzzle.y), nullptr);
    Aim(80);
    EXPECT_FALSE(puzzle->mParkingState.mIsParkingFound);
    EXPECT_TRUE(puzzle->mLeadMovePath.empty());
    EXPECT_EQ(puzzle->mParkingState.mParkingPoint, earlier);

    EXPECT_FALSE(AimAndFire(80));
    EXPECT_EQ(puzzle->mShooterState, ShooterState::Stay);
    EXPECT_EQ(Shown(), 0);
    Frames(30);
    EXPECT_EQ(puzzle->remainCount, 10);
    EXPECT_EQ(puzzle->commonShootCount, 0);
}

}  // namespace
