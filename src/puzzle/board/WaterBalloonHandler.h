// The view of the water kinds: the water balloon, the water bomb and the water-fog
// cover, each one balloon sprite hung under the cell's view object.
#pragma once

#include <string_view>

#include "engine/Behaviour.h"
#include "toolkit/Sprite.h"

namespace quillon {

class WaterBalloonHandler : public engine::Behaviour {
    ENGINE_TYPE(WaterBalloonHandler, engine::Behaviour, "")
public:
    static constexpr std::string_view kTemplate = "addons/briskos/WaterBalloon";
    static constexpr std::string_view kWaterBombTemplate = "addons/briskos/WaterBomb";
    static constexpr std::string_view kWaterFogTemplate = "addons/briskos/WaterFog";

    WaterBalloonHandler() = default;
    static void DescribeFields(engine::FieldList& fields) { Behaviour::DescribeFields(fields); }
    static WaterBalloonHandler* Create(engine::GameObject* parent);
    static WaterBalloonHandler* CreateWaterBomb(engine::GameObject* parent);
    static WaterBalloonHandler* CreateWaterFog(engine::GameObject* parent);

    // The balloon shows `name` at its natural size.
    void SetSprite(std::string_view name);

    engine::Ref<toolkit::Sprite> mBalloon;  // child "BBL"
    engine::Ref<engine::Transform> mTrans;

protected:
    void Awake() override;
};

}  // namespace quillon
