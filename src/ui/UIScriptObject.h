// The widget kind of a script module's variable: which component of the variable's
// scene object the module's self table gets.
#pragma once

#include <cstdint>

#include "engine/Type.h"

namespace quillon {

enum class UIScriptObject : uint8_t {
    None = 0,
    InputField = 2,
    Slider = 3,
    FontString = 4,
    CheckButton = 6,
    LazyTexture = 9,
    GameObject = 10,
};

// Its members, for templates that name a kind.
const engine::Type& UIScriptObjectType();

}  // namespace quillon
