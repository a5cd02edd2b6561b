/*
 * Sorts bubbles into groups by type, without any state. The groups overlap: Normal, for one,
 * counts as a colour, coverable and replacement type. The tests on a type number look at nothing
 * else, while those on a bubble accept null and answer false for it. A new type belongs to no
 * listed group until it is added there; only the boss test works on a range.
 */
#include "puzzle/board/CrossBoard.h"

#include "puzzle/board/BubbleType.h"

namespace quillon {
bool CrossBoard::IsNormalType(int32_t t) { return t == BubbleType::Normal; }

// Wider than IsNormalType. Copy is left out, though IsCoverableColorType and IsReplacementType
// accept it.
bool CrossBoard::IsColorType(int32_t t) {
    switch (t) {
        case BubbleType::Normal:
        case BubbleType::Morph:
        case BubbleType::Fusion:
        case BubbleType::LargeBalloon:
        case BubbleType::Wing:
        case BubbleType::Bee:
        case BubbleType::Ladybird:
        case BubbleType::BoxingLargeBalloon:
        case BubbleType::Event:
        case BubbleType::Paint:
        // Not a BubbleType constant; it must differ from the ones listed above, or the switch
        // would not compile.
        case cColorKind1000:
            return true;
        default:
            return false;
    }
}

bool CrossBoard::IsCoverType(int32_t t) {
    return t == BubbleType::Rope || t == BubbleType::Leaves || t == BubbleType::RotaryWheel ||
           t == BubbleType::WaterFog;
}

// Both of these are colour types as well.
bool CrossBoard::IsCreatorType(int32_t t) { return t == BubbleType::Bee || t == BubbleType::Ladybird; }

bool CrossBoard::IsGateKeeperType(int32_t t) {
    return t == BubbleType::FruitPackItem || t == BubbleType::Tree || t == BubbleType::Owl || t == BubbleType::Snake;
}

// Of these three only BoxingLargeBalloon is also a colour type.
bool CrossBoard::IsBoxingBubble(int32_t t) {
    return t == BubbleType::BoxingLargeBalloon || t == BubbleType::BoxingWood || t == BubbleType::BoxingIceCube;
}

bool CrossBoard::IsCoverableColorType(int32_t t) {
    return t == BubbleType::Normal || t == BubbleType::Copy || t == BubbleType::Morph || t == BubbleType::Fusion;
}

// The four coverable types together with the three spike types; a type added to one list does not
// reach the other by itself.
bool CrossBoard::IsReplacementType(int32_t t) {
    switch (t) {
        case BubbleType::Normal:
        case BubbleType::Copy:
        case BubbleType::Spike:
        case BubbleType::Morph:
        case BubbleType::Fusion:
        case BubbleType::SpikeEnable:
        case BubbleType::SpikeDisable:
            return true;
        default:
            return false;
    }
}

bool CrossBoard::IsBossAIBubble(const BubbleData::Bubble* bubble) {
    // Relies on the numeric order of the constants: whatever has a value from BlackCat to Spider
    // counts as a boss, including a type later inserted between them.
    return bubble != nullptr && bubble->t >= BubbleType::BlackCat && bubble->t <= BubbleType::Spider;
}

bool CrossBoard::IsLargeGridBalloon(const BubbleData::Bubble* bubble) {
    if (bubble == nullptr) return false;
    switch (bubble->t) {
        // Whether ice or wood is large depends on `c`, with different bounds: 1 is large for ice
        // but not for wood, and 4 the other way round. A LargeBalloon counts whatever its `c`.
        case BubbleType::IceCube:
            return bubble->c >= 1 && bubble->c <= 3;
        case BubbleType::Wood:
            return bubble->c >= 2 && bubble->c <= 4;
        case BubbleType::LargeBalloon:
            return true;
        default:
            return false;
    }
}

bool CrossBoard::IsWingBalloon(const BubbleData::Bubble* bubble) {
    return bubble != nullptr && bubble->t == BubbleType::Wing;
}

bool CrossBoard::IsGhostType(const BubbleData::Bubble* bubble) {
    // Both states count, so callers that care whether the ghost is enabled must look at the type
    // themselves.
    return bubble != nullptr && (bubble->t == BubbleType::GhostEnable || bubble->t == BubbleType::GhostDisable);
}

bool CrossBoard::IsItemAVE(const BubbleData::Bubble* bubble) {
    return bubble != nullptr && (bubble->t == BubbleType::Bomb || bubble->t == BubbleType::Rocket);
}

}  // namespace quillon
