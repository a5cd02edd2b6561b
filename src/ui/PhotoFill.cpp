/*
 * Sizes a picture widget so that it covers the distance between two marker objects. Awake finds
 * the parts and subscribes DoSticker to the sticker on Container; DoSticker then measures the
 * markers, enlarges one side of the widget as scalingInt asks, and hides the markers.
 */
#include "ui/PhotoFill.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/GameObject.h"
#include "ui/StretchedSticker.h"

namespace quillon {
namespace {

// Sides stay even, so that the picture's centre falls on a whole pixel.
int Even(int n) { return n % 2 == 0 ? n : n + 1; }

int Span(float to, float from) { return Even(std::abs(static_cast<int>(std::ceil(to - from)))); }

}  // namespace

const engine::Type& PhotoFill::ScalingType() {
    static const engine::Type type("PhotoFill", "PhotoFillScaling", {{"None", 0}, {"Landscape", 1}, {"Portrait", 2}});
    return type;
}

void PhotoFill::DescribeFields(engine::FieldList& fields) {
    Behaviour::DescribeFields(fields);
    fields.Field("bottomPosition", &PhotoFill::bottomPosition)
        .Field("topPosition", &PhotoFill::topPosition)
        .Field("Container", &PhotoFill::Container)
        .Field("scalingInt", &PhotoFill::scalingInt, ScalingType());
}

void PhotoFill::Awake() {
    mTransformCache = transform();
    mCollider = GetComponent<engine::BoxCollider>();
    mDragControl = GetComponent<toolkit::Widget>();
    const engine::GameObject* container = Container.get();
    mSticker = container ? container->GetComponent<StretchedSticker>() : nullptr;
    StretchedSticker::Subscribe(mSticker.get(), UICallback<>::Bind<&PhotoFill::DoSticker>(this), true);
}

void PhotoFill::DoSticker() {
    const engine::GameObject* container = Container.get();
    // Tried again here in case the sticker was not yet on the container during Awake.
    if (!mSticker && container) mSticker = container->GetComponent<StretchedSticker>();
    toolkit::Widget* widget = mDragControl.get();
    engine::GameObject* top = topPosition.get();
    engine::GameObject* bottom = bottomPosition.get();
    const engine::Transform* own = mTransformCache.get();
    if (!container || !mSticker || !widget || !top || !bottom || !own) return;
    // Both markers are brought into this object's local space, so the distance does not depend on
    // where the object stands or how it is scaled.
    const engine::Vector3 T = own->InverseTransformPoint(top->transform()->position());
    const engine::Vector3 B = own->InverseTransformPoint(bottom->transform()->position());
    widget->set_aspect(toolkit::Aspect::Free);
    widget->MakePixelPerfect();
    if (scalingInt == PhotoFillScaling::Landscape) {
        // The span can only enlarge the side: a width of 100 with a span of 240 becomes 240, with
        // a span of 80 it stays 100. With None, neither side is changed after MakePixelPerfect.
        widget->set_width(std::max(widget->width(), Span(T.x, B.x)));
    } else if (scalingInt == PhotoFillScaling::Portrait) {
        widget->set_height(std::max(widget->height(), Span(T.y, B.y)));
    }
    top->SetActive(false);
    bottom->SetActive(false);
}

}  // namespace quillon
