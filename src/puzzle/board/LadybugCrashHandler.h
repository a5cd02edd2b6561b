// The leaves burst of a popped leaves bubble.
#pragma once

#include <string_view>

#include "puzzle/board/BurstHandler.h"

namespace quillon {

// Supplies the templates and the tail time for a leaves burst and leaves the running of it to
// BurstHandler.
class LadybugCrashHandler : public BurstHandler {
    ENGINE_TYPE(LadybugCrashHandler, BurstHandler, "")
public:
    static constexpr std::string_view kTemplate = "addons/briskos/LadybugCrash";
    static constexpr std::string_view kExplosion = "addons/briskos/LeavesExplosion";
    static constexpr float kTail = 0.2f;

    LadybugCrashHandler() = default;
    static void DescribeFields(engine::FieldList& fields) { BurstHandler::DescribeFields(fields); }
    static LadybugCrashHandler* Create(engine::GameObject* parent2);
    static engine::GameObject* CreateExplosion() { return SpawnBurst(kExplosion); }

    // CreateExplosion is passed as a function and not called here, so the effect object is spawned
    // by the burst code when it needs one.
    void Play() { StartBurst("CoStartAnimation", CreateExplosion, {}, 1, kTail); }
};

}  // namespace quillon
