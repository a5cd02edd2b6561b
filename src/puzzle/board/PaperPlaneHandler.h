// The view of a paper plane: a balloon sprite and the plane, hung under the cell's view
// object.
#pragma once

#include <string_view>

#include "engine/Behaviour.h"
#include "toolkit/Sprite.h"

namespace quillon {

class PaperPlaneHandler : public engine::Behaviour {
    ENGINE_TYPE(PaperPlaneHandler, engine::Behaviour, "")
public:
    static constexpr std::string_view kTemplate = "addons/briskos/PaperPlaneBubble";

    PaperPlaneHandler() = default;
    static void DescribeFields(engine::FieldList& fields) { Behaviour::DescribeFields(fields); }
    static PaperPlaneHandler* Create(engine::GameObject* parent);

    // The balloon shows `name` at its natural size.
    void SetSprite(std::string_view name);

    engine::Ref<toolkit::Sprite> mItem;     // child "key"
    engine::Ref<toolkit::Sprite> mBalloon;  // child "BBL"
    engine::Ref<engine::Transform> mTransformCache;

protected:
    void Awake() override;
};

}  // namespace quillon
