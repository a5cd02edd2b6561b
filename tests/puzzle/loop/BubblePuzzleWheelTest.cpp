// The rotary wheels on boards built in code: one ring step, the ring at the end of a full
// row, the on-screen test and its sound, two wheels sharing cells, the 3 s timer and the
// fall of what a turn leaves without hold, and a turn while a shot flies.
#include <gtest/gtest.h>

#include <vector>

#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubblesFooter.h"
#include "puzzle/loop/MatchBoard.h"
#include "support/ShotScope.h"
#include "support/SoundLog.h"
#include "ui/PooledList.h"

namespace {

using quillon::BlockPoint;
using quillon::BubblePuzzle;
using quillon::BubbleType;
using quillon::BubbleWidget;

class BubblePuzzleWheelTest : public testsupport::MatchBoardScope {
protected:
    // The clockwise ring of `at` that lies on the lattice.
    std::vector<BlockPoint> Ring(const BlockPoint& at) const {
        quillon::PooledList<BlockPoint> listed;
        quillon::BubblesFooter::GetClockwisePoints(at, *listed);
        std::vector<BlockPoint> ring;
        for (int i = 0; i < listed->Count(); ++i) {
            if (board->IsValidPoint((*listed)[i])) ring.push_back((*listed)[i]);
        }
        return ring;
    }
    // Where one step of `ring` carries a view at `p`.
    static BlockPoint Step(const std::vector<BlockPoint>& ring, const BlockPoint& p) {
        for (size_t i = 0; i < ring.size(); ++i) {
            if (ring[i] == p) return ring[(i + 1) % ring.size()];
        }
        return p;
    }
    // A fresh wheel timer, as the turn pump's start leaves it.
    void StartTimer() {
        puzzle->StopCoroutine(BubblePuzzle::kCoRotaryWheelPump);
        puzzle->mIsRotaryWheelPump = false;
        puzzle->mIsGameState = BubblePuzzle::GAME_STATE::PLAY;
        puzzle->StartCoroutine(BubblePuzzle::kCoRotaryWheelPump, puzzle->CoRotaryWheelPump());
    }
    void Anchor(int32_t x) { Put(BubbleType::Normal, 1, {x, 0}); }
};

TEST_F(BubblePuzzleWheelTest, ARingStepMovesContentsCoversAndGapsOneCellClockwise) {
    const BlockPoint centre{4, 5};
    BubbleWidget* wheel = Put(BubbleType::RotaryWheel, 0, centre);
    const std::vector<BlockPoint> ring = Ring(centre);
    ASSERT_EQ(ring.size(), 6u);
    // Cells 0, 1, 3 and 4 hold bubbles, 2 and 5 are gaps; the bubble of cell 3 wears a rope.
    std::vector<BubbleWidget*> before(6, nullptr);
    for (size_t i : {0u, 1u, 3u, 4u}) before[i] = Put(BubbleType::Normal, static_cast<int32_t>(i) + 1, ring[i]);
    BubbleWidget* rope = Put(BubbleType::Rope, 0, ring[3]);
    puzzle->CoRoundRotaryWheels(wheel);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(board->Get(ring[i]), before[(i + 5) % 6]) << "cell " << i;
        if (BubbleWidget* b = before[(i + 5) % 6]) {
            EXPECT_EQ(b->GetIsPoint(), ring[i]);
        }
    }
    EXPECT_EQ(board->GetCover(ring[4]), rope) << "the cover goes with its bubble";
    EXPECT_EQ(board->GetCover(ring[3]), nullptr);
    EXPECT_EQ(board->GetCover(centre), wheel) << "the wheel's cell does not move";
    Frames(30);
    const engine::Vector3 end = quillon::BubblesFooter::coordinate.PuzzleToWorld(ring[2], true);
    EXPECT_NEAR(before[1]->transform()->localPosition().x, end.x, 1.0f);
    EXPECT_NEAR(before[1]->transform()->localPosition().y, end.y, 1.0f);
    // Six steps bring every bubble home.
    for (int i = 0; i < 5; ++i) puzzle->CoRoundRotaryWheels(wheel);
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(board->Get(ring[i]), before[i]) << "cell " << i;
}

