// Sizes the widget on its object (and, when asked, its box collider) to its container's
// measured area, scaled as the container is, plus 8 units each way.
#pragma once

#include "engine/Behaviour.h"
#include "engine/Collider.h"
#include "engine/Math.h"
#include "toolkit/Widget.h"

namespace quillon {

class StretchedSticker;

class ResizeBoxSticker : public engine::Behaviour {
    ENGINE_TYPE(ResizeBoxSticker, engine::Behaviour, "")
public:
    // Added to each side of the measure.
    static constexpr int kOverlap = 8;

    ResizeBoxSticker() = default;
    static void DescribeFields(engine::FieldList& fields);

    engine::Ref<engine::GameObject> widgetContainer;
    bool autoResizeBoxCollider = false;
    engine::Vector2 borderPadding;

    void DoSticker();

    void Awake() override;

private:
    engine::Ref<toolkit::Widget> mWidget;
    engine::Ref<engine::BoxCollider> mCollider;
    engine::Ref<StretchedSticker> mSticker;
};

}  // namespace quillon
