// Flights of collectible icons to their counters, trailed by stars. The flight's callback
// is where the board's visuals hand control back to game logic: it runs when the icon
// arrives, with the bubble type of the cell, and the bubble view credits the collectible
// there. Also spawns bare icons and star trails for other screens. Static; main thread only.
//
// An icon that cannot be spawned (no template, a shape outside the table, an empty pool)
// is credited at once, so a collectible is never lost; a trail without the particle
// component still goes back to the pool when it arrives.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "engine/GameObject.h"
#include "engine/Math.h"

namespace quillon {

class CoinRouteeHandler {
public:
    // Called with the bubble type of the flight; a plain function, so that a flight's
    // closure stays inside its tween.
    using Callback = void (*)(int32_t bubbleType);

    static constexpr std::array<std::string_view, 5> ShapeUri{
        "addons/briskos/CoinShape", "addons/briskos/RocketShape", "addons/briskos/BombShape",
        "addons/briskos/RainbowShape", "addons/briskos/JuiceCupShape"};
    static constexpr std::string_view kGoldShape = "addons/briskos/BubbleGold";
    static constexpr std::string_view kStarFlow = "addons/briskos/StarFlow";
    // The middle point of a flight lies this far off the straight line, in world units.
    static constexpr engine::Vector3 kBend{0.05f, -0.05f, 0};
    static constexpr int kPathResolution = 10;
    static constexpr float kTrailReturn = 4;

    // An icon of `shape` (0 to 4) under `parent2`, or none (logged for a shape outside the table).
    static engine::GameObject* CreateCoin(engine::GameObject* parent2, int32_t shape);
    // As CreateCoin, with the gold bubble for shape 0.
    static engine::GameObject* CreateShape(engine::GameObject* parent2, int32_t shape);
    static engine::GameObject* CreateStarFlow(engine::GameObject* parent2);

    // Flies an icon of `shape` from `from` to `to` at `pathSpeed` units per second with a
    // star trail; on arrival the icon goes back to the pool and `callback(bubbleType)` runs.
    static void AnimationCoin(engine::GameObject* parent2, int32_t shape, const engine::Vector3& from,
                              const engine::Vector3& to, float pathSpeed, int32_t bubbleType, Callback callback);
    // A star trail along `path`: `Speed` units per second when `IsSpeedBased`, else seconds.
    static void AnimationStarFlow(std::span<const engine::Vector3> path, float Speed, bool IsSpeedBased);

    // Scratch path of the flights, rewritten by each one (the path tweens copy it).
    static inline std::array<engine::Vector3, 3> Vector3ArrayPath{};

private:
    static engine::GameObject* Spawn(engine::GameObject* parent2, std::string_view file);
};

}  // namespace quillon