TEST_F(BubblePuzzleWheelTest, AWheelAtTheEndOfAFullRowCyclesOnlyItsCellsOnTheLattice) {
    int32_t row = 5;
    if (!quillon::BubblesFooter::coordinate.IsFullRow(row)) ++row;
    const BlockPoint centre{9, row};
    BubbleWidget* wheel = Put(BubbleType::RotaryWheel, 0, centre);
    const std::vector<BlockPoint> ring = Ring(centre);
    ASSERT_LT(ring.size(), 6u);
    std::vector<BubbleWidget*> before;
    for (const BlockPoint& p : ring) before.push_back(Put(BubbleType::Normal, 1, p));
    const int32_t count = board->GetRemainCount();
    puzzle->CoRoundRotaryWheels(wheel);
    for (size_t i = 0; i < ring.size(); ++i) {
        EXPECT_EQ(board->Get(ring[i]), before[(i + ring.size() - 1) % ring.size()]) << "nothing goes off the lattice";
    }
    EXPECT_EQ(board->GetRemainCount(), count);
}

TEST_F(BubblePuzzleWheelTest, OnlyAWheelWhoseSquareOverlapsTheAimableAreaTurnsAndSounds) {
    const BlockPoint centre{4, 5};
    BubbleWidget* wheel = Put(BubbleType::RotaryWheel, 0, centre);
    const BlockPoint first = Ring(centre)[0];
    BubbleWidget* carried = Put(BubbleType::Normal, 1, first);
    const engine::Vector3 at =
        board->TopSticker->transform()->InverseTransformPoint(wheel->transform()->position());
    const float side = 3 * quillon::Coordinate::SizeY();
    struct Case {
        float left;  // of the aimable area, from the square's right edge
        bool turns;
    };
    for (const Case& c : {Case{0, false}, Case{-0.5f, true}}) {
        testsupport::SoundLog sounds;
        puzzle->mTouchCtrl->mTouchBoard = {at.x + side + c.left, at.y, 100, 100};
        const BlockPoint was = carried->GetIsPoint();
        puzzle->SetRotaryWheelBubble();
        EXPECT_EQ(carried->GetIsPoint() != was, c.turns) << c.left;
        EXPECT_EQ(sounds.Count(704), c.turns ? 1 : 0) << c.left;
    }
}

TEST_F(BubblePuzzleWheelTest, TwoWheelsSharingCellsTurnOneAfterTheOtherInListOrder) {
    const BlockPoint a{3, 5};
    const BlockPoint b{5, 5};
    Put(BubbleType::RotaryWheel, 0, a);
    Put(BubbleType::RotaryWheel, 0, b);
    const BlockPoint shared{4, 5};
    BubbleWidget* marked = Put(BubbleType::Normal, 2, shared);
    const BlockPoint inOrder = Step(Ring(b), Step(Ring(a), shared));
    ASSERT_NE(inOrder, Step(Ring(a), Step(Ring(b), shared))) << "the order shows";
    puzzle->mTouchCtrl->mTouchBoard = {-10000, -10000, 20000, 20000};
    puzzle->SetRotaryWheelBubble();
    EXPECT_EQ(marked->GetIsPoint(), inOrder);
    EXPECT_EQ(board->Get(inOrder), marked);
}

