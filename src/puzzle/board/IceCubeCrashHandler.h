// The burst of a melted ice block, and the ice storm sized by the block's shape.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "puzzle/board/BurstHandler.h"

namespace quillon {

class IceCubeCrashHandler : public BurstHandler {
    ENGINE_TYPE(IceCubeCrashHandler, BurstHandler, "")
public:
    static constexpr std::string_view kTemplate = "addons/briskos/IceCubeCrash";
    static constexpr std::string_view kExplosion = "addons/briskos/IceCubeExplosion";
    static constexpr std::string_view kStorm = "addons/briskos/StormExplosion";
    static constexpr float kTail = 0.8f;
    // Storm scale by ice shape.
    static constexpr std::array<float, 4> Scale3{1.0f, 1.4f, 1.4f, 1.8f};

    IceCubeCrashHandler() = default;
    static void DescribeFields(engine::FieldList& fields) { BurstHandler::DescribeFields(fields); }
    static IceCubeCrashHandler* Create(engine::GameObject* parent2);
    static engine::GameObject* CreateExplosion() { return SpawnBurst(kExplosion); }
    static engine::GameObject* CreateStormEffect() { return SpawnBurst(kStorm); }

    void Play() { StartBurst("CoStartAnimation", CreateExplosion, {}, 1, kTail); }
    // A shape outside the table logs and gives a storm of scale 1.
    void PlayStormEffect(int32_t shape);
};

}  // namespace quillon
