/*
 * The public calls pack their arguments into a Motion and hand it to Run, the one routine that
 * moves the object. Once a frame Run adds unscaled time, passes the elapsed fraction through the
 * ease curve and asks At for the position. The Motion is copied into the routine, while the ease
 * curve is held by reference.
 */
#include "ui/AutoMotionFactory.h"

#include <algorithm>
#include <cmath>

#include "app/FPMath.h"
#include "engine/Time.h"

namespace quillon {

engine::Routine AutoMotionFactory::CurveToGlobal(engine::Transform* Source, const engine::Vector3& Point0,
                                                 const engine::Vector3& endPosition, float duration,
                                                 const engine::AnimationCurve& easeFunction) {
    Motion m;
    m.path = Path::Curve;
    m.p1 = Point0;
    m.p3 = endPosition;
    m.duration = duration;
    return Run(Source, m, easeFunction);
}

engine::Routine AutoMotionFactory::Circle2DToGlobal(engine::Transform* Source, float radius, float duration,
                                                    float sign, const engine::AnimationCurve& easeFunction,
                                                    bool anglePath, float angleDiff) {
    Motion m;
    m.path = Path::Circle;
    m.radius = radius;
    m.sign = sign;
    m.duration = duration;
    m.anglePath = anglePath;
    m.angleDiff = angleDiff;
    return Run(Source, m, easeFunction);
}

engine::Routine AutoMotionFactory::Bezier4Global(engine::Transform* Source, const engine::Vector3& p1,
                                                 const engine::Vector3& p2, const engine::Vector3& p3,
                                                 float duration, const engine::AnimationCurve& easeFunction,
                                                 bool anglePath, float angleDiff) {
    Motion m;
    m.path = Path::Bezier;
    m.p1 = p1;
    m.p2 = p2;
    m.p3 = p3;
    m.duration = duration;
    m.anglePath = anglePath;
    m.angleDiff = angleDiff;
    return Run(Source, m, easeFunction);
}

// Both curves weight their points by amounts that sum to 1; an `e` outside 0 to 1, from an ease
// that overshoots, carries on past the ends.
engine::Vector3 AutoMotionFactory::At(const Motion& m, const engine::Vector3& p0, float e) {
    const float u = 1 - e;
    switch (m.path) {
        case Path::Curve:
            return p0 * (u * u) + m.p1 * (2 * u * e) + m.p3 * (e * e);
        case Path::Circle: {
            // At `e` 0 the angle is 90 and the result is `p0`; at 0.25 it is 180, giving x +
            // radius * sign and y + radius.
            const float a = e * 360 + 90;
            return {p0.x - m.radius * FPMath::Cos(a) * m.sign, p0.y + m.radius - m.radius * FPMath::Sin(a), p0.z};
        }
        case Path::Bezier:
            break;
    }
    return p0 * (u * u * u) + m.p1 * (3 * u * u * e) + m.p2 * (3 * u * e * e) + m.p3 * (e * e * e);
}

engine::Routine AutoMotionFactory::Run(engine::Transform* Source, Motion m, const engine::AnimationCurve& ease) {
    const engine::Ref<engine::Transform> source(Source);
    const engine::Vector3 p0 = Source ? Source->position() : engine::Vector3::zero();
    // The circle leaves `p3` unset and ends where it began.
    const engine::Vector3 final = m.path == Path::Circle ? p0 : m.p3;
    float elapsed = 0;
    for (;;) {
        engine::Transform* t = source.get();
        // Tested before the step, so a duration of 0 jumps straight to the end without dividing by
        // zero, and the exact end is written even when the ease does not finish at 1.
        if (elapsed >= m.duration) {
            if (t) t->set_position(final);
            co_return;
        }
        if (!t) co_return;
        const engine::Vector3 prev = t->position();
        // Capped so that the last ease value is read at exactly 1.
        elapsed = std::min(elapsed + engine::Time::unscaledDeltaTime(), m.duration);
        const engine::Vector3 now = At(m, p0, ease.Evaluate(elapsed / m.duration));
        t->set_position(now);
        if (m.anglePath) {
            // Facing follows the step just made: a step straight up gives 90 degrees plus
            // `angleDiff`.
            const engine::Vector3 d = now - prev;
            t->set_rotation(engine::Quaternion::Euler(0, 0, std::atan2(d.y, d.x) * kRad2Deg + m.angleDiff));
        }
        co_yield nullptr;
    }
}

}  // namespace quillon
