/*
 * Turns an angle into a touch and plays it out over several frames. Begin computes the screen
 * point and presses; the Step calls that follow count the hold, lift the finger, then watch the
 * shooter state for the shot. At 60 frames a second the 12th Step lifts, and the 15th gives up if
 * no shot was seen by then.
 */
#include "puzzle/loop/ShotFinger.h"

#include <cmath>
#include <numbers>

#include "engine/Camera.h"
#include "engine/Input.h"
#include "puzzle/board/CrossBoard.h"
#include "puzzle/loop/BubblePuzzle.h"
#include "toolkit/Camera.h"
#include "ui/OrlUI2DParent.h"

namespace quillon {

ShotFinger::ShotFinger(BubblePuzzle* puzzle) : mPuzzle(puzzle) {}

bool ShotFinger::Begin(float angleDegrees, float fps) {
    *this = ShotFinger(mPuzzle.get());
    // Set before the checks, so a Begin that fails leaves the finger done and not fired, and Step
    // does nothing.
    mDone = true;
    const BubblePuzzle* puzzle = mPuzzle.get();
    const CrossBoard* board = puzzle ? puzzle->grid.get() : nullptr;
    const engine::GameObject* top = board ? board->TopSticker.get() : nullptr;
    const engine::GameObject* muzzle = puzzle ? puzzle->kCurrentPosition.get() : nullptr;
    const toolkit::Camera* ui = OrlUI2DParent::UICamera.get();
    const engine::Camera* camera = ui ? ui->cachedCamera() : nullptr;
    if (!top || !muzzle || !camera || fps <= 0) return false;

    const double a = angleDegrees * std::numbers::pi / 180;
    const engine::Transform* frame = top->transform();
    // The reach is added in the frame of TopSticker, so it counts in board units: at 90 degrees a
    // muzzle at (0, -200) gives a touch at about (0, 100).
    const engine::Vector3 from = frame->InverseTransformPoint(muzzle->transform()->position());
    const engine::Vector3 local{from.x + static_cast<float>(kReach * std::cos(a)),
                                from.y + static_cast<float>(kReach * std::sin(a)), from.z};
    const engine::Vector3 screen = camera->WorldToScreenPoint(frame->TransformPoint(local));
    mPoint = {screen.x, screen.y};
    // fps / 5 rather than 0.2 × fps: 0.2 is not exact and would lift 60 to 12.000…1.
    mHoldFrames = static_cast<int>(std::ceil(fps / 5.0));
    engine::Input::PressTouch(0, mPoint);
    mPressed = true;
    mDone = false;
    return true;
}

void ShotFinger::Step() {
    if (!mPressed || mDone) return;
    if (!mReleased) {
        if (++mHeld >= mHoldFrames) {
            engine::Input::ReleaseTouch(0);
            mReleased = true;
        }
        // The shooter is first looked at on the next Step, once a frame has run with the finger
        // lifted.
        return;
    }
    const BubblePuzzle* puzzle = mPuzzle.get();
    if (puzzle && puzzle->mShooterState == BubblePuzzle::ShooterState::Move) {
        mFired = true;
        mDone = true;
    } else if (!puzzle || ++mAfterRelease >= kReleaseFrames) {
        mDone = true;
    }
}

}  // namespace quillon
