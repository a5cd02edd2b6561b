// The view of a winged balloon: a balloon of the cell's colour between a front and a
// back wing, driven by the animation controller on its root (the state "wingIdle" and
// the boolean "fly"). The bubble view object keeps the controller, not this view, so the
// winged balloon goes back to the pool through the controller.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/Behaviour.h"
#include "toolkit/Sprite.h"

namespace quillon {

class WingBalloonHandler : public engine::Behaviour {
    ENGINE_TYPE(WingBalloonHandler, engine::Behaviour, "")
public:
    static constexpr std::string_view kTemplate = "addons/briskos/WingBalloon";

    WingBalloonHandler() = default;
    static void DescribeFields(engine::FieldList& fields) { Behaviour::DescribeFields(fields); }
    static WingBalloonHandler* CreateWing(engine::GameObject* parent);

    // The balloon's sprite name only; its size stays.
    void SetSprite(std::string_view name);
    // Balloon `value`, front wing `value` + 1, back wing `value` − 1.
    void SetWingDepth(int32_t value);

    engine::Ref<toolkit::Sprite> wing0;     // child "wing0", the front wing
    engine::Ref<toolkit::Sprite> wing1;     // child "wing1", the back wing, hidden at creation
    engine::Ref<toolkit::Sprite> mBalloon;  // child "BBL"
    engine::Ref<engine::Transform> mTrans;

protected:
    void Awake() override;
};

}  // namespace quillon
