// The match areas on boards built in code: the flood's wave delays, the rows, rings and
// recolours of the special kinds, the marks they leave and the cells they skip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Random.h"
#include "engine/Transform.h"
#include "puzzle/board/BubbleState.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/BubblesFooter.h"
#include "puzzle/loop/MatchBoard.h"
#include "ui/PooledList.h"

namespace {

using quillon::BlockPoint;
using quillon::BubblePuzzle;
using quillon::BubblesFooter;
using quillon::BubbleState;
using quillon::BubbleType;
using quillon::BubbleWidget;
using Waves = BubblePuzzle::MatchWaves;

// Checks which cells GetMatchArea and GetRocketArea take on small boards, along with the delay
// each bubble gets in effectTime and the state it is left in. A test places bubbles with Put or
// Fill, often turns one into a special kind by writing the type in its record, then calls Area and
// compares the returned waves with the board. The area calls write to the widgets themselves, so
// marks from one call are still there at the next. A test that needs settled bubbles again has to
// set them back to Stay.
class BubblePuzzleAreaTest : public testsupport::MatchBoardScope {
protected:
    // The pooled list is working space that lives only for the call, while the waves outlast it
    // and hold plain pointers to the widgets on the board. The special kinds are asked with the
    // default colour of -1, the floods with the colour of the shot.
    Waves Area(BubbleWidget* bubble, int32_t color = -1, float offset = 0) {
        quillon::PooledList<BubbleWidget*> queue;
        return puzzle->GetMatchArea(bubble, color, offset, true, *queue);
    }
    // Keeps the order of the waves and drops nothing, so a bubble listed twice gives its cell
    // twice. The rainbow test relies on this to find duplicates.
    static std::vector<BlockPoint> CellsOf(const Waves& waves) {
        std::vector<BlockPoint> cells;
        for (const auto& wave : waves) {
            for (const BubbleWidget* b : wave) cells.push_back({b->mBubbleInfo->x, b->mBubbleInfo->y});
        }
        return cells;
    }
    // Rows 0 to `rows` − 1 full of colour `c`.
    void Fill(int32_t rows, int32_t c) {
        for (int32_t y = 0; y < rows; ++y) {
            // Rows differ in width, 9 or 10 cells in the tests below, so the limit is asked for
            // each row.
            for (int32_t x = 0; x < BubblesFooter::GetWidthSameLine({0, y}); ++x) Put(BubbleType::Normal, c, {x, y});
        }
    }
};

TEST_F(BubblePuzzleAreaTest, FloodDelaysRestartPerParentWithinAWave) {
    const BlockPoint at{4, 4};
    BubbleWidget* shot = Put(BubbleType::Normal, 1, at);
    // The flood visits neighbours in the order of this index, so 0, 1 and 4 fix the places of
    // first, second and third in the first wave.
    const BlockPoint left = Around(at, 0), right = Around(at, 1), upperLeft = Around(at, 4);
    BubbleWidget* first = Put(BubbleType::Normal, 1, left);
    BubbleWidget* second = Put(BubbleType::Normal, 1, right);
    BubbleWidget* third = Put(BubbleType::Normal, 1, upperLeft);
    BubbleWidget* farLeft = Put(BubbleType::Normal, 1, Around(left, 0));
    BubbleWidget* below = Put(BubbleType::Normal, 1, Around(left, 2));
    Put(BubbleType::Normal, 2, Around(at, 3));  // another colour stops the flood
    const Waves waves = Area(shot, 1);
    ASSERT_EQ(waves.size(), 2u);
    EXPECT_EQ(waves[0], (BubblePuzzle::MatchWave{shot, first, second, third}));
    EXPECT_EQ(waves[1], (BubblePuzzle::MatchWave{farLeft, below}));
    // Within the first wave each bubble waits 0.1 s longer than the one before. The second wave
    // counts from its own parent: farLeft gets first's 0.1 + 0.12 = 0.22, and below, with the same
    // parent, another 0.1. Counting on from third's 0.3 instead would make both later.
    const std::vector<std::pair<BubbleWidget*, float>> delays{
        {shot, 0}, {first, 0.1f}, {second, 0.2f}, {third, 0.3f}, {farLeft, 0.22f}, {below, 0.32f}};
    for (const auto& [bubble, delay] : delays) EXPECT_NEAR(bubble->effectTime, delay, 1e-5f);
}

TEST_F(BubblePuzzleAreaTest, FloodSkipsLeavesAndTakesCopiesWithoutPassingOn) {
    const BlockPoint at{4, 4};
    BubbleWidget* shot = Put(BubbleType::Normal, 1, at);
    BubbleWidget* leafed = Put(BubbleType::Normal, 1, Around(at, 0));
    // The leaves cover the cell without replacing its bubble, so a bubble of the right colour is
    // still there and only the cover can keep it out of the flood.
    Put(BubbleType::Leaves, 0, Around(at, 0));
    BubbleWidget* copy = Put(BubbleType::Copy, 0, Around(at, 1));
    Put(BubbleType::Normal, 1, Around(Around(at, 1), 1));  // reachable only through the copy
    const Waves waves = Area(shot, 1);
    const std::vector<BlockPoint> cells = CellsOf(waves);
    EXPECT_EQ(cells, (std::vector<BlockPoint>{at, Around(at, 1)}));
    // It was placed with colour 0, so the 1 can only have come from the flood.
    EXPECT_EQ(copy->mBubbleInfo->c, 1);
    EXPECT_NE(leafed->mBubbleState, BubbleState::Match);
}

TEST_F(BubblePuzzleAreaTest, LightningTakesItsRowAndBombOnlyExistingCells) {
    Fill(4, 0);
    // The row width alternates with the row's parity, so one of rows 1 and 2 has 9 cells. Both
    // have filled rows above and below them, which the lightning must leave out.
    const int32_t shortRow = BubblesFooter::GetWidthSameLine({0, 1}) == 9 ? 1 : 2;
    BubbleWidget* lightning = board->Get(3, shortRow);
    lightning->mBubbleInfo->t = BubbleType::Lightning;
    const Waves row = Area(lightning, -1, 0.5f);
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0].size(), 9u);
    EXPECT_EQ(lightning->mBubbleState, BubbleState::Lightning);
    for (const BubbleWidget* b : row[0]) {
        EXPECT_EQ(b->mBubbleInfo->y, shortRow);
        EXPECT_FLOAT_EQ(b->effectTime, 0.5f);
        if (b != lightning) {
            EXPECT_EQ(b->mBubbleState, BubbleState::LightningMatch);
        }
    }

    BubbleWidget* bomb = board->Get(0, 0);
    bomb->mBubbleInfo->t = BubbleType::Bomb;
    quillon::PooledList<BlockPoint> ring;
    BubblesFooter::GetNeighbor2Points(*ring, {0, 0}, 2);
    size_t existing = 0;
    // The ring may name points off the board, where Get gives null, and the centre is left out
    // because the bomb is added as the + 1 below. States are not looked at, so a ring cell still
    // marked LightningMatch by the first half counts as well.
    for (int i = 0; i < ring->Count(); ++i) existing += board->Get((*ring)[i]) && (*ring)[i] != BlockPoint{0, 0};
    const Waves rings = Area(bomb);
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_EQ(rings[0].size(), existing + 1);
    EXPECT_EQ(rings[0][0], bomb);
    EXPECT_EQ(bomb->mBubbleState, BubbleState::Bomb);
}

