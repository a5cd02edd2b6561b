// The puzzle controller. For now: its kind tests, class operations that take a cell
// kind (the `t` of a cell record) or a view object and read no board state, the line
// distance of the rocket area, the script library `BubblePuzzle`, whose functions are
// added as the controller lands, and the few members of a running controller that the
// board's view objects and monster services use; no controller runs yet, so `main`
// stays none.
#pragma once

#include <cstdint>
#include <lua.hpp>

#include "engine/GameObject.h"
#include "engine/Math.h"

namespace quillon {

class BubbleWidget;
class CrossBoard;

class BubblePuzzle {
public:
    // The running controller; none outside a level.
    static inline BubblePuzzle* main = nullptr;

    engine::Ref<engine::GameObject> kEffectBoard;  // parent of the bursts
    engine::Ref<engine::GameObject> kGreatBoard;   // parent of the score labels and notices
    engine::Ref<BubbleWidget> moveShooter;         // the shot in flight
    engine::Ref<CrossBoard> grid;                  // the board the level is played on

    // Frees the cells of a dead monster: its cell, cover and creator leave the lattice
    // (the cover and the creator back to the pool; the cell's own object goes at the end
    // of the death sequence) and the cell leaves the monster list. Popping the proxies of
    // its body comes with the monster rounds; the call is recorded (PlaceholderLog).
    void BossAIBubble_DeadGrid(BubbleWidget* bubbleItem);

    static bool IsIceCubeBubble(int32_t t);
    static bool IsLightningType(int32_t t);
    static bool IsBombBubble(int32_t t);
    static bool IsRainbowBubble(int32_t t);
    static bool IsWoodBubble(int32_t t);
    static bool IsRocketBubble(int32_t t);
    static bool IsLargeBalloon(int32_t t);
    static bool IsPaperPlane(int32_t t);
    static bool IsLargeWormBubble(int32_t t);
    static bool IsLargeTreeBalloon(int32_t t);
    static bool IsLargeOwlBubble(int32_t t);
    static bool IsLargeSnakeBubble(int32_t t);
    // The booster bubbles: bomb, rainbow, rocket.
    static bool IsItemBubble(int32_t t);
    static bool IsChargingBubble(int32_t t);
    // The collectables.
    static bool IsItemPlusBubble(int32_t t);
    // The kinds with a match area of their own.
    static bool IsSpecialBubble(int32_t t);
    // Set off by a shot landing beside them; a shot of such a kind takes its area whether
    // or not it matches.
    static bool IsMatchableWithoutColor(int32_t t);
    // A matchless shot landing beside one of these bursts it.
    static bool IsAroundMatchBubble(int32_t t);
    // The kinds a plain pop may destroy and through whose covers a colour flood passes;
    // the others give way only to the lightning, bomb and rocket areas. Kind 1000 counts
    // (`CrossBoard::cColorKind1000`).
    static bool IsDestroyType(int32_t t);

    // Tests of view objects (defined beside the view object). Whether the resolution may
    // pop the bubble: a lightning, bomb or rocket area, else `IsDestroyType` of its kind.
    static bool IsAroundMatchState(const BubbleWidget* bubble);
    // Whether a pop of `bubble` removes `cover`.
    static bool IsDeleteCover(const BubbleWidget* cover, const BubbleWidget* bubble);

    // The distance of c from the straight line through a and b, from the triangle's
    // side lengths.
    static float CalcDistance(const engine::Vector3& a, const engine::Vector3& b, const engine::Vector3& c);

    // Opens the script library `BubblePuzzle`.
    static void Register(lua_State* state);
};

}  // namespace quillon
