// The mark a rotary wheel's template may carry. The turning is the controller's: nothing
// runs here.
#pragma once

#include "engine/Behaviour.h"

namespace quillon {

class RotaryWheelHandler : public engine::Behaviour {
    ENGINE_TYPE(RotaryWheelHandler, engine::Behaviour, "")
public:
    RotaryWheelHandler() = default;
    static void DescribeFields(engine::FieldList& fields) { Behaviour::DescribeFields(fields); }
};

}  // namespace quillon
