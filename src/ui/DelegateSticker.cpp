/*
 * Aligns an object to its container's area after the container's sticker has measured. Awake
 * subscribes DoSticker, which builds the area from the raw size, scale and position of the
 * container, picks a point by `side`, adds the padding and writes the rounded result as the local
 * position. References missing at Awake are looked up again on each layout.
 */
#include "ui/DelegateSticker.h"

#include <cmath>

#include "engine/GameObject.h"
#include "ui/StretchedSticker.h"

namespace quillon {

const engine::Type& DelegateSticker::SideType() {
    static const engine::Type type("DelegateSticker", "Side",
                                   {{"None", 0},
                                    {"Top", 1},
                                    {"Bottom", 2},
                                    {"Left", 3},
                                    {"Right", 4},
                                    {"Center", 5},
                                    {"TopLeft", 6},
                                    {"TopRight", 7},
                                    {"BottomLeft", 8},
                                    {"BottomRight", 9}});
    return type;
}

void DelegateSticker::DescribeFields(engine::FieldList& fields) {
    Behaviour::DescribeFields(fields);
    fields.Field("widgetContainer", &DelegateSticker::widgetContainer)
        .Field("side", &DelegateSticker::side, SideType())
        .Field("borderPadding", &DelegateSticker::borderPadding);
}

void DelegateSticker::Awake() {
    mTrans = transform();
    engine::GameObject* container = widgetContainer.get();
    mSticker = container ? container->GetComponent<StretchedSticker>() : nullptr;
    StretchedSticker::Subscribe(mSticker.get(), UICallback<>::Bind<&DelegateSticker::DoSticker>(this), false);
}

void DelegateSticker::OnEnable() { mTrans = transform(); }

void DelegateSticker::DoSticker() {
    engine::GameObject* container = widgetContainer.get();
    // The sticker may have been added to the container after Awake.
    if (!mSticker && container) mSticker = container->GetComponent<StretchedSticker>();
    const StretchedSticker* sticker = mSticker.get();
    engine::Transform* t = mTrans ? mTrans.get() : transform();
    // Without these the object keeps its place and mPadRect its last value.
    if (!container || !sticker || !t) return;
    // These are local values, so the area lies in the space of the container's parent. The result
    // is used as this object's local position, which fits when both objects share that space.
    const engine::Vector3 s = container->transform()->localScale();
    const engine::Vector3 p = container->transform()->localPosition();
    const float width = s.x * static_cast<float>(sticker->rawWidth());
    const float height = s.y * static_cast<float>(sticker->rawHeight());
    // A raw size of 100 by 50 at scale 2 and position (10, 0) gives the rectangle x = -90, y =
    // -50, width 200, height 100; Top then picks (10, 50).
    mPadRect = {p.x - width / 2, p.y - height / 2, width, height};
    const float xMin = mPadRect.xMin(), xMax = mPadRect.xMax();
    const float yMin = mPadRect.yMin(), yMax = mPadRect.yMax();
    const float cx = (xMin + xMax) / 2, cy = (yMin + yMax) / 2;
    // The bottom-left corner is the starting value, kept for None, BottomLeft and a number outside
    // the enum.
    engine::Vector2 at{xMin, yMin};
    switch (side) {
        case Side::Top:
            at = {cx, yMax};
            break;
        case Side::Bottom:
            at = {cx, yMin};
            break;
        case Side::Left:
            at = {xMin, cy};
            break;
        case Side::Right:
            at = {xMax, cy};
            break;
        case Side::Center:
            at = {cx, cy};
            break;
        case Side::TopLeft:
            at = {xMin, yMax};
            break;
        case Side::TopRight:
            at = {xMax, yMax};
            break;
        case Side::BottomRight:
            at = {xMax, yMin};
            break;
        case Side::None:
        case Side::BottomLeft:
        default:
            break;
    }
    // Added with the same sign on every side: a positive x moves right, so an inset from the right
    // edge needs a negative one.
    at += borderPadding;
    // Whole units; halves go to the even neighbour (the default rounding mode).
    const engine::Vector3 next{std::nearbyint(at.x), std::nearbyint(at.y), std::nearbyint(t->localPosition().z)};
    // Writes only on a change, so a repeated layout with the same measure leaves the transform
    // alone.
    if (!(next == t->localPosition())) t->set_localPosition(next);
}

}  // namespace quillon
