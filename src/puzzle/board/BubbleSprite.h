// Lookup tables from cell kinds, colours and shapes to sprite names of the bubble atlas
// (names beginning "png/" are standalone textures), the booster names, and the cell kind
// each map level introduces. Filled at compile time; nothing writes them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "puzzle/board/BubbleData.h"
#include "puzzle/board/BubbleType.h"

namespace quillon {

class BubbleSprite {
public:
    using KindName = std::pair<int32_t, std::string_view>;

    // Kind → sprite, sorted by kind; a kind not listed has no sprite of its own.
    static constexpr std::array<KindName, 27> mBubbleTypeName{{
        {BubbleType::Copy, "BBL-COPY"},
        {BubbleType::Spike, "BBL-SPIKE-PINK"},
        {BubbleType::Morph, "BBL-MORPH"},
        {BubbleType::Lightning, "BBL-LIGHTNING"},
        {BubbleType::FruitPackItem, "BBL-WATERBALLOON"},
        {BubbleType::Bomb, "BBL-ITEM-BOMB"},
        {BubbleType::Rainbow, "BBL-ITEM-RAINBOW"},
        {BubbleType::Cloud, "BBL-CLOUD"},
        {BubbleType::Rocket, "BBL-ITEM-ROCKET"},
        {BubbleType::GoldCoin, "BBL-WATERBALLOON"},
        {BubbleType::Rope, "BBL-ROPE"},
        {BubbleType::ColorBottle, "BBL-COLORBOTTLE"},
        {BubbleType::Leaves, "BBL-LEAVES"},
        {BubbleType::GhostEnable, "BBL-GHOST"},
        {BubbleType::GhostDisable, "BBL-GHOST"},
        {BubbleType::WaterBomb, "BBL-WATERBOMB"},
        {BubbleType::JuiceCupItem, "BBL-WATERBALLOON"},
        {BubbleType::RotaryWheel, "BBL-ROTARY"},
        {BubbleType::PaperPlane, "BBL-WATERBALLOON"},
        {BubbleType::SpikeEnable, "BBL-SPIKE-AWAKE"},
        {BubbleType::SpikeDisable, "BBL-SPIKE-SLEEPY"},
        {BubbleType::Waterballoon, "BBL-WATERBALLOON"},
        {BubbleType::BalloonBomb, "BBL-ITEM-BOMB"},
        {BubbleType::BalloonRocket, "BBL-ITEM-ROCKET"},
        {BubbleType::BalloonRainbow, "BBL-ITEM-RAINBOW"},
        {BubbleType::Paint, "BBL-PAINT"},
        {BubbleType::WaterFog, "FOG"},
    }};

    // By colour 0 to 6: red, green, blue, yellow, pink, orange, cyan.
    static constexpr int32_t cRandomIndex = 7;  // the look of a random colour, and the white aim dot
    static constexpr std::array<std::string_view, 8> mBubbleName{"BBL-RED",  "BBL-GREEN",  "BBL-BLUE", "BBL-YELLOW",
                                                                 "BBL-PINK", "BBL-ORANGE", "BBL-CYAN", "BBL-RANDOM"};
    // The overlay that shows the second colour of a two-colour bubble.
    static constexpr std::array<std::string_view, 7> mBubbleFusionName{
        "FUSION-RED", "FUSION-GREEN", "FUSION-BLUE", "FUSION-YELLOW", "FUSION-PINK", "FUSION-ORANGE", "FUSION-CYAN"};
    static constexpr std::array<std::string_view, 7> mColorMineName{
        "COLOR-MINE-RED",  "COLOR-MINE-GREEN",  "COLOR-MINE-BLUE", "COLOR-MINE-YELLOW",
        "COLOR-MINE-PINK", "COLOR-MINE-ORANGE", "COLOR-MINE-CYAN"};
    // Aim dots: a plain shooter takes its colour, any other kind the white dot.
    static constexpr std::array<std::string_view, 8> mBubbleLineName{
        "GUIDEBALL-RED",  "GUIDEBALL-GREEN",  "GUIDEBALL-BLUE", "GUIDEBALL-YELLOW",
        "GUIDEBALL-PINK", "GUIDEBALL-ORANGE", "GUIDEBALL-CYAN", "GUIDEBALL-WHITE"};

