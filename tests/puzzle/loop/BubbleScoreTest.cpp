/*
 * Pins the two tables that hold the points for matched and dropped bubbles. One test reads the
 * tables directly, for their sizes, their order and repeated kinds; the other goes through the two
 * lookup functions with single kinds. A new or moved entry therefore has to be matched in the
 * sizes and positions here.
 */
#include <gtest/gtest.h>

#include <set>

#include "puzzle/board/BubbleType.h"
#include "puzzle/loop/BubbleScore.h"

namespace {

using quillon::BubbleScore;
using quillon::BubbleType;

TEST(BubbleScoreTest, TheTablesHoldTheirKindsOnceInTheirOrder) {
    EXPECT_EQ(BubbleScore::matchScore.size(), 31u);
    EXPECT_EQ(BubbleScore::dropScore.size(), 32u);
    std::set<int32_t> kinds;
    for (const auto& [kind, points] : BubbleScore::dropScore) EXPECT_TRUE(kinds.insert(kind).second) << kind;
    // Insertion order: Rocket before Cloud, PaperPlane last in the drop table.
    EXPECT_EQ(BubbleScore::matchScore[8].first, BubbleType::Rocket);
    EXPECT_EQ(BubbleScore::matchScore[9].first, BubbleType::Cloud);
    EXPECT_EQ(BubbleScore::dropScore.back().first, BubbleType::PaperPlane);
    // The match table has the drop table's kinds but the paper plane, in the same order.
    for (size_t i = 0; i < BubbleScore::matchScore.size(); ++i) {
        EXPECT_EQ(BubbleScore::matchScore[i].first, BubbleScore::dropScore[i].first) << i;
    }
}

TEST(BubbleScoreTest, AKindWithoutAnEntryScoresNothing) {
    struct Case {
        int32_t t;
        int32_t match, drop;
    };
    // A 0 does not prove that an entry is absent: the paper plane stands in the drop table and
    // still scores 0 there. The -1 covers a value below the kinds.
    const Case cases[] = {{BubbleType::Normal, 10, 20}, {BubbleType::IceCube, 50, 50},
                          {BubbleType::Cloud, 50, 10},  {BubbleType::Wing, 10, 0},
                          {BubbleType::Paint, 10, 50},  {BubbleType::PaperPlane, 0, 0},
                          {BubbleType::GoldCoin, 0, 0}, {BubbleType::BoxingAI, 0, 0},
                          {BubbleType::BlackCat, 0, 0}, {-1, 0, 0}};
    for (const Case& k : cases) {
        EXPECT_EQ(BubbleScore::GetMatchScore(k.t), k.match) << k.t;
        EXPECT_EQ(BubbleScore::GetDropScore(k.t), k.drop) << k.t;
    }
}

}  // namespace