TEST_F(BubblePuzzleAreaTest, BottleRecoloursItsRowOutwardOnlyForAPlainHit) {
    Fill(3, 2);
    // A row of 10 cells is needed, since the checks below reach column 9.
    const int32_t row = BubblesFooter::GetWidthSameLine({0, 0}) == 10 ? 0 : 1;
    BubbleWidget* bottle = board->Get(4, row);
    bottle->mBubbleInfo->t = BubbleType::ColorBottle;
    BubbleWidget* shot = Put(BubbleType::Normal, 5, {4, 5});
    // One of the ten cells is now in flight, which leaves the 9 that the wave must hold.
    board->Get(7, row)->mBubbleState = BubbleState::Fly;
    bottle->mHitBubble = shot;
    const Waves waves = Area(bottle, -1, 0.1f);
    ASSERT_EQ(waves.size(), 1u);
    EXPECT_EQ(waves[0].size(), 9u) << "the flying bubble is left";
    EXPECT_EQ(bottle->matchedColor, 5);
    // The delay grows by 0.05 s for each column away from the bottle at column 4, on top of the
    // 0.1 offset: column 0 is 4 away, 0.1 + 0.2 = 0.3, and column 9 is 5 away, 0.1 + 0.25 = 0.35.
    EXPECT_NEAR(board->Get(0, row)->effectTime, 0.3f, 1e-5f);
    EXPECT_NEAR(board->Get(9, row)->effectTime, 0.35f, 1e-5f);
    EXPECT_EQ(board->Get(9, row)->mBubbleState, BubbleState::ColorBottleMatch);

    BubbleWidget* bomb = Put(BubbleType::Bomb, 0, {4, 6});
    BubbleWidget* other = board->Get(5, 2);
    other->mBubbleInfo->t = BubbleType::ColorBottle;
    // Here the bottle was hit by a bomb, not by a plain bubble, so it has no colour to hand on and
    // its wave holds nothing but itself.
    other->mHitBubble = bomb;
    EXPECT_EQ(Area(other)[0], (BubblePuzzle::MatchWave{other}));
}

