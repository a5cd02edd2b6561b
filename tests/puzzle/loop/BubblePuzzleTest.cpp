/*
 * Checks the static helpers of BubblePuzzle that need no level: the tests on a bubble's kind
 * number, and the distance from a point to a line. The kind tests run from a table that pairs each
 * function with the full set of kinds it accepts, so a missing kind fails as surely as an extra
 * one. The distance test uses lines and points whose answers can be worked out by hand. The two
 * tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>
#include <vector>

#include "puzzle/loop/BubblePuzzle.h"

namespace {

using engine::Vector3;
using quillon::BubblePuzzle;

struct KindGroup {
    const char* name;
    bool (*test)(int32_t);
    std::set<int32_t> kinds;
};

TEST(BubblePuzzleTest, EachKindTestHoldsForExactlyItsKinds) {
    // The single kinds come first and the loops add the runs. The gaps matter as much: 3, 10, 21
    // and 29 to 31 are left out, so the function must refuse them.
    std::set<int32_t> destroyable{0, 1, 2, 40, 42, 50, 60, 70, 1000};
    for (int32_t t = 4; t <= 9; ++t) destroyable.insert(t);
    for (int32_t t = 11; t <= 20; ++t) destroyable.insert(t);
    for (int32_t t = 22; t <= 28; ++t) destroyable.insert(t);
    for (int32_t t = 32; t <= 35; ++t) destroyable.insert(t);

    const std::vector<KindGroup> groups{
        {"IsIceCubeBubble", BubblePuzzle::IsIceCubeBubble, {1}},
        {"IsLightningType", BubblePuzzle::IsLightningType, {5}},
        {"IsBombBubble", BubblePuzzle::IsBombBubble, {7}},
        {"IsRainbowBubble", BubblePuzzle::IsRainbowBubble, {8}},
        {"IsWoodBubble", BubblePuzzle::IsWoodBubble, {10}},
        {"IsRocketBubble", BubblePuzzle::IsRocketBubble, {12}},
        {"IsLargeBalloon", BubblePuzzle::IsLargeBalloon, {14}},
        {"IsPaperPlane", BubblePuzzle::IsPaperPlane, {28}},
        {"IsLargeWormBubble", BubblePuzzle::IsLargeWormBubble, {2002}},
        {"IsLargeTreeBalloon", BubblePuzzle::IsLargeTreeBalloon, {2004}},
        {"IsLargeOwlBubble", BubblePuzzle::IsLargeOwlBubble, {2005}},
        {"IsLargeSnakeBubble", BubblePuzzle::IsLargeSnakeBubble, {2007}},
        {"IsItemBubble", BubblePuzzle::IsItemBubble, {7, 8, 12}},
        {"IsChargingBubble", BubblePuzzle::IsChargingBubble, {7, 8, 12}},
        {"IsItemPlusBubble", BubblePuzzle::IsItemPlusBubble, {13, 24, 33, 34, 35}},
        {"IsSpecialBubble", BubblePuzzle::IsSpecialBubble, {5, 7, 8, 12, 17, 18, 22, 28}},
        {"IsMatchableWithoutColor",
         BubblePuzzle::IsMatchableWithoutColor,
         {1, 5, 6, 7, 8, 9, 12, 13, 15, 17, 18, 22, 24, 28, 32, 33, 34, 35, 42}},
        {"IsAroundMatchBubble", BubblePuzzle::IsAroundMatchBubble, {3, 15, 30}},
        {"IsDestroyType", BubblePuzzle::IsDestroyType, destroyable},
    };
    // The sweep from -3 to 2100 covers every kind named in the table, up to 2007. The values here
    // add the integer limits and the negatives of large kinds; 1000 and 1001 are simply tested
    // twice.
    std::vector<int32_t> kinds{INT_MIN, -2002, -1000, INT_MAX, 1000, 1001};
    for (int32_t t = -3; t <= 2100; ++t) kinds.push_back(t);
    for (const KindGroup& group : groups) {
        for (int32_t t : kinds) {
            EXPECT_EQ(group.test(t), group.kinds.contains(t)) << group.name << "(" << t << ")";
        }
    }
}

TEST(BubblePuzzleTest, LineDistanceIsTheTrianglesHeight) {
    // The rocket area's 400-unit aim segment.
    const Vector3 a{-20, -300, 0};
    // The line is vertical at x = -20, so the expected distance is the difference in x: for -57.12
    // it is 37.12, whatever y is.
    const Vector3 b{-20, 100, 0};
    EXPECT_NEAR(BubblePuzzle::CalcDistance(a, b, {-20, 37, 0}), 0, 1e-4);
    EXPECT_NEAR(BubblePuzzle::CalcDistance(a, b, {-19, 37, 0}), 1, 1e-4);
    EXPECT_NEAR(BubblePuzzle::CalcDistance(a, b, {-57.12f, -150, 0}), 37.12f, 1e-4);
    EXPECT_NEAR(BubblePuzzle::CalcDistance(a, b, {-21, 500, 0}), 1, 1e-4);  // beyond b: the line, not the segment

    const Vector3 c{0, 0, 0};
    // A slanted line of length 400, as 0.6 and 0.8 form a unit vector.
    const Vector3 d{400 * 0.6f, 400 * 0.8f, 0};
    // The points lie on the line itself, with -1 and 2 beyond its ends. The triangle is flat
    // there, where rounding could turn a height of zero into NaN, hence the separate check.
    for (float along : {-1.0f, 0.1f, 0.37f, 0.5f, 0.93f, 2.0f}) {
        const float distance = BubblePuzzle::CalcDistance(c, d, d * along);
        EXPECT_FALSE(std::isnan(distance)) << along;
        EXPECT_NEAR(distance, 0, 1e-3) << along;
        // The offset (0.8, -0.6) has length 1 and is perpendicular to the line, since 0.6 * 0.8 -
        // 0.8 * 0.6 = 0, so the distance must be 1 at each position.
        EXPECT_NEAR(BubblePuzzle::CalcDistance(c, d, d * along + Vector3{0.8f, -0.6f, 0}), 1, 1e-4) << along;
    }

    // A line through one point is that point.
    EXPECT_FLOAT_EQ(BubblePuzzle::CalcDistance({1, 1, 0}, {1, 1, 0}, {4, 5, 0}), 5);
}

}  // namespace
