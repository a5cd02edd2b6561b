// A progress bar the finger sets: a press or drag on its object takes the value from
// where the finger meets the bar's background (else foreground) widget.
#pragma once

#include "engine/Camera.h"
#include "toolkit/EventReceiver.h"
#include "toolkit/ProgressBar.h"

namespace toolkit {

class Slider : public ProgressBar, public EventReceiver {
    ENGINE_TYPE(Slider, ProgressBar, "Toolkit")
public:
    Slider() = default;

    // Sets the value from a screen point seen by `camera`; false when the ray misses the bar's plane.
    bool ScreenToValue(engine::Camera* camera, engine::Vector2 screenPos);

    void OnPress(bool isPressed) override;
    void OnDrag(engine::Vector2 delta) override;
};

}  // namespace toolkit