TEST_F(BubblePuzzleAreaTest, MineAndWaterBombSkipWhatIsNotSettled) {
    Fill(3, 1);
    BubbleWidget* mine = board->Get(4, 1);
    mine->mBubbleInfo->t = BubbleType::ColorMine;
    board->Get(0, 0)->mBubbleState = BubbleState::Drop;
    Put(BubbleType::Leaves, 0, {1, 0});
    board->Get(2, 0)->mBubbleInfo->c = 3;
    // A two-colour bubble stores its first colour in the units and its second, plus one, in the
    // tens. So 32 is 2 and 3 − 1 = 2, and 21 is 1 and 2 − 1 = 1.
    board->Get(3, 0)->mBubbleInfo->c = 32;  // second colour 2, first 2: not the mine's
    board->Get(5, 0)->mBubbleInfo->c = 21;  // first colour 1
    const Waves mined = Area(mine);
    const std::vector<BlockPoint> cells = CellsOf(mined);
    for (const BlockPoint skipped : {BlockPoint{0, 0}, {1, 0}, {2, 0}, {3, 0}}) {
        EXPECT_EQ(std::count(cells.begin(), cells.end(), skipped), 0) << skipped.x;
    }
    EXPECT_EQ(std::count(cells.begin(), cells.end(), BlockPoint{5, 0}), 1);
    EXPECT_EQ(board->Get(5, 0)->mBubbleState, BubbleState::ColorMineMatch);

    // The mine left its marks on these bubbles. Without this reset the count of settled neighbours
    // below would miss them.
    for (BubbleWidget* b : mined[0]) b->mBubbleState = BubbleState::Stay;
    BubbleWidget* water = board->Get(6, 2);
    water->mBubbleInfo->t = BubbleType::WaterBomb;
    board->Get(Around({6, 2}, 0))->mBubbleState = BubbleState::Fly;
    quillon::PooledList<BlockPoint> around;
    BubblesFooter::GetNeighbor2Points(*around, {6, 2}, 1);
    size_t settled = 0;
    for (int i = 0; i < around->Count(); ++i) {
        const BubbleWidget* b = board->Get((*around)[i]);
        settled += b && b->mBubbleState == BubbleState::Stay;
    }
    const Waves ring = Area(water, -1, 0.12f);
    // The + 1 is the water bomb itself.
    EXPECT_EQ(ring[0].size(), settled + 1);
    for (const BubbleWidget* b : ring[0]) EXPECT_FLOAT_EQ(b->effectTime, 0.12f);
}

