/*
 * Keeps a widget, and optionally its box collider, as large as the area a sticker measured. Awake
 * looks up the components and subscribes DoSticker; DoSticker works out one width and height and
 * gives the same pair to both, so the clickable box matches the picture.
 */
#include "ui/ResizeBoxSticker.h"

#include <cmath>

#include "engine/GameObject.h"
#include "ui/StretchedSticker.h"

namespace quillon {
namespace {

// Whole units, halves to the even neighbour (the default rounding mode), kept in int range.
int WholeUnits(float v) { return StickerUnits(std::nearbyint(v)); }

}  // namespace

void ResizeBoxSticker::DescribeFields(engine::FieldList& fields) {
    Behaviour::DescribeFields(fields);
    fields.Field("widgetContainer", &ResizeBoxSticker::widgetContainer)
        .Field("autoResizeBoxCollider", &ResizeBoxSticker::autoResizeBoxCollider)
        .Field("borderPadding", &ResizeBoxSticker::borderPadding);
}

void ResizeBoxSticker::Awake() {
    mWidget = GetComponent<toolkit::Widget>();
    mCollider = GetComponent<engine::BoxCollider>();
    engine::GameObject* container = widgetContainer.get();
    mSticker = container ? container->GetComponent<StretchedSticker>() : nullptr;
    StretchedSticker::Subscribe(mSticker.get(), UICallback<>::Bind<&ResizeBoxSticker::DoSticker>(this), false);
}

void ResizeBoxSticker::DoSticker() {
    engine::GameObject* container = widgetContainer.get();
    // The sticker may have been added to the container after Awake, so a missing one is looked up
    // again.
    if (!mSticker && container) mSticker = container->GetComponent<StretchedSticker>();
    const StretchedSticker* sticker = mSticker.get();
    if (!container || !sticker) return;
    const engine::Vector3 s = container->transform()->localScale();
    // Padding comes off before scaling and the overlap is added after rounding, so the overlap is
    // not scaled: raw width 1001, padding 20 and scale 0.5 give 490.5, rounded to 490, plus 8 is
    // 498.
    const int w = WholeUnits(s.x * (static_cast<float>(sticker->rawWidth()) - borderPadding.x)) + kOverlap;
    const int h = WholeUnits(s.y * (static_cast<float>(sticker->rawHeight()) - borderPadding.y)) + kOverlap;
    toolkit::Widget* widget = mWidget.get();
    if (engine::BoxCollider* box = mCollider.get(); box && autoResizeBoxCollider) {
        box->set_size({static_cast<float>(w), static_cast<float>(h), 0});
        if (widget) {
            const engine::Vector2 po = widget->pivotOffset();
            // The centre is shifted by the pivot so the box covers the widget: at width 100 a
            // pivot offset of 0 puts it at x 50, an offset of 0.5 at 0. Its depth is kept.
            box->set_center(
                {static_cast<float>(w) * (0.5f - po.x), static_cast<float>(h) * (0.5f - po.y), box->center().z});
        }
    }
    if (widget) {
        widget->autoResizeBoxCollider = false;
        widget->set_width(w);
        widget->set_height(h);
    }
}

}  // namespace quillon
