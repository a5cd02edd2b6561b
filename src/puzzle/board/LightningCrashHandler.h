// The lightning bolt of a lightning bubble: a horizontal line across the board at the
// cell's height, from world x -1 to 1 (wider than the portrait screen).
#pragma once

#include <string_view>

#include "puzzle/board/BurstHandler.h"

namespace quillon {

class LightningCrashHandler : public BurstHandler {
    ENGINE_TYPE(LightningCrashHandler, BurstHandler, "")
public:
    static constexpr std::string_view kTemplate = "addons/briskos/LightningCrash";
    static constexpr std::string_view kTrail = "addons/briskos/LightningTrail";
    static constexpr float kTail = 0.2f;
    static constexpr float kHalfWidth = 1;
    static constexpr float kInterval = 0.08f;

    LightningCrashHandler() = default;
    static void DescribeFields(engine::FieldList& fields) { BurstHandler::DescribeFields(fields); }
    static LightningCrashHandler* Create(engine::GameObject* parent2);
    static engine::GameObject* CreateLightning() { return SpawnBurst(kTrail); }

    void Play();

private:
    engine::Routine CoStartAnimation();
};

}  // namespace quillon
