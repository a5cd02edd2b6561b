// The pop burst of one bubble: the juice splash of a bubble colour or the plain bubble
// burst, and the cloud, wood and stone bursts. The handler spawns its effect object at the
// top of the scene where it stands, returns it after a second (or lets the effect's own
// particle handler return itself) and goes back to its pool after a tail time.
#pragma once

#include <cstdint>
#include <string_view>

#include "puzzle/board/BurstHandler.h"

namespace quillon {

class MatchAnimationHandler : public BurstHandler {
    ENGINE_TYPE(MatchAnimationHandler, BurstHandler, "")
public:
    static constexpr std::string_view kTemplate = "addons/briskos/MatchAnimation";
    static constexpr std::string_view kJuiceExplosion = "addons/briskos/JuiceExplosion";
    static constexpr std::string_view kBubbleExplosion = "addons/briskos/BubbleExplosion";
    static constexpr std::string_view kCloudEffect = "addons/briskos/CloudExplosion";
    static constexpr std::string_view kWoodEffect = "addons/briskos/WoodExplosion";
    static constexpr std::string_view kStoneEffect = "addons/briskos/StoneExplosion";
    // Colours below this are bubble colours with a juice splash.
    static constexpr int32_t kJuiceColors = 7;
    static constexpr float kEffectTime = 1;
    static constexpr float kColorTail = 2;
    static constexpr float kCloudTail = 0.8f;
    static constexpr float kWoodTail = 0.8f;
    static constexpr float kStoneTail = 2;

    MatchAnimationHandler() = default;
    static void DescribeFields(engine::FieldList& fields) { BurstHandler::DescribeFields(fields); }
    static MatchAnimationHandler* Create(engine::GameObject* parent);
    // The juice splash for a bubble colour, else the plain bubble burst; none when the pool gives none.
    static engine::GameObject* CreateExplosion(int32_t color) {
        return SpawnBurst(IsJuice(color) ? kJuiceExplosion : kBubbleExplosion);
    }
    static engine::GameObject* CreateCloudEffect() { return SpawnBurst(kCloudEffect); }
    static engine::GameObject* CreateWoodEffect() { return SpawnBurst(kWoodEffect); }
    static engine::GameObject* CreateStoneEffect() { return SpawnBurst(kStoneEffect); }

    // `color` 0 to 6 splashes juice of that colour; 7 and above, and a negative colour
    // (logged once), give the plain bubble burst.
    void Play(int32_t color);
    void PlayCloudEffect();
    void PlayWoodEffect();
    void PlayStoneEffect();

private:
    static bool IsJuice(int32_t color) { return color >= 0 && color < kJuiceColors; }
    engine::Routine CoStartAnimation(int32_t color);
    engine::Routine CoStartEffect(Spawner spawn, float tail);
};

}  // namespace quillon
