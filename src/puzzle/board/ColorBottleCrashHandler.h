// The paint splash of a colour bottle: two splashes in the colour of the match run out of
// the bubble sideways along its row, to world x -1 and +1, and go back to the pool after
// two seconds whether or not they arrived; then the handler goes back too.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "puzzle/board/BurstHandler.h"

namespace quillon {

class ColorBottleCrashHandler : public BurstHandler {
    ENGINE_TYPE(ColorBottleCrashHandler, BurstHandler, "")
public:
    static constexpr std::string_view kTemplate = "addons/briskos/ColorBottleCrash";
    static constexpr std::string_view kSplash = "addons/briskos/DustColorBottle";
    static constexpr std::string_view kBurstPath = "Bubble/Burst";
    static constexpr std::string_view kGlowPath = "Bubble/Glow";
    static constexpr int32_t kColors = 7;
    // World x the splashes run to, and their speed in world units per second.
    static constexpr float kReach = 1;
    static constexpr float kSpeed = 2;
    static constexpr float kLife = 2;

    ColorBottleCrashHandler();
    static void DescribeFields(engine::FieldList& fields) { BurstHandler::DescribeFields(fields); }
    static ColorBottleCrashHandler* Create(engine::GameObject* parent);
    // One splash at the top of the scene; the colour is given later by PaintColor.
    static engine::GameObject* CreateExplosion(int32_t color, engine::GameObject* parent);

    // `color` 0 to 6.
    void Play(int32_t color);
    // The start colour of the splash's two particle systems, each when present; a colour
    // outside 0 to 6 logs and leaves them as they are.
    void PaintColor(engine::GameObject* colorBottle, int32_t color);

    // By bubble colour: red, green, blue, yellow, pink, orange, cyan.
    std::array<engine::Color32, kColors> matchColors;

private:
    engine::Routine CoStartAnimation(int32_t color);
    // A splash painted `color` at the handler, running to world x `x`; none when the pool gives none.
    engine::GameObject* Splash(int32_t color, float x);
};

}  // namespace quillon