TEST_F(BubblePuzzleAreaTest, RainbowMarksTwoColourBubblesByHowManyColoursReachThem) {
    const BlockPoint at{4, 4};
    BubbleWidget* rainbow = Put(BubbleType::Rainbow, 0, at);
    // The rainbow floods once for each colour beside it, here 1, 2 and 4. This bubble holds 1 and
    // 2 and is reached by both floods, so it is used up.
    BubbleWidget* both = Put(BubbleType::Normal, 31, Around(at, 0));  // colours 1 and 2, a neighbour
    Put(BubbleType::Normal, 4, Around(at, 1));
    BubbleWidget* one = Put(BubbleType::Normal, 51, Around(Around(at, 1), 1));  // colours 1 and 4
    BubbleWidget* copy = Put(BubbleType::Copy, 0, Around(at, 2));
    const Waves waves = Area(rainbow);
    EXPECT_EQ(rainbow->mBubbleState, BubbleState::Rainbow);
    EXPECT_EQ(copy->mBubbleState, BubbleState::RainbowMatch);
    EXPECT_EQ(both->mBubbleState, BubbleState::Match);
    EXPECT_EQ(both->matchedColor, 1);
    // Only the flood of 4 arrives here, through the plain 4 next to the rainbow. No bubble of
    // colour 1 touches it, so its other colour survives: it stays settled and matchedColor names
    // the colour it loses.
    EXPECT_EQ(one->mBubbleState, BubbleState::Stay);
    EXPECT_EQ(one->matchedColor, 4);
    const std::vector<BlockPoint> cells = CellsOf(waves);
    EXPECT_EQ(std::count(cells.begin(), cells.end(), Around(at, 0)), 1) << "listed once within its floods";
}

TEST_F(BubblePuzzleAreaTest, PaperPlaneNeverTargetsTheTwoTopVisibleRows) {
    Fill(static_cast<int32_t>(board->GetGridAreaY()) + 4, 0);
    // The fill's last row is GetGridAreaY() + 3, so top is 3 and the first row the plane may pick
    // is 5.
    const int32_t top = std::max(board->GetHighY() - board->GetGridAreaY(), 0);
    BubbleWidget* plane = board->Get(4, board->GetHighY());
    plane->mBubbleInfo->t = BubbleType::PaperPlane;
    for (int32_t seed = 1; seed <= 40; ++seed) {
        engine::Random::InitState(seed);
        const Waves waves = Area(plane);
        ASSERT_EQ(waves[0].size(), 2u);
        BubbleWidget* target = waves[0][1];
        EXPECT_GE(target->mBubbleInfo->y, top + 2);
        EXPECT_EQ(target->mBubbleState, BubbleState::PaperPlaneMatch);
        EXPECT_EQ(target->mHitBubble.get(), plane);
        // The mark would take this bubble out of the settled ones, and the next seed has to draw
        // from the same full board.
        target->mBubbleState = BubbleState::Stay;
    }
    engine::Random::InitState(9);
    BubbleWidget* first = Area(plane)[0][1];
    // Replaying the seed gives the same target only if the candidates are the same too, so the
    // first target is settled again before the second draw.
    first->mBubbleState = BubbleState::Stay;
    engine::Random::InitState(9);
    EXPECT_EQ(Area(plane)[0][1], first) << "the draw replays";
}

TEST_F(BubblePuzzleAreaTest, RocketTakesTheCellsAlongTheAimWithinItsReach) {
    Fill(8, 1);
    const float reach = BubblesFooter::zoom * BubblesFooter::PixelSizeF * 0.58f;
    engine::Transform* frame = board->drawBoard->transform();
    // The aim starts at the shooter, which is brought into the board's frame because the bubbles'
    // local positions are measured there.
    engine::Vector3 a = frame->InverseTransformPoint(puzzle->kCurrentPosition->transform()->position());
    a.z = 0;
    for (const float degrees : {90.0f, 60.0f, 120.0f}) {
        const float r = degrees * 3.14159265f / 180;
        puzzle->mShooterDirection = engine::Vector3{std::cos(r), std::sin(r), 0};
        quillon::PooledList<BlockPoint> cells;
        puzzle->GetRocketArea(*cells);
        EXPECT_GE(cells->Count(), 8) << degrees << ": at least one cell a row";
        // Distance of every bubble's centre to the aim line, in the board's frame.
        for (int32_t y = 0; y < 8; ++y) {
            for (int32_t x = 0; x < BubblesFooter::GetWidthSameLine({0, y}); ++x) {
                const engine::Vector3 c = board->Get(x, y)->transform()->localPosition();
                // The direction has length 1, so this cross product is the distance from the line
                // itself. At 90 degrees the cosine is 0 and it comes down to |c.x − a.x|.
                const float d = std::abs((c.x - a.x) * std::sin(r) - (c.y - a.y) * std::cos(r));
                if (std::abs(d - reach) < 0.5f) continue;  // too near the edge to tell
                EXPECT_EQ(cells->Contains({x, y}), d < reach) << degrees << " at " << x << "," << y;
            }
        }
    }
}

}  // namespace
