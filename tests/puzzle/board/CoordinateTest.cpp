/*
 * Checks the conversion between lattice cells and board positions, its rounding and saturation on
 * the way back, and the test for a cell lying on its row. Ten columns are centred on x = 0, full
 * and short rows alternate, and mIsEven chooses which parity is full. The reverse flag makes rows
 * grow downwards. The pitches come from static members of BubblesFooter that the tests share, so
 * the fixture resets them before and after each test.
 */
#include <gtest/gtest.h>

#include <climits>

#include "puzzle/board/BubblesFooter.h"
#include "puzzle/board/Coordinate.h"

namespace {

using engine::Vector3;
using quillon::BlockPoint;
using quillon::BubblesFooter;
using quillon::Coordinate;

// The row pitch for a column pitch of 60: 60 × 0.866 = 51.96.
constexpr float kSizeY = 51.96f;

class CoordinateTest : public testing::Test {
protected:
    void SetUp() override { BubblesFooter::Reset(); }
    void TearDown() override { BubblesFooter::Reset(); }

    Coordinate lattice;  // 10 × 100, even rows full
};

void ExpectNear(const Vector3& actual, const Vector3& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
    EXPECT_EQ(actual.z, 0) << what;
}

TEST_F(CoordinateTest, PitchesFollowTheCellPitchAndZoom) {
    EXPECT_FLOAT_EQ(Coordinate::SizeX(), 60);
    EXPECT_FLOAT_EQ(Coordinate::SizeY(), kSizeY);
    BubblesFooter::PixelF = 68;
    BubblesFooter::zoom = 2;
    EXPECT_FLOAT_EQ(BubblesFooter::coordinate.SizeX(), 136);
    EXPECT_FLOAT_EQ(BubblesFooter::coordinate.SizeY(), 136 * 0.866f);
}

TEST_F(CoordinateTest, CellCentresSitHalfACellRightOnShortRows) {
    struct Case {
        float x, y;
        bool isEven, isReverse;
        Vector3 expected;
    };
    // A full row starts at -270 and a short one at -240, so column 8 of a short row is at -240 + 8
    // × 60 = 240.
    const Case cases[] = {
        {0, 0, false, true, {-270, 0, 0}},
        {0, 1, false, true, {-240, -kSizeY, 0}},
        {9, 0, false, true, {270, 0, 0}},
        {8, 1, false, true, {240, -kSizeY, 0}},
        {0, 1, false, false, {-240, kSizeY, 0}},
        {0, 0, true, true, {-240, 0, 0}},
        {0, 1, true, true, {-270, -kSizeY, 0}},
        {0, 0.5f, false, true, {-240, -kSizeY / 2, 0}},  // a fractional row counts as odd
        {0, 0.5f, true, true, {-270, -kSizeY / 2, 0}},
        {2.5f, -2, false, true, {-120, 2 * kSizeY, 0}},
    };
    for (const Case& c : cases) {
        lattice.mIsEven = c.isEven;
        ExpectNear(lattice.PuzzleToWorld(c.x, c.y, c.isReverse), c.expected, "PuzzleToWorld");
    }
    lattice.mIsEven = true;
    ExpectNear(lattice.PuzzleToWorld(BlockPoint(8, 1), true), {210, -kSizeY, 0}, "point on a full odd row");
}

TEST_F(CoordinateTest, EveryCellCentreConvertsBackToItsCell) {
    for (bool isEven : {false, true}) {
        lattice.mIsEven = isEven;
        for (int32_t y = 0; y <= 20; ++y) {
            // The width is asked for row by row, since the tenth column exists on full rows only.
            for (int32_t x = 0; x < lattice.RowWidth(y); ++x) {
                const BlockPoint cell{x, y};
                EXPECT_EQ(lattice.WorldToPuzzle(lattice.PuzzleToWorld(cell, true), true), cell)
                    << cell.ToString() << " isEven " << isEven;
                EXPECT_EQ(lattice.WorldToPuzzle(lattice.PuzzleToWorld(cell, false), false), cell)
                    << cell.ToString() << " isEven " << isEven;
            }
        }
    }
}

TEST_F(CoordinateTest, HalfwayBetweenColumnsGoesToTheEvenColumn) {
    // Ties round to the even neighbour: (-240 + 270) / 60 = 0.5 becomes 0, while (-180 + 270) / 60
    // = 1.5 becomes 2. Short rows measure from -240 instead.
    EXPECT_EQ(lattice.WorldToPuzzle({-240, 0, 0}, true), BlockPoint(0, 0));  // between columns 0 and 1
    EXPECT_EQ(lattice.WorldToPuzzle({-180, 0, 0}, true), BlockPoint(2, 0));  // between 1 and 2
    EXPECT_EQ(lattice.WorldToPuzzle({-210, -kSizeY, 0}, true), BlockPoint(0, 1));
    EXPECT_EQ(lattice.WorldToPuzzle({-150, -kSizeY, 0}, true), BlockPoint(2, 1));
    EXPECT_EQ(lattice.WorldToPuzzle({0, 0.4f * kSizeY, 0}, false), BlockPoint(4, 0));
}

TEST_F(CoordinateTest, PositionsFarOffTheBoardSaturate) {
    // A column or row beyond int32_t ends at the limit on its side. With rows growing downwards, y
    // = -1e30 is a huge positive row.
    EXPECT_EQ(lattice.WorldToPuzzle({1e30f, -1e30f, 0}, true), BlockPoint(INT_MAX, INT_MAX));
    EXPECT_EQ(lattice.WorldToPuzzle({-1e30f, -1e30f, 0}, false), BlockPoint(INT_MIN, INT_MIN));
}

TEST_F(CoordinateTest, RowsBoundColumnsButNotRows) {
    struct Case {
        BlockPoint point;
        bool contains;
        BlockPoint corrected;
    };
    // CorrectPoint lowers a column past the end of its row to the last one and leaves negative
    // columns and the row alone. Row -1 counts as odd and so short, which turns column 12 into 8.
    const Case cases[] = {
        {{9, 1}, false, {8, 1}},      {{8, 1}, true, {8, 1}},    {{9, 0}, true, {9, 0}},    {{10, 0}, false, {9, 0}},
        {{3, 5000}, true, {3, 5000}}, {{-1, 1}, false, {-1, 1}}, {{0, -1}, false, {0, -1}}, {{12, -1}, false, {8, -1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lattice.Contains(c.point), c.contains) << c.point.ToString();
        EXPECT_EQ(lattice.CorrectPoint(c.point), c.corrected) << c.point.ToString();
    }
    lattice.mIsEven = true;
    EXPECT_TRUE(lattice.Contains({9, 1}));
    EXPECT_FALSE(lattice.Contains({9, 0}));
}

}  // namespace
