// The points of a popped and of a dropped bubble by cell kind: two tables from kind to
// points, in the order their entries were made. A kind without an entry scores 0; the
// bubble view object reads both when it binds a cell record.
#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "puzzle/board/BubbleType.h"

namespace quillon {

class BubbleScore {
public:
    using Entry = std::pair<int32_t, int32_t>;  // kind, points

    static constexpr std::array<Entry, 31> matchScore{{
        {BubbleType::Normal, 10},
        {BubbleType::IceCube, 50},
        {BubbleType::Copy, 10},
        {BubbleType::Spike, 0},
        {BubbleType::Morph, 10},
        {BubbleType::Lightning, 10},
        {BubbleType::Bomb, 0},
        {BubbleType::Rainbow, 0},
        {BubbleType::Rocket, 0},
        {BubbleType::Cloud, 50},
        {BubbleType::Wood, 0},
        {BubbleType::GhostEnable, 0},
        {BubbleType::GhostDisable, 0},
        {BubbleType::Event, 10},
        {BubbleType::Fusion, 10},
        {BubbleType::Paint, 10},
        {BubbleType::WaterBomb, 10},
        {BubbleType::Waterballoon, 10},
        {BubbleType::LargeBalloon, 50},
        {BubbleType::Pinata, 10},
        {BubbleType::Rope, 0},
        {BubbleType::RotaryWheel, 0},
        {BubbleType::ColorBottle, 0},
        {BubbleType::ColorMine, 0},
        {BubbleType::Leaves, 0},
        {BubbleType::Wing, 10},
        {BubbleType::Bee, 0},
        {BubbleType::Ladybird, 0},
        {BubbleType::BoxingLargeBalloon, 0},
        {BubbleType::BoxingWood, 0},
        {BubbleType::BoxingIceCube, 0},
    }};
    // The same kinds and the paper plane.
    static constexpr std::array<Entry, 32> dropScore{{
        {BubbleType::Normal, 20},
        {BubbleType::IceCube, 50},
        {BubbleType::Copy, 50},
        {BubbleType::Spike, 50},
        {BubbleType::Morph, 20},
        {BubbleType::Lightning, 20},
        {BubbleType::Bomb, 0},
        {BubbleType::Rainbow, 0},
        {BubbleType::Rocket, 0},
        {BubbleType::Cloud, 10},
        {BubbleType::Wood, 50},
        {BubbleType::GhostEnable, 50},
        {BubbleType::GhostDisable, 50},
        {BubbleType::Event, 20},
        {BubbleType::Fusion, 20},
        {BubbleType::Paint, 50},
        {BubbleType::WaterBomb, 20},
        {BubbleType::Waterballoon, 20},
        {BubbleType::LargeBalloon, 50},
        {BubbleType::Pinata, 20},
        {BubbleType::Rope, 0},
        {BubbleType::RotaryWheel, 0},
        {BubbleType::ColorBottle, 20},
        {BubbleType::ColorMine, 20},
        {BubbleType::Leaves, 0},
        {BubbleType::Wing, 0},
        {BubbleType::Bee, 0},
        {BubbleType::Ladybird, 0},
        {BubbleType::BoxingLargeBalloon, 0},
        {BubbleType::BoxingWood, 0},
        {BubbleType::BoxingIceCube, 0},
        {BubbleType::PaperPlane, 0},
    }};

    // The points of kind `t`; 0 for a kind without an entry.
    static int32_t GetMatchScore(int32_t t);
    static int32_t GetDropScore(int32_t t);
};

}  // namespace quillon
