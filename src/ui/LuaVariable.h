// One widget variable of a script module binding, as the scene data gives it: a name,
// the kind of widget and the widget's scene object.
#pragma once

#include <cstdint>
#include <string>

#include "engine/GameObject.h"
#include "engine/Object.h"

namespace quillon {

struct LuaVariable {
    // Widget kinds of `script`.
    static constexpr uint8_t kNone = 0;
    static constexpr uint8_t kInputField = 2;
    static constexpr uint8_t kSlider = 3;
    static constexpr uint8_t kFontString = 4;
    static constexpr uint8_t kCheckButton = 6;
    static constexpr uint8_t kLazyTexture = 9;
    static constexpr uint8_t kGameObject = 10;

    uint8_t script = kNone;
    std::string m_addon;
    std::string m_name;
    engine::Ref<engine::GameObject> m_object;
};

}  // namespace quillon
