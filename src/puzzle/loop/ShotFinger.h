// One shot fired the way a player fires it: finger 0 goes down on the board at a point
// along an angle from the muzzle, stays still for at least 0.2 s of stepped time and is
// lifted. The level runner and the tests fire through it, one Step() a frame, so a shot
// takes the road a touch takes (touch dispatcher, input step, release rule, flight).
// Main thread only.
#pragma once

#include "engine/Object.h"
#include "engine/Math.h"

namespace quillon {

class BubblePuzzle;

class ShotFinger {
public:
    // Board units from the muzzle to the touch point.
    static constexpr float kReach = 300;
    static constexpr float kHoldSeconds = 0.2f;
    // Frames after the release in which the input step may still take it.
    static constexpr int kReleaseFrames = 3;

    explicit ShotFinger(BubblePuzzle* puzzle);

    // Presses finger 0 at the screen point of the touch for `angleDegrees` (from the
    // positive x axis, counter-clockwise, as the aim takes it) at `fps` frames a second.
    // False when there is no controller, board, muzzle or UI camera to aim with.
    bool Begin(float angleDegrees, float fps);
    // Once a frame, after the frame.
    void Step();
    bool done() const { return mDone; }
    // The shooter went to `Move`: the release was taken as a shot.
    bool fired() const { return mFired; }
    // The screen point pressed.
    engine::Vector2 point() const { return mPoint; }

private:
    engine::Ref<BubblePuzzle> mPuzzle;
    engine::Vector2 mPoint{};
    int mHoldFrames = 0;
    int mHeld = 0;
    int mAfterRelease = 0;
    bool mPressed = false;
    bool mReleased = false;
    bool mFired = false;
    bool mDone = false;
};

}  // namespace quillon
