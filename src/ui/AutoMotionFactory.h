// Frame-stepped motions of an object in world space along a quadratic curve, a full circle
// or a cubic Bezier curve within a given time, progress shaped by an ease curve (elapsed
// fraction to path progress), optionally turning the object to face its way. Time is
// unscaled: a slowed or paused game clock does not slow them. Nothing moves until the
// returned routine runs; the start is where the object is at the routine's first step.
// The ease curve must outlive the motion. Static; main thread only.
#pragma once

#include "engine/AnimationCurve.h"
#include "engine/Math.h"
#include "engine/Routine.h"
#include "engine/Transform.h"

namespace quillon {

class AutoMotionFactory {
public:
    static constexpr float kRad2Deg = 57.29578f;

    // From the start through control point `Point0` to `endPosition`; no facing.
    static engine::Routine CurveToGlobal(engine::Transform* Source, const engine::Vector3& Point0,
                                         const engine::Vector3& endPosition, float duration,
                                         const engine::AnimationCurve& easeFunction);
    // One full circle in the x-y plane from the start (its lowest point) back to it; `sign`
    // 1 sets off towards +x, -1 towards -x.
    static engine::Routine Circle2DToGlobal(engine::Transform* Source, float radius, float duration, float sign,
                                            const engine::AnimationCurve& easeFunction, bool anglePath,
                                            float angleDiff);
    // From the start through `p1` and `p2` to `p3`.
    static engine::Routine Bezier4Global(engine::Transform* Source, const engine::Vector3& p1,
                                         const engine::Vector3& p2, const engine::Vector3& p3, float duration,
                                         const engine::AnimationCurve& easeFunction, bool anglePath,
                                         float angleDiff);
    static engine::Routine Bezier4Global(engine::Transform* Source, const engine::Vector3& p1,
                                         const engine::Vector3& p2, const engine::Vector3& p3, float duration,
                                         const engine::AnimationCurve& easeFunction) {
        return Bezier4Global(Source, p1, p2, p3, duration, easeFunction, false, 0);
    }

private:
    enum class Path : uint8_t { Curve, Circle, Bezier };
    struct Motion {
        Path path = Path::Curve;
        engine::Vector3 p1, p2, p3;  // control and end points; unused by the circle
        float radius = 0, sign = 1;
        float duration = 0;
        bool anglePath = false;
        float angleDiff = 0;
    };
    static engine::Routine Run(engine::Transform* Source, Motion motion, const engine::AnimationCurve& ease);
    static engine::Vector3 At(const Motion& motion, const engine::Vector3& p0, float e);
};

}  // namespace quillon
