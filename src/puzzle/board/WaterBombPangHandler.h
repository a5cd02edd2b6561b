// The generic pang burst of a popped special bubble and the blood burst of a dying monster.
#pragma once

#include <string_view>

#include "puzzle/board/BurstHandler.h"

namespace quillon {

// Both bursts run through the inherited StartBurst and share the tail of 0.8; they differ in the
// routine name, the spawning function and the name passed with them.
class WaterBombPangHandler : public BurstHandler {
    ENGINE_TYPE(WaterBombPangHandler, BurstHandler, "")
public:
    static constexpr std::string_view kTemplate = "addons/briskos/WaterBombPang";
    static constexpr std::string_view kExplosion = "addons/briskos/BubbleExplosion";
    static constexpr std::string_view kBloodFill = "addons/briskos/BloodExplosion";
    static constexpr float kTail = 0.8f;

    WaterBombPangHandler() = default;
    static void DescribeFields(engine::FieldList& fields) { BurstHandler::DescribeFields(fields); }
    static WaterBombPangHandler* Create(engine::GameObject* parent2);
    // Static and without parameters, so that Play can hand it over as a plain function.
    static engine::GameObject* CreateExplosion() { return SpawnBurst(kExplosion); }
    static engine::GameObject* CreateBloodFill() { return SpawnBurst(kBloodFill); }

    // The spawning function is passed, not called, which leaves the moment of spawning to
    // StartBurst.
    void Play() { StartBurst("CoStartAnimation", CreateExplosion, "BubbleExplosion", 1, kTail); }
    void PlayBloodFill() { StartBurst("CoStartBloodFill", CreateBloodFill, "BloodExplosion", 1, kTail); }
};

}  // namespace quillon
