// A stand-alone touch receiver: it keeps one finger that begins inside its board while
// it holds none, and a second-finger slot that takes the held one's place at its end.
#pragma once

#include <cstdint>

#include "engine/Math.h"
#include "ui/ITouchEvent.h"

namespace quillon {

class TouchControl : public ITouchEvent {
public:
    engine::Vector2 mLastPos;
    int32_t mTouchIndex = -1;
    engine::Vector2 mLastPos2;
    int32_t mTouchIndex2 = -1;
    // Where a begin is accepted: left and bottom edges inside, right and top outside.
    engine::Rect mTouchBoard;

    bool OnTouchBegin(int32_t fingerId, engine::Vector2 pos) override;
    void OnTouchMove(int32_t fingerId, engine::Vector2 pos) override {}
    void OnTouchEnd(int32_t fingerId, engine::Vector2 pos) override;
};

}  // namespace quillon