    // By wood shape `c`.
    static constexpr std::array<std::string_view, 5> mWoodName{"WOOD-BLOCK", "WOOD-BLOCK-BRICK", "WOOD-BLOCK-LARGE-1",
                                                               "WOOD-BLOCK-LARGE-2", "WOOD-BLOCK-LARGE-3"};
    // By ice shape `c`.
    static constexpr std::array<std::string_view, 4> mIceCubeName{"png/ICE-BIG-LARGE-1", "png/ICE-BIG-TRIANGLE-1",
                                                                  "png/ICE-BIG-DIAMOND-1", "png/ICE-BIG-LARGE-1"};
    // By ice shape `c` × 3 + broken state: `Full` shows "-1", `Crack` "-2", `Damage` "-3".
    static constexpr std::array<std::string_view, 12> mIceStateName{
        "png/ICE-BIG-LARGE-3",    "png/ICE-BIG-LARGE-2",    "png/ICE-BIG-LARGE-1",   "png/ICE-BIG-TRIANGLE-3",
        "png/ICE-BIG-TRIANGLE-2", "png/ICE-BIG-TRIANGLE-1", "png/ICE-BIG-DIAMOND-3", "png/ICE-BIG-DIAMOND-2",
        "png/ICE-BIG-DIAMOND-1",  "png/ICE-BIG-LARGE-3",    "png/ICE-BIG-LARGE-2",   "png/ICE-BIG-LARGE-1"};

    // Booster kind → booster name.
    static constexpr std::array<KindName, 3> mItemTypeName{{
        {BubbleType::Rocket, "ROCKET"},
        {BubbleType::Bomb, "BOMB"},
        {BubbleType::Rainbow, "RAINBOW"},
    }};

    // Map level → the cell kind it introduces, sorted by level.
    static constexpr std::array<std::pair<int32_t, int32_t>, 26> mLevelTypeSpec{{
        {4, BubbleType::WaterBomb},     {11, BubbleType::ColorBottle},  {17, BubbleType::Rainbow},
        {19, BubbleType::Dog},          {21, BubbleType::ColorMine},    {27, BubbleType::Bomb},
        {31, BubbleType::Lightning},    {35, BubbleType::Sparrow},      {37, BubbleType::Rocket},
        {43, BubbleType::Rope},         {50, BubbleType::BlackCat},     {51, BubbleType::Normal},
        {61, BubbleType::Spike},        {65, BubbleType::Owl},          {80, BubbleType::Tree},
        {81, BubbleType::Copy},         {94, BubbleType::Spider},       {101, BubbleType::Morph},
        {111, BubbleType::Snake},       {121, BubbleType::SpikeEnable}, {131, BubbleType::Worm},
        {141, BubbleType::Leaves},      {152, BubbleType::Glowworm},    {161, BubbleType::Wing},
        {181, BubbleType::GhostEnable}, {201, BubbleType::RotaryWheel},
    }};

    // The sprite of a kind; empty when it has none (plain bubbles take the colour tables).
    static std::string_view GetUri(int32_t t);
    // `table[index]`; for an index outside the table (content beyond what the level
    // format holds) nothing, and the error "bubble color is not match - {0}" with the cell
    // value `c` the index came from.
    static std::string_view Name(std::span<const std::string_view> table, int32_t index, int32_t c);
    // "ROCKET", "BOMB" or "RAINBOW"; any other kind as its decimal text.
    static std::string GetItemTypeName(int32_t t);
    // A new cell at (0, 0) of the kind the map level introduces, kind −1 when it
    // introduces none; level 51 shows a green and red two-colour bubble, level 11 a
    // green bottle.
    static std::shared_ptr<BubbleData::Bubble> GetBubble(int32_t levelIndex);
};

}  // namespace quillon
