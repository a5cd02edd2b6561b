/*
 * Pins the static predicates of CrossBoard by tables of inputs and expected answers. Predicates
 * that take a bare kind number are swept over about two thousand values and compared with a set of
 * accepted kinds; those that take a pointer get one Bubble record built from each table row, then
 * null. The last test checks how one colour value splits into a first and a second colour. No
 * board or scene is built and the tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

#include "puzzle/board/BubbleType.h"
#include "puzzle/board/CrossBoard.h"

namespace {

using quillon::BubbleType;
using quillon::CrossBoard;
using quillon::BubbleData::Bubble;

// The set in kinds is the complete list of accepted numbers: a kind left out of it must be
// refused, so a group fails both when its predicate accepts too much and when it accepts too
// little.
struct KindGroup {
    const char* name;
    bool (*test)(int32_t);
    std::set<int32_t> kinds;
};

// Every kind number around the named ones, far negatives and the ends of the range.
std::vector<int32_t> KindsToSweep() {
    // -2004 and -1000 mirror accepted kinds, so a predicate that lost the sign would show up. 1000
    // and 1001 also come from the loop below and are merely checked twice.
    std::vector<int32_t> kinds{INT_MIN, -2004, -1000, INT_MAX, 1000, 1001};
    for (int32_t t = -3; t <= 2100; ++t) kinds.push_back(t);
    return kinds;
}

TEST(CrossBoardTest, EachKindTestHoldsForExactlyItsKinds) {
    const std::vector<KindGroup> groups{
        {"IsNormalType", CrossBoard::IsNormalType, {0}},
        {"IsColorType", CrossBoard::IsColorType, {0, 4, 11, 14, 23, 26, 27, 40, 50, 60, 1000}},
        {"IsCoverType", CrossBoard::IsCoverType, {16, 19, 25, 70}},
        {"IsCreatorType", CrossBoard::IsCreatorType, {26, 27}},
        {"IsGateKeeperType", CrossBoard::IsGateKeeperType, {6, 2004, 2005, 2007}},
        {"IsBoxingBubble", CrossBoard::IsBoxingBubble, {40, 41, 42}},
        {"IsCoverableColorType", CrossBoard::IsCoverableColorType, {0, 2, 4, 11}},
        {"IsReplacementType", CrossBoard::IsReplacementType, {0, 2, 3, 4, 11, 30, 31}},
    };
    for (const KindGroup& group : groups) {
        for (int32_t t : KindsToSweep()) {
            // For t = 41, for instance, only the IsBoxingBubble row expects true. The message
            // carries name and number because this one line runs for all the pairs.
            EXPECT_EQ(group.test(t), group.kinds.contains(t)) << group.name << "(" << t << ")";
        }
    }
}

// The meaning of c depends on the kind: for IsLargeGridBalloon, c = 1 is accepted with IceCube but
// refused with Wood, and c = 4 the other way round, so the rows probe both edges of each range.
TEST(CrossBoardTest, RecordTestsReadKindAndShape) {
    struct Case {
        const char* name;
        bool (*test)(const Bubble*);
        int32_t t;
        int32_t c;
        bool expected;
    };
    const Case cases[] = {
        {"IsBossAIBubble", CrossBoard::IsBossAIBubble, BubbleType::BoxingAI, 0, false},
        {"IsBossAIBubble", CrossBoard::IsBossAIBubble, BubbleType::BlackCat, 0, true},
        {"IsBossAIBubble", CrossBoard::IsBossAIBubble, BubbleType::Spider, 0, true},
        {"IsBossAIBubble", CrossBoard::IsBossAIBubble, BubbleType::Yeti, 0, false},
        {"IsBossAIBubble", CrossBoard::IsBossAIBubble, 1999, 0, false},
        {"IsBossAIBubble", CrossBoard::IsBossAIBubble, -2000, 0, false},
        {"IsLargeGridBalloon", CrossBoard::IsLargeGridBalloon, BubbleType::IceCube, 0, false},
        {"IsLargeGridBalloon", CrossBoard::IsLargeGridBalloon, BubbleType::IceCube, 1, true},
        {"IsLargeGridBalloon", CrossBoard::IsLargeGridBalloon, BubbleType::IceCube, 2, true},
        {"IsLargeGridBalloon", CrossBoard::IsLargeGridBalloon, BubbleType::IceCube, 3, true},
        {"IsLargeGridBalloon", CrossBoard::IsLargeGridBalloon, BubbleType::IceCube, 4, false},
        {"IsLargeGridBalloon", CrossBoard::IsLargeGridBalloon, BubbleType::Wood, 0, false},
        {"IsLargeGridBalloon", CrossBoard::IsLargeGridBalloon, BubbleType::Wood, 1, false},
        {"IsLargeGridBalloon", CrossBoard::IsLargeGridBalloon, BubbleType::Wood, 2, true},
        {"IsLargeGridBalloon", CrossBoard::IsLargeGridBalloon, BubbleType::Wood, 3, true},
        {"IsLargeGridBalloon", CrossBoard::IsLargeGridBalloon, BubbleType::Wood, 4, true},
        {"IsLargeGridBalloon", CrossBoard::IsLargeGridBalloon, BubbleType::Wood, 5, false},
        {"IsLargeGridBalloon", CrossBoard::IsLargeGridBalloon, BubbleType::LargeBalloon, 0, true},
        {"IsLargeGridBalloon", CrossBoard::IsLargeGridBalloon, BubbleType::Tree, 0, false},
        {"IsLargeGridBalloon", CrossBoard::IsLargeGridBalloon, BubbleType::Owl, 0, false},
        {"IsLargeGridBalloon", CrossBoard::IsLargeGridBalloon, BubbleType::Snake, 0, false},
        {"IsLargeGridBalloon", CrossBoard::IsLargeGridBalloon, BubbleType::BoxingLargeBalloon, 0, false},
        {"IsWingBalloon", CrossBoard::IsWingBalloon, BubbleType::Wing, 0, true},
        {"IsWingBalloon", CrossBoard::IsWingBalloon, BubbleType::Waterballoon, 0, false},
        {"IsGhostType", CrossBoard::IsGhostType, BubbleType::GhostEnable, 0, true},
        {"IsGhostType", CrossBoard::IsGhostType, BubbleType::GhostDisable, 0, true},
        {"IsGhostType", CrossBoard::IsGhostType, BubbleType::WaterBomb, 0, false},
        {"IsItemAVE", CrossBoard::IsItemAVE, BubbleType::Bomb, 0, true},
        {"IsItemAVE", CrossBoard::IsItemAVE, BubbleType::Rocket, 0, true},
        {"IsItemAVE", CrossBoard::IsItemAVE, BubbleType::Rainbow, 0, false},
        {"IsItemAVE", CrossBoard::IsItemAVE, BubbleType::BalloonBomb, 0, false},
    };
    for (const Case& c : cases) {
        // The record is filled by position, with c before t, the reverse of the table's order. The
        // leading 3 and 4 are the same for each row, so the answers differ by c and t alone.
        const Bubble record{3, 4, c.c, c.t};
        EXPECT_EQ(c.test(&record), c.expected) << c.name << "(t " << c.t << ", c " << c.c << ")";
        // Null must give false even for the rows whose record gives true.
        EXPECT_FALSE(c.test(nullptr)) << c.name << " of none";
    }
}

TEST(CrossBoardTest, ColourValuesReadOneOrTwoColours) {
    struct Case {
        int32_t c;
        bool twoColor;
        int32_t first;
        int32_t second;
    };
    // From 10 up the ones digit is the first colour and the tens digit less one is the second: 53
    // gives 3 and 4, 79 gives 9 and 6. Below 10 the second colour is 0, not -1. IsTwoColor holds
    // only from 10 to 98, yet the two readers still split 99 and 100 by the same rule.
    const Case cases[] = {
        {0, false, 0, 0}, {6, false, 6, 0}, {9, false, 9, 0}, {10, true, 0, 0},  {13, true, 3, 0},   {53, true, 3, 4},
        {11, true, 1, 0}, {79, true, 9, 6}, {98, true, 8, 8}, {99, false, 9, 8}, {100, false, 0, 9},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CrossBoard::IsTwoColor(c.c), c.twoColor) << c.c;
        EXPECT_EQ(CrossBoard::FirstColor(c.c), c.first) << c.c;
        EXPECT_EQ(CrossBoard::SecondColor(c.c), c.second) << c.c;
    }
}

}  // namespace
