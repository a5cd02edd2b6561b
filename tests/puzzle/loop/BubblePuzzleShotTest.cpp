// The shot's flight along a laid path: its pace at two frame rates, its sounds, the
// rocket, pass-through pops, the landing on free, cloud, ghost and filled cells, and
// the shot lost after 21 walls.
#include <gtest/gtest.h>

#include <vector>

#include "puzzle/board/BubbleState.h"
#include "puzzle/board/BubblesFooter.h"
#include "support/ListPools.h"
#include "support/ShotScope.h"
#include "support/SoundLog.h"

namespace {

using engine::Vector3;
using quillon::BlockPoint;
using quillon::BubblePuzzle;
using quillon::BubbleType;
using quillon::BubbleWidget;

// These tests skip the aiming: LayPath writes the flight path, the bounce list and the landing
// cell straight into the puzzle, and Fire launches along them. The order is Start, LayPath, any
// change to the shot or the counters, Fire, then FramesToLanding. Changes made before LayPath may
// be lost, since it clears the bounce list and sets reflectCount to 0.
class BubblePuzzleShotTest : public testsupport::ShotScope {
protected:
    // A level whose only bubble sits at the top left, out of the way.
    static LevelPtr CornerLevel(int32_t moves) {
        auto level = ColorLevel(moves, 0);
        AddBubble(*level, BubbleType::Normal, 0, 0, 12);
        return level;
    }
    // PuzzleToWorld gives a position in the board's own space here, so the board's transform must
    // still be applied before it can be compared with world positions.
    Vector3 CellWorld(const BlockPoint& p) const {
        return board->transform()->TransformPoint(quillon::BubblesFooter::coordinate.PuzzleToWorld(p, true));
    }
    // A path of `count` points straight up column 4 from row `fromRow`'s centre, 5 units
    // apart, landing in `landing`.
    void LayPath(int count, int32_t fromRow, const BlockPoint& landing) {
        // Several tests fire in a loop on one fixture, so points left from an earlier flight would
        // come before the new ones.
        puzzle->mLeadMovePath.clear();
        const Vector3 start = TopOf(CellWorld({4, fromRow}));
        for (int i = 0; i < count; ++i) {
            // The points are built in the sticker's local space and stored in world space. With
            // count 91 the last point lies 5 * 90 = 450 local units above the first.
            puzzle->mLeadMovePath.push_back(topSticker->transform()->TransformPoint(start + Vector3{0, 5.0f * i, 0}));
        }
        puzzle->mBounceSound.clear();
        puzzle->reflectCount = 0;
        puzzle->mParkingState.mParkingPoint = landing;
        puzzle->mShooterDirection = {0, 1, 0};
    }
    // The widget is read before Shoot, so the test still holds the fired shot whatever mShooter
    // points to afterwards.
    BubbleWidget* Fire() {
        BubbleWidget* shot = puzzle->mShooter.get();
        puzzle->Shoot();
        return shot;
    }
    // Frames until the shot has landed (the shooter state is Park before the landing step).
    int FramesToLanding(float fps, int limit = 200) {
        // A shot that has already parked gives 0, and one that never parks gives `limit`. Callers
        // that drop the result therefore need a later check of their own to notice a flight that
        // never ended.
        int frames = 0;
        while (puzzle->mShooterState != ShooterState::Park && frames < limit) {
            Frames(1, 1 / fps);
            ++frames;
        }
        return frames;
    }
};

TEST_F(BubblePuzzleShotTest, ANinetyOnePointFlightLandsWhenItsSecondIsUp) {
    // Steps of 1/32 and 1/64 second are exact in binary floating point, so the summed time reaches
    // 0.5 and 1 without rounding and the frame counts can be compared exactly.
    for (const float fps : {32.0f, 64.0f}) {
        Start(CornerLevel(10), fps);
        LayPath(91, 14, {4, 6});
        BubbleWidget* shot = Fire();
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(puzzle->mShooterState, ShooterState::None);
        EXPECT_EQ(shot->transform()->position(), puzzle->mLeadMovePath[1]) << "points 0 and 1 in the launch frame";
        // Half a second in: the points up to (k − 1)/90 ≤ 0.5.
        Frames(static_cast<int>(fps / 2), 1 / fps);
        // Half a second reaches k = 46, since (46 - 1)/90 is exactly 0.5, while point 47 is due
        // only at 46/90.
        EXPECT_EQ(shot->transform()->position(), puzzle->mLeadMovePath[46]) << fps;
        EXPECT_EQ(puzzle->mShooterState, ShooterState::None);
        // The last point, 90, is due at 89/90 = 0.989 s. Frame 31 of 32 ends at 0.969 s and frame
        // 63 of 64 at 0.984 s, so at both rates the shot lands only in the frame that completes
        // the second.
        const int rest = FramesToLanding(fps);
        EXPECT_EQ(static_cast<int>(fps / 2) + rest, static_cast<int>(fps)) << "lands at 1 s, " << fps;
        EXPECT_EQ(board->Get(4, 6), shot);
        EXPECT_EQ(puzzle->moveShooter.get(), shot);
        // Park is set with the shot on the board but the move not yet counted; the following frame
        // takes it, from 10 to 9.
        Frames(1, 1 / fps);
        EXPECT_EQ(puzzle->remainCount, 9) << "the landing step took the shot";
    }
}

TEST_F(BubblePuzzleShotTest, LaunchesAndWallsSound) {
    struct Case {
        int32_t t;
        int32_t launch;
    };
    for (const Case& k : {Case{BubbleType::Normal, 643}, Case{BubbleType::Bomb, 642}, Case{BubbleType::Rainbow, 644}}) {
        Start(CornerLevel(10));
        LayPath(30, 14, {4, 10});
        // Set after LayPath, which empties this list. Both numbers lie inside the 30 points of the
        // path, so each entry gives one wall sound, 627, after the launch sound.
        puzzle->mBounceSound = {3, 17};
        // The kind is changed on the loaded shot's own record, so the same level serves all three
        // launch sounds.
        puzzle->mShooter->mBubbleInfo->t = k.t;
        testsupport::SoundLog sounds;
        Fire();
        FramesToLanding(60);
        EXPECT_EQ(sounds.ids(), (std::vector<int32_t>{k.launch, 627, 627})) << k.t;
    }
}

TEST_F(BubblePuzzleShotTest, ARocketLaunchesItsFireAndLandsAtOnce) {
    Start(CornerLevel(10));
    LayPath(30, 14, {4, 10});
    BubbleWidget* rocket = puzzle->mShooter.get();
    rocket->mBubbleInfo->t = BubbleType::Rocket;
    const Vector3 at = rocket->transform()->position();
    // Only the growth of the spawn count is compared, so fires spawned by earlier tests do not
    // matter.
    const auto fires = Counts("addons/briskos/PS_FireRocket").spawns;
    testsupport::SoundLog sounds;
    Fire();
    // No frame has run since Fire: the rocket reaches Park inside Shoot itself, without moving
    // along the path that was laid.
    EXPECT_EQ(puzzle->mShooterState, ShooterState::Park);
    EXPECT_EQ(sounds.ids(), std::vector<int32_t>{645});
    EXPECT_EQ(rocket->mBubbleInfo->x, -1);
    EXPECT_EQ(rocket->mBubbleInfo->y, -1);
    EXPECT_EQ(rocket->transform()->position(), at);
    EXPECT_EQ(Counts("addons/briskos/PS_FireRocket").spawns, fires + 1);
    // The laid landing cell was free, yet the rocket does not take it; its record holds -1, -1 in
    // place of a cell.
    EXPECT_EQ(board->Get(4, 10), nullptr);
}

TEST_F(BubblePuzzleShotTest, PassThroughCoinsPopUntilASolidBubbleIsMet) {
    Start(CornerLevel(10));
    // The path climbs from row 14 towards row 1, so the shot meets row 11 first, then the solid
    // bubble in row 8, then row 5.
    BubbleWidget* early = Cell(BubbleType::GoldCoin, 0, 4, 11);
    BubbleWidget* solid = Cell(BubbleType::Normal, 1, 4, 8);
    BubbleWidget* late = Cell(BubbleType::GoldCoin, 0, 4, 5);
    ASSERT_NE(early, nullptr);
    ASSERT_NE(solid, nullptr);
    ASSERT_NE(late, nullptr);
    // The two coins get different scores, so a gain of exactly 50 shows that the early one paid
    // and the late one did not.
    early->mMatchScore = 50;
    late->mMatchScore = 70;
    // Keeping the record lets the last check tell a reused view from one that was never released:
    // a view taken out again is active but carries another record.
    const auto coinRecord = early->mBubbleInfo;
    LayPath(90, 14, {4, 1});
    const int32_t score = puzzle->mComboScore.score;
    Fire();
    FramesToLanding(60);
    EXPECT_EQ(board->Get(4, 11), nullptr) << "taken off the lattice";
    EXPECT_EQ(quillon::PlaceholderLog::Count(early, "CoAnimationOvergo"), 1);
    EXPECT_EQ(board->Get(4, 5), late) << "past the solid bubble nothing pops";
    EXPECT_EQ(quillon::PlaceholderLog::Count(late, "CoAnimationOvergo"), 0);
    EXPECT_EQ(board->Get(4, 8), solid);
    // The coin leaves the lattice during the flight, but its points are checked only after these
    // frames, which give its pop time to finish.
    Frames(20);
    EXPECT_EQ(puzzle->mComboScore.score, score + 50) << "the coin's points";
    // Back in the pool; the shooter queue may have taken it out again since.
    EXPECT_TRUE(!early->gameObject()->activeSelf() || early->mBubbleInfo != coinRecord) << "back in the pool";
}

TEST_F(BubblePuzzleShotTest, TheLandingCellDecidesWhatHappensToTheShot) {
    enum class Fate { Takes, Pops, Remembered, Dropped };
    struct Case {
        int32_t t;  // what the landing cell holds; -1 nothing
        Fate fate;
    };
    const Case cases[] = {{-1, Fate::Takes},
                          {BubbleType::Cloud, Fate::Pops},
                          {BubbleType::GhostDisable, Fate::Remembered},
                          {BubbleType::Normal, Fate::Dropped}};
    for (const Case& k : cases) {
        Start(CornerLevel(10));
        quillon::PlaceholderLog::Clear();  // pooled views come back with another's id
        const BlockPoint landing{4, 10};
        BubbleWidget* held = k.t >= 0 ? Cell(k.t, 1, landing.x, landing.y) : nullptr;
        // A score other than zero makes the cloud case meaningful: without it, an unchanged total
        // would prove nothing.
        if (held) held->mMatchScore = 40;
        LayPath(20, 14, landing);
        const int32_t score = puzzle->mComboScore.score;
        // Counted before the shot is fired and again after it lands, so each of the four outcomes
        // has to hand back the list the flight borrowed.
        const testsupport::BoardListPools pools = testsupport::BoardListPools::Idle();
        BubbleWidget* shot = Fire();
        FramesToLanding(60);
        EXPECT_EQ(testsupport::BoardListPools::Idle().views, pools.views) << "the flight's list came back";
        EXPECT_EQ(puzzle->mShooterState, ShooterState::Park);
        switch (k.fate) {
            case Fate::Takes:
                EXPECT_EQ(board->Get(landing), shot);
                break;
            case Fate::Pops:
                // The shot takes over the cloud's cell at once, while the cloud is still playing
                // its pop.
                EXPECT_EQ(board->Get(landing), shot);
                EXPECT_EQ(quillon::PlaceholderLog::Count(held, "CoAnimationOvergo"), 1);
                Frames(20);
                EXPECT_EQ(puzzle->mComboScore.score, score) << "a cloud's pop reports no points";
                EXPECT_FALSE(held->gameObject()->activeSelf());
                break;
            case Fate::Remembered:
                EXPECT_EQ(board->Get(landing), shot);
                EXPECT_EQ(quillon::PlaceholderLog::Count(held, "CoAnimationOvergo"), 0);
                // The ghost gives up its cell to the shot without popping, and the board keeps
                // hold of it through mRemainGhostBubble.
                EXPECT_EQ(board->mRemainGhostBubble.get(), held);
                break;
            case Fate::Dropped:
                EXPECT_EQ(board->Get(landing), held);
                EXPECT_EQ(puzzle->mComboScore.dropCount, 1);
                // A shot that finds the cell filled is not kept as moveShooter. It counts as one
                // drop and falls, while the bubble already there stays.
                EXPECT_EQ(puzzle->moveShooter.get(), nullptr);
                EXPECT_TRUE(FramesUntil([&] { return !shot->gameObject()->activeSelf(); }, 240)) << "it falls";
                break;
        }
    }
}

TEST_F(BubblePuzzleShotTest, AShotPastItsTwentyFirstWallIsLostButTakesAMove) {
    Start(CornerLevel(10));
    LayPath(20, 14, {4, 10});
    // Must follow LayPath, which resets the count to 0.
    puzzle->reflectCount = 21;
    BubbleWidget* shot = Fire();
    FramesToLanding(60);
    EXPECT_EQ(puzzle->mShooterState, ShooterState::Park);
    EXPECT_EQ(puzzle->moveShooter.get(), nullptr);
    EXPECT_FALSE(shot->gameObject()->activeSelf());
    // The landing cell was free, so it is the wall count and not a held cell that costs the shot
    // its place.
    EXPECT_EQ(board->Get(4, 10), nullptr);
    // As with a normal landing, the move is taken in the frame after Park, here with no shot left
    // to match.
    Frames(1);
    EXPECT_EQ(puzzle->remainCount, 9);
}

}  // namespace
