// Sizes a scroll view's clip region to the space between two marker objects once the
// container's sticker has measured (and the markers have been placed), lays out the tab
// bar, the scrolled tab object and the drag collider of the VexSVSettings on its object,
// and hides the markers.
#pragma once

#include <cstdint>

#include "engine/Behaviour.h"

namespace quillon {

class StretchedSticker;
class VexSVSettings;

class ConstraintSticker : public engine::Behaviour {
    ENGINE_TYPE(ConstraintSticker, engine::Behaviour, "")
public:
    // The low four bits give the axis: 1 horizontal, 2 vertical, 3 the map.
    enum class Constraint : int32_t {
        None = 0,
        Horizontal = 1,
        Vertical = 2,
        Map = 3,
        VerticalBottom = 258,
        HorizontalCenter = 65537,
        VerticalCenter = 65538,
    };
    static const engine::Type& ConstraintType();
    // Added to the drag collider across the scroll direction.
    static constexpr float kDragMargin = 20;

    ConstraintSticker() = default;
    static void DescribeFields(engine::FieldList& fields);

    engine::Ref<engine::GameObject> kTopPosition;
    engine::Ref<engine::GameObject> kBottomPosition;
    int32_t spacing = 210;
    Constraint kConstraint = Constraint::None;
    engine::Ref<engine::GameObject> widgetContainer;

    void DoSticker();
    void SetConstraintScroll(int rawWidth, int rawHeight, Constraint constraint);

    void Awake() override;

private:
    engine::Ref<VexSVSettings> mSvSettings;
    engine::Ref<StretchedSticker> mSticker;
};

}  // namespace quillon
