/*
 * Passes the engine's unscaled time and frame duration through unchanged.
 */
#include "app/RealTime.h"

#include "engine/Time.h"

namespace quillon {

float RealTime::time() { return engine::Time::unscaledTime(); }

float RealTime::deltaTime() { return engine::Time::unscaledDeltaTime(); }

}  // namespace quillon
