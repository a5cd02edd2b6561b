/*
 * Turns a press or drag into a bar value. A ray through the touch point is met with the widget's
 * plane, and the hit is measured along the fill direction. set_value clamps and snaps the result,
 * so a finger past either end gives 0 or 1.
 */
#include "toolkit/Slider.h"

#include "engine/Plane.h"
#include "toolkit/Camera.h"

namespace toolkit {

bool Slider::ScreenToValue(engine::Camera* camera, engine::Vector2 screenPos) {
    Widget* w = backgroundWidget ? backgroundWidget.get() : foregroundWidget.get();
    if (!w || !camera) return false;
    const auto c = w->worldCorners();
    const engine::Plane plane(engine::Vector3::Cross(c[1] - c[0], c[3] - c[0]), c[0]);
    const engine::Ray ray = camera->ScreenPointToRay({screenPos.x, screenPos.y, 0});
    float enter = 0;
    if (!plane.Raycast(ray, enter)) return false;
    // Measured in the widget's own space, so its rotation and scale drop out: x = 50 on a widget
    // from -100 to 100 gives 0.75, or 0.25 right to left.
    const engine::Vector3 p = w->transform()->InverseTransformPoint(ray.GetPoint(enter));
    const auto lc = w->localCorners();
    float v;
    switch (fillDirection) {
        case ProgressFill::LeftToRight:
            v = (p.x - lc[0].x) / (lc[2].x - lc[0].x);
            break;
        case ProgressFill::RightToLeft:
            v = 1 - (p.x - lc[0].x) / (lc[2].x - lc[0].x);
            break;
        case ProgressFill::BottomToTop:
            v = (p.y - lc[0].y) / (lc[1].y - lc[0].y);
            break;
        default:
            v = 1 - (p.y - lc[0].y) / (lc[1].y - lc[0].y);
            break;
    }
    set_value(v);
    return true;
}

void Slider::OnPress(bool isPressed) {
    // A release changes nothing; the value stays where the last press or drag put it.
    if (isPressed && Camera::currentTouch) ScreenToValue(Camera::currentCamera, Camera::currentTouch->pos);
}

void Slider::OnDrag(engine::Vector2) {
    if (Camera::currentTouch) ScreenToValue(Camera::currentCamera, Camera::currentTouch->pos);
}

}  // namespace toolkit
