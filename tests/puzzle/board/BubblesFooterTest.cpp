/*
 * Checks the cell and line geometry of BubblesFooter on a lattice whose rows alternate between 10
 * and 9 columns. The settings behind the geometry are static, so the fixture resets them around
 * each test, and a test that needs the other row parity sets coordinate.mIsEven itself. The cell
 * queries write into a list owned by the test; some checks put a marker cell in first to learn
 * whether the call appends or clears, then compare content and order in one go. The last two tests
 * leave the lattice and work on plain segments.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/SharedList.h"
#include "puzzle/board/BubblesFooter.h"
#include "support/ListPools.h"

namespace {

using engine::Vector2;
using engine::Vector3;
using quillon::BlockPoint;
using quillon::BubblesFooter;
using quillon::SharedList;
using Points = std::vector<BlockPoint>;
using Query = void (*)(SharedList<BlockPoint>&, const BlockPoint&);

// Copies the shared list into a vector, so that one EXPECT_EQ covers length, content and order.
Points Items(const SharedList<BlockPoint>& list) {
    Points out;
    for (int i = 0; i < list.Count(); ++i) out.push_back(list[i]);
    return out;
}

// The settings under test outlive a test because they are static. Reset runs before each test to
// give it the initial values, and after it so that a changed width or parity does not reach the
// next user of BubblesFooter.
class BubblesFooterTest : public testing::Test {
protected:
    void SetUp() override { BubblesFooter::Reset(); }
    void TearDown() override { BubblesFooter::Reset(); }

    SharedList<BlockPoint> list;
};

// Used both before the fields are changed and after Reset, which holds the two states to the same
// numbers.
void ExpectInitialValues() {
    EXPECT_EQ(BubblesFooter::PixelBall, 32);
    EXPECT_EQ(BubblesFooter::rows, 5);
    EXPECT_EQ(BubblesFooter::zoom, 1);
    EXPECT_EQ(BubblesFooter::zoomTree, 1);
    EXPECT_EQ(BubblesFooter::PixSpriteScale, 1);
    EXPECT_EQ(BubblesFooter::PixWideRatio, 1);
    EXPECT_EQ(BubblesFooter::Pix2ScrHeight, 640);
    // This start value stands by itself: 1 / 640 would be about 0.0016.
    EXPECT_FLOAT_EQ(BubblesFooter::Pix2InvScrHeight, 0.01f);
    EXPECT_EQ(BubblesFooter::PixelSizeF, 64);
    EXPECT_EQ(BubblesFooter::PixelF, 60);
    EXPECT_EQ(BubblesFooter::k_PixelSizeF, 64);
    EXPECT_EQ(BubblesFooter::k_PixelF, 60);
    EXPECT_EQ(BubblesFooter::coordinate.width(), 10);
    EXPECT_EQ(BubblesFooter::coordinate.height(), 100);
    // False makes the even rows the full ones: row 0 has 10 columns, row 1 has 9.
    EXPECT_FALSE(BubblesFooter::coordinate.mIsEven);
}

TEST_F(BubblesFooterTest, FieldsStartAtTheirValuesAndResetBringsThemBack) {
    // These two are compile-time constants, so they are checked during the build and Reset has no
    // part in them.
    static_assert(BubblesFooter::T_PixelSizeF == 64.0f && BubblesFooter::T_PixelF == 60.0f);
    ExpectInitialValues();

    // Each value differs from the initial one, so a field left out of Reset fails the second
    // check.
    BubblesFooter::PixelBall = 1;
    BubblesFooter::rows = 8;
    BubblesFooter::zoom = 2;
    BubblesFooter::zoomTree = 0.866f;
    BubblesFooter::PixSpriteScale = 3;
    BubblesFooter::PixWideRatio = 0.5f;
    BubblesFooter::Pix2ScrHeight = 360;
    BubblesFooter::Pix2InvScrHeight = 1 / 360.0f;
    BubblesFooter::PixelSizeF = 72;
    BubblesFooter::PixelF = 68;
    BubblesFooter::k_PixelSizeF = 72;
    BubblesFooter::k_PixelF = 68;
    BubblesFooter::coordinate.set_width(12);
    BubblesFooter::coordinate.set_height(150);
    BubblesFooter::coordinate.mIsEven = true;

    BubblesFooter::Reset();
    ExpectInitialValues();
}

// The order is left, right, lower left, lower right, upper left, upper right, with lower meaning
// row + 1. A full row has its lower and upper cells at x - 1 and x, a short row at x and x + 1:
// {4, 6} gets {3, 7} and {4, 7}, while {4, 5} gets {4, 6} and {5, 6}. Cells with a negative row or
// column, or a column of 10, are left out, so {0, 0} keeps two.
TEST_F(BubblesFooterTest, NeighboursComeInTheLatticeOrder) {
    struct Case {
        BlockPoint point;
        bool isEven;
        Points expected;
    };
    const Case cases[] = {
        // full row, right end: the lower and upper right cells are off the lattice and listed
        {{9, 4}, false, {{8, 4}, {8, 5}, {9, 5}, {8, 3}, {9, 3}}},
        {{0, 0}, false, {{1, 0}, {0, 1}}},
        // short row, right end: lower and upper right use the full width
        {{8, 1}, false, {{7, 1}, {8, 2}, {9, 2}, {8, 0}, {9, 0}}},
        {{4, 6}, false, {{3, 6}, {5, 6}, {3, 7}, {4, 7}, {3, 5}, {4, 5}}},
        {{4, 5}, false, {{3, 5}, {5, 5}, {4, 6}, {5, 6}, {4, 4}, {5, 4}}},
        {{0, 3}, false, {{1, 3}, {0, 4}, {1, 4}, {0, 2}, {1, 2}}},
        {{4, 6}, true, {{3, 6}, {5, 6}, {4, 7}, {5, 7}, {4, 5}, {5, 5}}},
        {{0, 0}, true, {{1, 0}, {0, 1}, {1, 1}}},
    };
    for (const Case& c : cases) {
        // True swaps the parity: row 6 becomes a short row, and the lower cells of {4, 6} move
        // from columns 3 and 4 to 4 and 5.
        BubblesFooter::coordinate.mIsEven = c.isEven;
        list.Add({-7, -7});
        BubblesFooter::GetNeighborPoints(c.point, list);
        Points expected{{-7, -7}};  // appended after what the list held
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(Items(list), expected) << c.point.ToString() << " isEven " << c.isEven;
        // The query appends, so without this the next case would still hold these cells.
        list.Clear();
        // The fixed buffer holds the same cells.
        BubblesFooter::NeighborArray buffer;
        // This overload returns how many cells it wrote; entries from n on are no part of the
        // answer, so the comparison stops there.
        const int32_t n = BubblesFooter::GetNeighborPoints(c.point, buffer);
        EXPECT_EQ(Points(buffer.begin(), buffer.begin() + n), c.expected) << c.point.ToString();
    }
}

// Runs upper left, upper right, right, lower right, lower left, left. Cells outside the lattice
// are skipped without leaving a gap, so {0, 0} gives its right and lower right cells.
TEST_F(BubblesFooterTest, ClockwiseStartsAtTheUpperLeft) {
    BubblesFooter::GetClockwisePoints({4, 6}, list);
    EXPECT_EQ(Items(list), (Points{{3, 5}, {4, 5}, {5, 6}, {4, 7}, {3, 7}, {3, 6}}));
    list.Clear();
    BubblesFooter::GetClockwisePoints({0, 0}, list);
    EXPECT_EQ(Items(list), (Points{{1, 0}, {0, 1}}));
}

TEST_F(BubblesFooterTest, RingsListRingOneThenCellsInOrderOfDiscovery) {
    list.Add({7, 7});  // cleared first
    // The second ring takes the ring 1 cells in turn and appends those of their neighbours not
    // listed yet. The centre is not entered at the start, so it turns up as the right neighbour of
    // {3, 6}, just after {2, 6}. In all 6 + 12 + 1 = 19 cells.
    BubblesFooter::GetNeighbor2Points(list, {4, 6}, 2);
    EXPECT_EQ(Items(list), (Points{{3, 6},
                                   {5, 6},
                                   {3, 7},
                                   {4, 7},
                                   {3, 5},
                                   {4, 5},  // ring 1
                                   {2, 6},
                                   {4, 6},
                                   {2, 7},
                                   {2, 5},
                                   {6, 6},
                                   {5, 7},
                                   {5, 5},
                                   {3, 8},
                                   {4, 8},
                                   {5, 8},
                                   {3, 4},
                                   {4, 4},
                                   {5, 4}}));

    // Ring 1 is the least the query gives. A count of 1 or below stops there, and the centre stays
    // out because no search has gone on from ring 1.
    for (int32_t count : {1, 0, -3}) {
        list.Add({7, 7});
        BubblesFooter::GetNeighbor2Points(list, {4, 6}, count);
        EXPECT_EQ(Items(list), (Points{{3, 6}, {5, 6}, {3, 7}, {4, 7}, {3, 5}, {4, 5}})) << count;
    }

    // In the corner {1, 0} brings {0, 0}, {2, 0} and {1, 1}, then {0, 1} adds {0, 2} and {1, 2}.
    // Cells that both reach appear once.
    BubblesFooter::GetNeighbor2Points(list, {0, 0}, 2);
    EXPECT_EQ(Items(list), (Points{{1, 0}, {0, 1}, {0, 0}, {2, 0}, {1, 1}, {0, 2}, {1, 2}}));

    // Three rings around {4, 10} span columns 1 to 7 and rows 7 to 13, so no edge cuts the count.
    BubblesFooter::GetNeighbor2Points(list, {4, 10}, 3);
    EXPECT_EQ(list.Count(), 37);  // 1 + 6 + 12 + 18
}

TEST_F(BubblesFooterTest, RingQueryGivesItsScratchListBack) {
    BubblesFooter::GetNeighbor2Points(list, {4, 6}, 2);  // warms the pool
    const size_t pooled = quillon::SharedListProbe<BlockPoint>::PooledLists();
    ASSERT_GT(pooled, 0u);
    BubblesFooter::GetNeighbor2Points(list, {4, 6}, 3);
    // A scratch list that was kept would lower the count, and one more than the pool held would
    // raise it.
    EXPECT_EQ(quillon::SharedListProbe<BlockPoint>::PooledLists(), pooled);
    EXPECT_EQ(list.Count(), 37);
}

// The two row queries differ on a short row: GetSameLinePoints gives columns 0 to 9 whatever the
// parity, while GetWidthSameLine gives 9. A caller that needs real cells must bound the list by
// the width.
TEST_F(BubblesFooterTest, RowsListEveryColumnOfAFullRow) {
    BubblesFooter::GetSameLinePoints({4, 1}, list);  // a short row all the same
    Points expected;
    for (int32_t i = 0; i < 10; ++i) expected.push_back({i, 1});
    EXPECT_EQ(Items(list), expected);
    EXPECT_EQ(BubblesFooter::GetWidthSameLine({4, 0}), 10);
    EXPECT_EQ(BubblesFooter::GetWidthSameLine({4, 1}), 9);
    BubblesFooter::coordinate.mIsEven = true;
    EXPECT_EQ(BubblesFooter::GetWidthSameLine({4, 0}), 9);
}

// Each query appends the cells a piece covers besides its anchor, and the anchor itself is not
// listed. The diamond takes right, upper right and lower right, the ice triangle the two cells
// below, the wood triangle the two above, and wood two the cell to the right. Columns are tested
// against the full width of 10, so {8, 5} still gives {9, 5} on a short row.
TEST_F(BubblesFooterTest, PiecesListTheirOtherCells) {
    struct Case {
        const char* name;
        Query query;
        BlockPoint anchor;
        Points expected;
    };
    const Case cases[] = {
        {"ice diamond", BubblesFooter::GetIceCubeDimondPoints, {4, 6}, {{5, 6}, {4, 5}, {4, 7}}},
        {"ice diamond", BubblesFooter::GetIceCubeDimondPoints, {4, 5}, {{5, 5}, {5, 4}, {5, 6}}},
        {"ice diamond", BubblesFooter::GetIceCubeDimondPoints, {9, 0}, {{9, 1}}},
        {"ice diamond", BubblesFooter::GetIceCubeDimondPoints, {9, 1}, {}},
        {"ice triangle", BubblesFooter::GetIceCubeTriPoints, {0, 6}, {{0, 7}}},
        {"ice triangle", BubblesFooter::GetIceCubeTriPoints, {4, 6}, {{4, 7}, {3, 7}}},
        {"ice triangle", BubblesFooter::GetIceCubeTriPoints, {4, 5}, {{4, 6}, {5, 6}}},
        {"ice triangle", BubblesFooter::GetIceCubeTriPoints, {9, 5}, {{9, 6}}},
        {"wood triangle", BubblesFooter::GetWoodTriPoints, {4, 6}, {{3, 5}, {4, 5}}},
        {"wood triangle", BubblesFooter::GetWoodTriPoints, {4, 5}, {{4, 4}, {5, 4}}},
        {"wood triangle", BubblesFooter::GetWoodTriPoints, {4, 0}, {}},
        {"wood two", BubblesFooter::GetWoodTwoPoints, {9, 6}, {}},
        {"wood two", BubblesFooter::GetWoodTwoPoints, {8, 5}, {{9, 5}}},
        {"wood two", BubblesFooter::GetWoodTwoPoints, {3, 6}, {{4, 6}}},
    };
    for (const Case& c : cases) {
        list.Add({-7, -7});
        c.query(list, c.anchor);
        Points expected{{-7, -7}};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(Items(list), expected) << c.name << " at " << c.anchor.ToString();
        list.Clear();
    }
}

TEST_F(BubblesFooterTest, DistanceToASegmentIsTooFarBeyondItsEnds) {
    const Vector3 start{-1, 0, 0};
    const Vector3 end{1, 0, 0};
    EXPECT_FLOAT_EQ(BubblesFooter::GetDistancePointToLine({0, 1, 0}, start, end), 1);
    EXPECT_FLOAT_EQ(BubblesFooter::GetDistancePointToLine({0.5f, -2, 0}, start, end), 2);
    EXPECT_FLOAT_EQ(BubblesFooter::GetDistancePointToLine({1, 0.5f, 0}, start, end), 0.5f);  // at the end
    // Past an end the result is the fixed 999, not the distance to the nearer end, which would be
    // 0.1 here.
    EXPECT_EQ(BubblesFooter::GetDistancePointToLine({1.1f, 0, 0}, start, end), 999);
    EXPECT_EQ(BubblesFooter::GetDistancePointToLine({-1.1f, 0, 0}, start, end), 999);
    // A segment of no length is its point.
    EXPECT_FLOAT_EQ(BubblesFooter::GetDistancePointToLine({3, 4, 0}, {0, 0, 0}, {0, 0, 0}), 5);
}

// A zero vector stands for no crossing, but segments that cross at the origin give it too, so the
// result alone cannot tell the two apart. In the case beyond both ends the lines meet at (1.5,
// 1.5), past (1, 1) on one and past (2, 1) on the other.
TEST_F(BubblesFooterTest, SegmentsCrossOrGiveTheZeroVector) {
    struct Case {
        Vector2 a1, a2, b1, b2;
        Vector3 expected;
    };
    const Case cases[] = {
        {{0, 0}, {2, 2}, {0, 2}, {2, 0}, {1, 1, 0}}, {{0, 0}, {4, 0}, {1, -1}, {1, 3}, {1, 0, 0}},
        {{0, 0}, {2, 0}, {0, 1}, {2, 1}, {}},      // parallel
        {{0, 0}, {2, 0}, {1, 0}, {3, 0}, {}},      // overlapping on one line
        {{-1, -1}, {1, 1}, {-1, 1}, {1, -1}, {}},  // crossing at the origin
        {{0, 0}, {1, 1}, {3, 0}, {2, 1}, {}},      // the lines cross beyond both ends
        {{0, 0}, {4, 0}, {1, 1}, {1, 3}, {}},      // beyond one segment only
    };
    for (const Case& c : cases) {
        const Vector3 crossing = BubblesFooter::GetIntersectPoint(c.a1, c.a2, c.b1, c.b2);
        EXPECT_FLOAT_EQ(crossing.x, c.expected.x);
        EXPECT_FLOAT_EQ(crossing.y, c.expected.y);
        EXPECT_EQ(crossing.z, 0);
    }
}

}  // namespace
