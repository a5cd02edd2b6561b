// The trail of a colour mine to one popping bubble of its colour: a lightning line from
// the mine whose head, this handler's own object, runs to the popping bubble at a given
// speed. The line goes back to the pool when the head arrives; the handler goes back
// 0.6 s after it played, whether or not the head arrived.
#pragma once

#include <string_view>

#include "engine/Math.h"
#include "puzzle/board/BurstHandler.h"

namespace quillon {

class ColorMineCrashHandler : public BurstHandler {
    ENGINE_TYPE(ColorMineCrashHandler, BurstHandler, "")
public:
    static constexpr std::string_view kTemplate = "addons/briskos/ColorMineCrash";
    static constexpr std::string_view kLightning = "addons/briskos/LightningMine";
    static constexpr float kLife = 0.6f;

    ColorMineCrashHandler() = default;
    static void DescribeFields(engine::FieldList& fields) { BurstHandler::DescribeFields(fields); }
    static ColorMineCrashHandler* Create(engine::GameObject* parent);
    // The line, at the top of the scene when `parent` is none; none when the pool gives none.
    static engine::GameObject* CreateLightning(engine::GameObject* parent);

    // The head runs from world position `from` to where the handler stands, `speed` world
    // units per second.
    void Play(const engine::Vector3& from, float speed);

private:
    engine::Routine CoStartAnimation(engine::Vector3 from, float speed);
};

}  // namespace quillon
