/*
 * Claims one finger at its begin and frees it at its end.
 */
#include "ui/TouchControl.h"

namespace quillon {

bool TouchControl::OnTouchBegin(int32_t fingerId, engine::Vector2 pos) {
    if (mTouchIndex != -1 || !mTouchBoard.Contains(pos)) return false;
    mLastPos = pos;
    mTouchIndex = fingerId;
    return true;
}

void TouchControl::OnTouchEnd(int32_t fingerId, engine::Vector2 pos) {
    if (fingerId == mTouchIndex) {
        if (mTouchIndex2 != -1) mLastPos = mLastPos2;
        // An empty second slot hands over -1, which opens the control to a new begin.
        mTouchIndex = mTouchIndex2;
    }
    mTouchIndex2 = -1;
}

}  // namespace quillon