TEST_F(BubblePuzzleWheelTest, TheTimerTurnsEveryThreeSecondsOfPlayAndWhatFallsScoresItsDropPoints) {
    testsupport::SoundLog sounds;
    const BlockPoint centre{4, 5};
    Put(BubbleType::RotaryWheel, 0, centre);
    // A floating bubble in the ring falls at the first turn.
    BubbleWidget* loose = Put(BubbleType::Normal, 1, Ring(centre)[0]);
    const int32_t points = loose->mDropScore;
    Anchor(0);
    puzzle->mTouchCtrl->mTouchBoard = {-10000, -10000, 20000, 20000};
    StartTimer();
    Frames(178);
    EXPECT_EQ(sounds.Count(704), 0);
    Frames(4);
    EXPECT_EQ(sounds.Count(704), 1) << "3 s after the start";
    EXPECT_EQ(puzzle->mComboScore.dropCount, 1);
    EXPECT_TRUE(FramesUntil([&] { return puzzle->mDropCoroutines.empty(); }, 300));
    EXPECT_EQ(puzzle->mComboScore.score, points);
    EXPECT_GT(points, 0);
    // Paused: the timer waits on without turning; back in play it turns again.
    puzzle->mIsGameState = BubblePuzzle::GAME_STATE::PAUSE;
    Frames(200);
    EXPECT_EQ(sounds.Count(704), 1);
    puzzle->mIsGameState = BubblePuzzle::GAME_STATE::PLAY;
    Frames(200);
    EXPECT_EQ(sounds.Count(704), 2);
    // A second timer never runs beside the first.
    puzzle->StartCoroutine(puzzle->CoRotaryWheelPump());
    Frames(180);
    EXPECT_EQ(sounds.Count(704), 3);
    puzzle->mIsGameState = BubblePuzzle::GAME_STATE::OVER;
    Frames(200);
    EXPECT_FALSE(puzzle->mIsRotaryWheelPump);
}

// ---- With a level in play and the shooter loaded

class WheelDuringFlightTest : public testsupport::ShotScope {};

TEST_F(WheelDuringFlightTest, ATurnDuringTheFlightTakesTheLandingCellAndTheShotFalls) {
    Start(SparseLevel(10));
    const BlockPoint centre{4, 1};
    Cell(BubbleType::RotaryWheel, 0, centre.x, centre.y);
    quillon::PooledList<BlockPoint> ring;
    quillon::BubblesFooter::GetClockwisePoints(centre, *ring);
    ASSERT_EQ(ring->Count(), 6);
    // Every ring cell but the lower right holds a bubble; the top row holds them all.
    const BlockPoint landing = (*ring)[3];
    for (int i = 0; i < 6; ++i) {
        if (i == 3) continue;
        ASSERT_NE(Cell(BubbleType::Normal, 1, (*ring)[i].x, (*ring)[i].y), nullptr);
    }
    BubbleWidget* comer = board->Get((*ring)[2]);
    puzzle->mTouchCtrl->mTouchBoard = {-10000, -10000, 20000, 20000};
    // A fresh timer: its first turn comes 180 frames from now.
    puzzle->StopCoroutine(BubblePuzzle::kCoRotaryWheelPump);
    puzzle->mIsRotaryWheelPump = false;
    puzzle->StartCoroutine(BubblePuzzle::kCoRotaryWheelPump, puzzle->CoRotaryWheelPump());
    Frames(150);
    // A flight of 91 points, one second, straight up from the muzzle to the free cell.
    puzzle->mLeadMovePath.clear();
    for (int i = 0; i < 91; ++i) {
        puzzle->mLeadMovePath.push_back(topSticker->transform()->TransformPoint(Muzzle() + engine::Vector3{0, 5.0f * i, 0}));
    }
    puzzle->mBounceSound.clear();
    puzzle->reflectCount = 0;
    puzzle->mParkingState.mParkingPoint = landing;
    testsupport::SoundLog sounds;
    BubbleWidget* shot = puzzle->mShooter.get();
    puzzle->Shoot();
    Frames(35);
    EXPECT_EQ(sounds.Count(704), 1) << "the wheel turned";
    EXPECT_EQ(puzzle->mShooterState, ShooterState::None) << "while the shot flies";
    EXPECT_EQ(board->Get(landing), comer);
    ASSERT_TRUE(FramesUntil([&] { return puzzle->mShooterState == ShooterState::Park; }, 60));
    EXPECT_EQ(board->Get(landing), comer) << "the shot does not take a held cell";
    EXPECT_EQ(puzzle->moveShooter.get(), nullptr);
    EXPECT_EQ(puzzle->mComboScore.dropCount, 1);
    EXPECT_TRUE(FramesUntil([&] { return !shot->gameObject()->activeSelf(); }, 240)) << "it falls";
}

}  // namespace
