/*
 * Checks the static lookups of BubbleSprite: kind to sprite name, kind to item name, map level to
 * bubble record, and the name tables indexed by colour, shape or broken state. No board or scene
 * is set up, since the calls are static and work from their argument. Tables of cases drive the
 * first two tests, and the failing kind or level is printed with the mismatch.
 */
#include <gtest/gtest.h>

#include "puzzle/board/BrokenState.h"
#include "puzzle/board/BubbleSprite.h"
#include "puzzle/board/CrossBoard.h"

namespace {

using quillon::BrokenState;
using quillon::BubbleSprite;
using quillon::BubbleType;

TEST(BubbleSpriteTest, KindsAndBoostersHaveTheirNames) {
    struct Case {
        int32_t t;
        std::string_view uri;
        std::string_view item;
    };
    // A kind without a sprite name gives an empty string here, while its item name is the number
    // in decimal, even for -1. The balloon boosters share a booster's sprite but keep their number
    // as item name.
    const Case cases[] = {
        {0, "", "0"},
        {1, "", "1"},
        {BubbleType::Copy, "BBL-COPY", "2"},
        {BubbleType::Bomb, "BBL-ITEM-BOMB", "BOMB"},
        {BubbleType::Rainbow, "BBL-ITEM-RAINBOW", "RAINBOW"},
        {BubbleType::Rocket, "BBL-ITEM-ROCKET", "ROCKET"},
        {BubbleType::BalloonBomb, "BBL-ITEM-BOMB", "33"},
        {BubbleType::BalloonRainbow, "BBL-ITEM-RAINBOW", "35"},
        {BubbleType::WaterFog, "FOG", "70"},
        {BubbleType::Paint, "BBL-PAINT", "60"},
        {BubbleType::SpikeDisable, "BBL-SPIKE-SLEEPY", "31"},
        {BubbleType::Snake, "", "2007"},
        {-1, "", "-1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BubbleSprite::GetUri(c.t), c.uri) << c.t;
        EXPECT_EQ(BubbleSprite::GetItemTypeName(c.t), c.item) << c.t;
    }
}

TEST(BubbleSpriteTest, MapLevelsIntroduceTheirKinds) {
    struct Case {
        int32_t level;
        int32_t t;
        int32_t c;
    };
    // Levels 52 and 0 still return a record, with t at -1, so t and not the pointer tells that no
    // kind is introduced.
    const Case cases[] = {
        {52, -1, 0},
        {0, -1, 0},
        {51, BubbleType::Normal, 11},  // green and red
        {11, BubbleType::ColorBottle, 1},
        {4, BubbleType::WaterBomb, 0},
        {131, BubbleType::Worm, 0},
        {201, BubbleType::RotaryWheel, 0},
    };
    for (const Case& c : cases) {
        auto bubble = BubbleSprite::GetBubble(c.level);
        ASSERT_NE(bubble, nullptr);
        EXPECT_EQ(bubble->t, c.t) << c.level;
        EXPECT_EQ(bubble->c, c.c) << c.level;
        EXPECT_EQ(bubble->x, 0);
        EXPECT_EQ(bubble->y, 0);
    }
    EXPECT_NE(BubbleSprite::GetBubble(51), BubbleSprite::GetBubble(51));  // a new record each time
    EXPECT_EQ(quillon::CrossBoard::FirstColor(BubbleSprite::GetBubble(51)->c), 1);
    EXPECT_EQ(quillon::CrossBoard::SecondColor(BubbleSprite::GetBubble(51)->c), 0);
}

TEST(BubbleSpriteTest, ColourAndShapeTables) {
    EXPECT_EQ(BubbleSprite::mBubbleName[0], "BBL-RED");
    EXPECT_EQ(BubbleSprite::mBubbleName[BubbleSprite::cRandomIndex], "BBL-RANDOM");
    EXPECT_EQ(BubbleSprite::mBubbleLineName[BubbleSprite::cRandomIndex], "GUIDEBALL-WHITE");
    EXPECT_EQ(BubbleSprite::mBubbleFusionName[6], "FUSION-CYAN");
    EXPECT_EQ(BubbleSprite::mColorMineName[3], "COLOR-MINE-YELLOW");
    EXPECT_EQ(BubbleSprite::mWoodName[4], "WOOD-BLOCK-LARGE-3");
    EXPECT_EQ(BubbleSprite::mIceCubeName[3], "png/ICE-BIG-LARGE-1");

    // Three entries to a shape: the index is shape * 3 + state, and the name ends in 1 for Full, 2
    // for Crack and 3 for Damage.
    EXPECT_EQ(BubbleSprite::mIceStateName[2 * 3 + BrokenState::Crack], "png/ICE-BIG-DIAMOND-2");
    EXPECT_EQ(BubbleSprite::mIceStateName[1 * 3 + BrokenState::Full], "png/ICE-BIG-TRIANGLE-1");
    EXPECT_EQ(BubbleSprite::mIceStateName[3 * 3 + BrokenState::Damage], "png/ICE-BIG-LARGE-3");
}

}  // namespace
