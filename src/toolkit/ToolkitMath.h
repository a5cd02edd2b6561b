// The toolkit's math: frame-rate independent springs, and the bounds of the widgets
// under a transform.
#pragma once

#include "engine/Bounds.h"
#include "engine/Math.h"
#include "engine/Transform.h"

namespace toolkit {

class ToolkitMath {
public:
    // The springs step in milliseconds: a frame of `deltaTime` seconds (at most 1) is
    // n = round(deltaTime × 1000) steps (halves to even), each moving 0.001 × strength of
    // the way that is left.

    // The fraction of the way a spring of `strength` covers in `deltaTime`.
    static float SpringLerp(float strength, float deltaTime);
    // `from` moved toward `to` by a spring.
    static float SpringLerp(float from, float to, float strength, float deltaTime);
    static engine::Vector3 SpringLerp(const engine::Vector3& from, const engine::Vector3& to, float strength,
                                      float deltaTime);
    // Slows `velocity` down by a spring and gives the displacement of the frame.
    static engine::Vector3 SpringDampen(engine::Vector3& velocity, float strength, float deltaTime);
    static engine::Vector2 SpringDampen(engine::Vector2& velocity, float strength, float deltaTime);

    // The box around every enabled widget on `content` and below it, in `relativeTo`'s
    // space; a zero box at the origin when there is none.
    static engine::Bounds CalculateRelativeWidgetBounds(const engine::Transform* relativeTo,
                                                        const engine::Transform* content);
    // The same in world space.
    static engine::Bounds CalculateAbsoluteWidgetBounds(const engine::Transform* content);
};

}  // namespace toolkit
