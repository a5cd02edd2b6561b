// The pop-in slide that the rabbit show and the gained stars share: an object starts at
// the first point of a three-point path at some scale, takes unit scale within a fixed
// time and, at the same moment, moves along the path at a fixed speed (straight
// segments, easing in). The sequence goes under the object's key, and what ran under
// that key before is completed first, so a reused object never slides twice.
#pragma once

#include <array>
#include <string_view>

#include "engine/Math.h"
#include "engine/Transform.h"

namespace quillon::PopSlide {

constexpr int kPathResolution = 10;

// `path` is copied by the path tween. `withCallbacks` decides whether the completed
// tweens of `key` run their callbacks.
void Play(engine::Transform* t, const std::array<engine::Vector3, 3>& path, float startScale, float scaleSeconds,
          float speed, std::string_view key, bool withCallbacks);

}  // namespace quillon::PopSlide
