// The kind tests that take view objects, on views bound in the board world.
#include <gtest/gtest.h>

#include <memory>

#include "puzzle/board/BrokenState.h"
#include "puzzle/board/BubbleState.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/CrossBoard.h"
#include "puzzle/loop/BubblePuzzle.h"
#include "support/BoardScope.h"

namespace {

using quillon::BrokenState;
using quillon::BubblePuzzle;
using quillon::BubbleState;
using quillon::BubbleType;
using quillon::BubbleWidget;
using quillon::CrossBoard;

// Supplies real views on the draw board, because these rules read the bound record and state of a
// view instead of bare kind numbers.
class BubbleKindTestsTest : public testsupport::BoardScope {
protected:
    // Returns null if the view cannot be created, so each test asserts its views before it uses
    // them. The view is bound in the Stay state, and a test that needs another state writes it
    // into the view afterwards.
    BubbleWidget* View(int32_t t, int32_t c = 0) {
        BubbleWidget* view = BubbleWidget::Create(board->drawBoard.get());
        if (view) view->SetData(Record(t, c), BubbleState::Stay, 0);
        return view;
    }
};

// Two questions are asked with the same covers: whether a shot passes over a coin, and whether a
// cloud's cell may be taken. No cover and a rope answer yes to both; leaves, wheel and fog answer
// no.
TEST_F(BubbleKindTestsTest, OnlyARopeLetsShotsThroughAndCellsBeTaken) {
    BubbleWidget* coin = View(BubbleType::GoldCoin);
    BubbleWidget* cloud = View(BubbleType::Cloud);
    BubbleWidget* plain = View(BubbleType::Normal, 1);
    ASSERT_TRUE(coin && cloud && plain) << log.Dump();
    struct Case {
        int32_t cover;  // -1: none
        bool open;
    };
    const Case cases[] = {{-1, true},
                          {BubbleType::Rope, true},
                          {BubbleType::Leaves, false},
                          {BubbleType::RotaryWheel, false},
                          {BubbleType::WaterFog, false}};
    for (const Case& k : cases) {
        BubbleWidget* cover = k.cover < 0 ? nullptr : View(k.cover);
        EXPECT_EQ(CrossBoard::IsOvergoType(cover, coin), k.open) << k.cover;
        EXPECT_EQ(CrossBoard::IsReplaceableType(cover, cloud), k.open) << k.cover;
        // A normal bubble blocks shots whatever covers it, so an open cover alone is not enough.
        // In the same way a coin's cell may not be taken.
        EXPECT_FALSE(CrossBoard::IsOvergoType(cover, plain)) << k.cover;
        EXPECT_FALSE(CrossBoard::IsReplaceableType(cover, coin)) << k.cover;
        // The rope is the only one of these covers that counts as fixed, although it leaves the
        // cell open. A null cover does not count as fixed.
        EXPECT_EQ(CrossBoard::IsCoverFixedType(cover), k.cover == BubbleType::Rope);
    }
    EXPECT_FALSE(CrossBoard::IsOvergoType(nullptr, nullptr));
    EXPECT_FALSE(CrossBoard::IsTreeGrabType(plain));
    EXPECT_FALSE(CrossBoard::IsTreeGrabType(nullptr));
}

TEST_F(BubbleKindTestsTest, WhichPopsRemoveTheirCover) {
    BubbleWidget* rope = View(BubbleType::Rope);
    BubbleWidget* wheel = View(BubbleType::RotaryWheel);
    BubbleWidget* leaves = View(BubbleType::Leaves);
    BubbleWidget* twoColours = View(BubbleType::Normal, 13);
    BubbleWidget* oneColour = View(BubbleType::Normal, 3);
    BubbleWidget* copy = View(BubbleType::Copy);
    BubbleWidget* ice = View(BubbleType::IceCube, 0);
    BubbleWidget* bomb = View(BubbleType::Bomb);
    ASSERT_TRUE(rope && wheel && leaves && twoColours && oneColour && copy && ice && bomb) << log.Dump();
    // The broken state is set by hand to get ice with hits left without playing the hits. The same
    // view is moved on to Damage further down, so the change in the answer comes from the state
    // alone.
    ice->mBrokenState = BrokenState::Crack;
    // Colour 13 stands for a bubble of two colours, whose rope stays on, while a pop of colour 3
    // takes the rope away.
    EXPECT_FALSE(BubblePuzzle::IsDeleteCover(rope, twoColours));
    EXPECT_TRUE(BubblePuzzle::IsDeleteCover(rope, oneColour));
    EXPECT_FALSE(BubblePuzzle::IsDeleteCover(rope, ice)) << "hits left";
    EXPECT_FALSE(BubblePuzzle::IsDeleteCover(wheel, copy));
    EXPECT_FALSE(BubblePuzzle::IsDeleteCover(wheel, twoColours));
    EXPECT_TRUE(BubblePuzzle::IsDeleteCover(rope, bomb));
    // Leaves go even with the two kinds of bubble that keep a wheel in place, so the answer
    // depends on cover and bubble together.
    EXPECT_TRUE(BubblePuzzle::IsDeleteCover(leaves, twoColours));
    EXPECT_TRUE(BubblePuzzle::IsDeleteCover(leaves, copy));
    ice->mBrokenState = BrokenState::Damage;
    EXPECT_TRUE(BubblePuzzle::IsDeleteCover(rope, ice));
    EXPECT_FALSE(BubblePuzzle::IsDeleteCover(nullptr, oneColour));
}

TEST_F(BubbleKindTestsTest, AnAreaPopsWhatAPlainPopCannot) {
    BubbleWidget* spike = View(BubbleType::Spike);
    BubbleWidget* wood = View(BubbleType::Wood, 0);
    BubbleWidget* plain = View(BubbleType::Normal, 0);
    ASSERT_TRUE(spike && wood && plain) << log.Dump();
    // Walks through the states as consecutive integers from Stay to PaperPlane, so a state added
    // between them is tested too and is expected to be no area state.
    for (int32_t state = BubbleState::Stay; state <= BubbleState::PaperPlane; ++state) {
        const bool area = state == BubbleState::LightningMatch || state == BubbleState::BombMatch ||
                          state == BubbleState::RocketMatch;
        // All three views get the same state, so any difference between their answers comes from
        // their kind. Spike and wood pop just in the lightning, bomb and rocket states; the plain
        // bubble pops in each one.
        spike->mBubbleState = wood->mBubbleState = plain->mBubbleState = state;
        EXPECT_EQ(BubblePuzzle::IsAroundMatchState(spike), area) << state;
        EXPECT_EQ(BubblePuzzle::IsAroundMatchState(wood), area) << state;
        EXPECT_TRUE(BubblePuzzle::IsAroundMatchState(plain)) << state;
    }
    EXPECT_FALSE(BubblePuzzle::IsAroundMatchState(nullptr));
}

}  // namespace
