/*
 * Checks the integer cell type by value: clamping on construction, subtraction, compass direction,
 * distance, adjacency, equality, hash and text. The first three tests run on extreme int32_t
 * values as well as small ones, because a difference of two such coordinates can need 33 bits. The
 * tests share no state, and each builds its points afresh. The last one also hands the static
 * comparer to a SharedList, the route by which a list finds a cell by value.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "app/SharedList.h"
#include "puzzle/board/BlockPoint.h"

namespace {

using quillon::BlockPoint;
using quillon::SharedList;
using Direction = BlockPoint::CardinalDirection;

// The order of the two tests shows only when min exceeds max. With min 7 and max 3, x = 5 is both
// above 3 and below 7: testing max first gives 3, testing min first would give 7.
TEST(BlockPointTest, ClampingTestsMaxFirst) {
    struct Case {
        int32_t x, y, min, max;
        BlockPoint expected;
    };
    const Case cases[] = {
        {12, -3, 0, 9, {9, 0}},
        {5, 2, 7, 3, {3, 7}},  // Min > Max: above Max gives Max, below Min gives Min
        {4, 9, 0, 9, {4, 9}},
        {INT_MIN, INT_MAX, -1, 1, {-1, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BlockPoint(c.x, c.y, c.min, c.max), c.expected) << c.x << "," << c.y;
    }
}

TEST(BlockPointTest, OffsetsSubtractAndMayClamp) {
    const BlockPoint a{7, 3};
    const BlockPoint b{2, 5};
    EXPECT_EQ(a - b, BlockPoint(5, -2));

    BlockPoint p{1, 1};
    p.SetFromOffset(a, b);
    EXPECT_EQ(p, BlockPoint(5, -2));
    p.SetFromOffset(a, b, 0, 4);
    // The plain offset is (5, -2), so the range 0 to 4 pulls x down and y up.
    EXPECT_EQ(p, BlockPoint(4, 0));
    // The difference is clamped before it is narrowed to 32 bits.
    p.SetFromOffset({INT_MAX, INT_MIN}, {-1, 1}, -9, 9);
    // INT_MAX - (-1) is 2147483648, which as 32 bits would turn negative and clamp to -9 instead
    // of 9. The y side mirrors this.
    EXPECT_EQ(p, BlockPoint(9, -9));

    p.Set(3, 4);
    EXPECT_EQ(p, BlockPoint(3, 4));
    p.Set(b);
    EXPECT_EQ(p, b);
    p.set_X(-6);
    p.set_Y(8);
    EXPECT_EQ(p.X(), -6);
    EXPECT_EQ(p.Y(), 8);
    EXPECT_EQ(BlockPoint::Empty, BlockPoint(0, 0));
}

// The offset is the target minus the start, each axis cut to -1, 0 or 1. From (5,5) to (2,9) it is
// (-3,4), cut to (-1,1), which is NE. So y grows to the north and x grows to the west.
TEST(BlockPointTest, DirectionIsTheClampedOffsetToTheOtherPoint) {
    struct Case {
        BlockPoint from, to;
        Direction expected;
    };
    const Case cases[] = {
        {{5, 5}, {5, 6}, Direction::N},
        {{5, 5}, {2, 9}, Direction::NE},
        {{5, 5}, {4, 5}, Direction::E},
        {{5, 5}, {4, 4}, Direction::SE},
        {{5, 5}, {5, 1}, Direction::S},
        {{5, 5}, {6, 4}, Direction::SW},
        {{5, 5}, {9, 5}, Direction::W},
        {{5, 5}, {6, 6}, Direction::NW},
        {{5, 5}, {5, 5}, Direction::None},
        // Far apart: the difference does not wrap round to the other side.
        {{INT_MAX, 0}, {INT_MIN, 0}, Direction::E},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.from.DirectionTo(c.to), c.expected) << c.from.ToString() << " to " << c.to.ToString();
    }
}

TEST(BlockPointTest, DistancesAndAdjacency) {
    EXPECT_FLOAT_EQ(BlockPoint(0, 0).DistanceTo({3, 4}), 5);
    EXPECT_FLOAT_EQ(BlockPoint(4, 4).DistanceTo({5, 5}), std::sqrt(2.0f));
    // The squares' sum, 5e9, does not fit 32 bits.
    EXPECT_FLOAT_EQ(BlockPoint(0, 0).DistanceTo({50000, -50000}), 70710.678f);

    // One step along exactly one axis counts; a diagonal, the cell itself and two steps do not.
    EXPECT_TRUE(BlockPoint(4, 4).Adjacent({4, 5}));
    EXPECT_TRUE(BlockPoint(4, 4).Adjacent({3, 4}));
    EXPECT_FALSE(BlockPoint(4, 4).Adjacent({5, 5}));  // lattice neighbours on some rows, all the same
    EXPECT_FALSE(BlockPoint(4, 4).Adjacent({4, 4}));
    EXPECT_FALSE(BlockPoint(4, 4).Adjacent({4, 6}));
}

TEST(BlockPointTest, EqualityHashAndText) {
    const BlockPoint p{3, 12};
    EXPECT_EQ(p.ToString(), "[3,12]");
    EXPECT_EQ(BlockPoint(-1, 0).ToString(), "[-1,0]");

    EXPECT_EQ(BlockPoint(3, 3).GetHashCode(), 0);
    EXPECT_EQ(BlockPoint(0, 0).GetHashCode(), 0);
    EXPECT_NE(BlockPoint(3, 3), BlockPoint(0, 0));
    // The hashes here agree with x XOR y (5 XOR 3 is 6), so every cell with equal coordinates
    // gives 0 and equality cannot rest on the hash.
    EXPECT_EQ(BlockPoint(5, 3).GetHashCode(), 6);

    const BlockPoint same{3, 12};
    EXPECT_FALSE(p.Equals(nullptr));
    EXPECT_TRUE(p.Equals(&same));
    EXPECT_TRUE(p.Equals(same));
    EXPECT_FALSE(p.Equals(BlockPoint(12, 3)));
    EXPECT_TRUE(BlockPoint::EqualityCompareFunc(p, same));
    EXPECT_FALSE(BlockPoint::EqualityCompareFunc(p, {3, 13}));

    SharedList<BlockPoint> list;
    list.Add({1, 2});
    list.Add(p);
    EXPECT_TRUE(list.ContainsComparer(same, BlockPoint::EqualityCompareFunc));
    EXPECT_FALSE(list.ContainsComparer({2, 1}, BlockPoint::EqualityCompareFunc));
    EXPECT_EQ(list[5], BlockPoint::Empty);  // reads outside the list give the cell (0, 0)
}

}  // namespace
