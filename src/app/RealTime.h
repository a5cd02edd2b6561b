// The unscaled clock, for UI motion that must keep running while game time is slowed
// or paused (scroll views, spring scrolling).
#pragma once

namespace quillon {

class RealTime {
public:
    static float time();       // unscaled seconds since start
    static float deltaTime();  // unscaled duration of the last frame, seconds
};

}  // namespace quillon
