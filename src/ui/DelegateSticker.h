// Places its object on a side, a corner or the centre of its container's measured area
// (the container's StretchedSticker's measure, scaled and centred as the container is).
#pragma once

#include <cstdint>

#include "engine/Behaviour.h"
#include "engine/Math.h"

namespace quillon {

class StretchedSticker;

class DelegateSticker : public engine::Behaviour {
    ENGINE_TYPE(DelegateSticker, engine::Behaviour, "")
public:
    enum class Side : int32_t {
        None = 0,
        Top = 1,
        Bottom = 2,
        Left = 3,
        Right = 4,
        Center = 5,
        TopLeft = 6,
        TopRight = 7,
        BottomLeft = 8,
        BottomRight = 9,
    };
    static const engine::Type& SideType();

    DelegateSticker() = default;
    static void DescribeFields(engine::FieldList& fields);

    // The object that holds the StretchedSticker.
    engine::Ref<engine::GameObject> widgetContainer;
    Side side = Side::None;
    engine::Vector2 borderPadding;
    // The container's area at the last layout: x, y of its bottom-left corner, size.
    engine::Rect mPadRect;

    void DoSticker();

    void Awake() override;
    void OnEnable() override;

private:
    engine::Ref<engine::Transform> mTrans;
    engine::Ref<StretchedSticker> mSticker;
};

}  // namespace quillon
