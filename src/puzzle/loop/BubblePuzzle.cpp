/*
 * Sorts cell kinds into the groups the match rules ask about and measures how far a point lies
 * from a line. Each kind test reads only the number it is given and answers false for a kind it
 * does not name, so a new kind joins a group only when it is added there. The groups overlap, and
 * apart from the charging test, which forwards to the booster test, they are written out
 * separately. The distance works from side lengths alone, so it holds for a line in any direction.
 */
#include "puzzle/loop/BubblePuzzle.h"

#include <cmath>

#include "puzzle/board/BubbleType.h"
#include "puzzle/board/CrossBoard.h"

namespace quillon {
// These single-kind tests compare for equality, so a related kind does not pass: BoxingIceCube is
// no ice cube here, and BoxingLargeBalloon no large balloon.
bool BubblePuzzle::IsIceCubeBubble(int32_t t) { return t == BubbleType::IceCube; }
bool BubblePuzzle::IsLightningType(int32_t t) { return t == BubbleType::Lightning; }
bool BubblePuzzle::IsBombBubble(int32_t t) { return t == BubbleType::Bomb; }
bool BubblePuzzle::IsRainbowBubble(int32_t t) { return t == BubbleType::Rainbow; }
bool BubblePuzzle::IsWoodBubble(int32_t t) { return t == BubbleType::Wood; }
bool BubblePuzzle::IsRocketBubble(int32_t t) { return t == BubbleType::Rocket; }
bool BubblePuzzle::IsLargeBalloon(int32_t t) { return t == BubbleType::LargeBalloon; }
bool BubblePuzzle::IsPaperPlane(int32_t t) { return t == BubbleType::PaperPlane; }
bool BubblePuzzle::IsLargeWormBubble(int32_t t) { return t == BubbleType::Worm; }
bool BubblePuzzle::IsLargeTreeBalloon(int32_t t) { return t == BubbleType::Tree; }
bool BubblePuzzle::IsLargeOwlBubble(int32_t t) { return t == BubbleType::Owl; }
bool BubblePuzzle::IsLargeSnakeBubble(int32_t t) { return t == BubbleType::Snake; }

bool BubblePuzzle::IsItemBubble(int32_t t) {
    return t == BubbleType::Bomb || t == BubbleType::Rainbow || t == BubbleType::Rocket;
}

// Shares the booster list, so a kind added to IsItemBubble counts as charging too.
bool BubblePuzzle::IsChargingBubble(int32_t t) { return IsItemBubble(t); }

// The three balloon kinds here are distinct from the plain Bomb, Rocket and Rainbow, which fail
// this test and pass IsItemBubble.
bool BubblePuzzle::IsItemPlusBubble(int32_t t) {
    switch (t) {
        case BubbleType::GoldCoin:
        case BubbleType::JuiceCupItem:
        case BubbleType::BalloonBomb:
        case BubbleType::BalloonRocket:
        case BubbleType::BalloonRainbow:
            return true;
        default:
            return false;
    }
}

bool BubblePuzzle::IsSpecialBubble(int32_t t) {
    switch (t) {
        case BubbleType::Lightning:
        case BubbleType::Bomb:
        case BubbleType::Rainbow:
        case BubbleType::Rocket:
        case BubbleType::ColorBottle:
        case BubbleType::ColorMine:
        case BubbleType::WaterBomb:
        case BubbleType::PaperPlane:
            return true;
        default:
            return false;
    }
}

// Holds every kind of IsSpecialBubble and IsItemPlusBubble and six more, among them Cloud and
// Pinata. Nothing links the lists, so a kind added to one of those two does not appear here by
// itself.
bool BubblePuzzle::IsMatchableWithoutColor(int32_t t) {
    switch (t) {
        case BubbleType::IceCube:
        case BubbleType::Lightning:
        case BubbleType::FruitPackItem:
        case BubbleType::Bomb:
        case BubbleType::Rainbow:
        case BubbleType::Cloud:
        case BubbleType::Rocket:
        case BubbleType::GoldCoin:
        case BubbleType::Pinata:
        case BubbleType::ColorBottle:
        case BubbleType::ColorMine:
        case BubbleType::WaterBomb:
        case BubbleType::JuiceCupItem:
        case BubbleType::PaperPlane:
        case BubbleType::Waterballoon:
        case BubbleType::BalloonBomb:
        case BubbleType::BalloonRocket:
        case BubbleType::BalloonRainbow:
        case BubbleType::BoxingIceCube:
            return true;
        default:
            return false;
    }
}

// Pinata also passes IsMatchableWithoutColor; the two spike kinds do not.
bool BubblePuzzle::IsAroundMatchBubble(int32_t t) {
    return t == BubbleType::Spike || t == BubbleType::Pinata || t == BubbleType::SpikeEnable;
}

bool BubblePuzzle::IsDestroyType(int32_t t) {
    // These exclusions must come before the ranges below, which would accept any of them whose
    // number falls inside.
    switch (t) {
        case BubbleType::Spike:
        case BubbleType::Wood:
        case BubbleType::GhostDisable:
            return false;
        default:
            break;
    }
    // Both ranges include their ends and rely on the numeric order of BubbleType: a kind inserted
    // or renumbered between the ends becomes destroyable without being named here.
    return (t >= BubbleType::Normal && t <= BubbleType::PaperPlane) ||
           (t >= BubbleType::Waterballoon && t <= BubbleType::BalloonRainbow) || t == BubbleType::BoxingLargeBalloon ||
           t == BubbleType::BoxingIceCube || t == BubbleType::Event || t == BubbleType::Paint ||
           t == BubbleType::WaterFog || t == CrossBoard::cColorKind1000;
}

float BubblePuzzle::CalcDistance(const engine::Vector3& a, const engine::Vector3& b, const engine::Vector3& c) {
    // In double: for a point near a long line, s − |ab| cancels nearly every digit of a
    // float, and the rocket area asks about points a few units beside a 400-unit line.
    const auto length = [](const engine::Vector3& from, const engine::Vector3& to) {
        // The cast comes before the subtraction, so the difference itself is taken in double.
        const double dx = static_cast<double>(to.x) - from.x;
        const double dy = static_cast<double>(to.y) - from.y;
        const double dz = static_cast<double>(to.z) - from.z;
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    };
    const double ab = length(a, b);
    const double bc = length(b, c);
    const double ca = length(c, a);
    // A line through one point is that point.
    if (ab == 0) return static_cast<float>(ca);
    // Half the perimeter, for Heron's formula: the squared area is s(s − ab)(s − bc)(s − ca).
    const double s = (ab + bc + ca) * 0.5;
    // Rounding can take the product for a point on the line just below 0, whose square
    // root would be no number.
    const double product = s * (s - ab) * (s - bc) * (s - ca);
    const double area = product > 0 ? std::sqrt(product) : 0.0;
    // The area is half of ab times the height, so the height is 2 · area / ab. With a (0,0,0), b
    // (4,0,0) and c (0,3,0) the sides are 4, 5 and 3, s is 6, the product 36, the area 6 and the
    // result 3. The line has no ends: c at (7,0,0) gives 0, although it lies 3 beyond b.
    return static_cast<float>(2 * area / ab);
}

}  // namespace quillon
