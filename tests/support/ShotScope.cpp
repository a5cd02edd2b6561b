/*
 * Turns an angle and a reach into a touch point: 0 degrees is right of the muzzle, 90 above it.
 */
#include "support/ShotScope.h"

#include <cmath>
#include <numbers>

namespace testsupport {

engine::Vector2 ShotScope::AimPoint(float degrees, float reach) const {
    const double a = degrees * std::numbers::pi / 180;
    const engine::Vector3 m = Muzzle();
    return ScreenOfTop({m.x + static_cast<float>(reach * std::cos(a)), m.y + static_cast<float>(reach * std::sin(a)), 0});
}

}  // namespace testsupport
