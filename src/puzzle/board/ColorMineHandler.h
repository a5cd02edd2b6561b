// The view of a colour mine: the mine sprite of its colour and a glow that comes and
// goes, hung under the mine's view object. The glow comes with the special views.
#pragma once

#include <string_view>

#include "engine/Behaviour.h"
#include "toolkit/Sprite.h"

namespace quillon {

class ColorMineHandler : public engine::Behaviour {
    ENGINE_TYPE(ColorMineHandler, engine::Behaviour, "")
public:
    static constexpr std::string_view kTemplate = "addons/briskos/ColorMine";

    ColorMineHandler() = default;
    static void DescribeFields(engine::FieldList& fields) { Behaviour::DescribeFields(fields); }
    static ColorMineHandler* Create(engine::GameObject* parent);

    // The mine shows `file` at its natural size.
    void SetSprite(std::string_view file);

    engine::Ref<toolkit::Sprite> mColorMine;  // child "BBL"
    engine::Ref<toolkit::Sprite> mGlow;       // child "GLOW"
    float mTime = 0;                          // seconds counted towards the next glow
    bool mIsAnimation = false;                // a glow runs, or the glow is stopped
    engine::Ref<engine::Transform> mTransformCache;

protected:
    void Awake() override;
};

}  // namespace quillon
