// The touch receiver interface of the touch dispatcher: a receiver decides at the begin
// of each finger whether it keeps it, and only then gets that finger's moves and its
// end. Positions are screen pixels as the engine reports them. The dispatcher's lists
// hold receivers weakly (TouchEventRef): a receiver that is gone is skipped and dropped.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/Math.h"

namespace quillon {

class ITouchEvent {
public:
    virtual ~ITouchEvent() { *mAlive = false; }

    // True: this receiver keeps the finger until its end.
    virtual bool OnTouchBegin(int32_t fingerId, engine::Vector2 pos) = 0;
    virtual void OnTouchMove(int32_t fingerId, engine::Vector2 pos) = 0;
    virtual void OnTouchEnd(int32_t fingerId, engine::Vector2 pos) = 0;

protected:
    ITouchEvent() = default;
    // A copy is another receiver.
    ITouchEvent(const ITouchEvent&) : ITouchEvent() {}
    ITouchEvent& operator=(const ITouchEvent&) { return *this; }

private:
    friend class TouchEventRef;
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

// Weak handle on a receiver: reads null once the receiver is gone.
class TouchEventRef {
public:
    TouchEventRef() = default;
    explicit TouchEventRef(ITouchEvent* e) : mEvent(e), mAlive(e ? e->mAlive : nullptr) {}
    ITouchEvent* get() const { return mAlive && *mAlive ? mEvent : nullptr; }

private:
    ITouchEvent* mEvent = nullptr;
    std::shared_ptr<const bool> mAlive;
};

}  // namespace quillon
