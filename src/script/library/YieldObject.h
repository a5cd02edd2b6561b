// Wait objects that a scene object's spin parks on (Rotate2DComponent::Wait). A wait
// object is done once `isDone` says so; it is an engine wait object as well, so that a
// routine may also hand it to the engine.
#pragma once

#include <cstdint>

#include "engine/Routine.h"

namespace quillon {

class YieldObject : public engine::CustomYieldInstruction {
public:
    virtual bool isDone() const = 0;
    bool keepWaiting() const override { return !isDone(); }
};

// Done once the host tick count (milliseconds since start) reaches `tick`. Ticks are
// compared by wrapping subtraction, so a wait that spans the counter's wrap ends on time.
class YOWaitSeconds final : public YieldObject {
public:
    explicit YOWaitSeconds(int32_t endTick) : tick(endTick) {}
    // A wait of `seconds` from now (truncated to whole milliseconds).
    static int32_t TickAfter(float seconds);

    bool isDone() const override;

    int32_t tick;
};

}  // namespace quillon
