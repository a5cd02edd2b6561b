// One row of a widget class for scripts, in the order the class adds them: a function, a
// property (getter, setter or both) or the class's `GetClassType`. A function row without
// a body is bound to the game library's stand-in, which raises "<name>: not built yet".
#pragma once

#include <cstdint>
#include <lua.hpp>
#include <span>

#include "engine/Object.h"

namespace quillon {

struct ScriptClassRow {
    enum class Kind : uint8_t { Function, Property, ClassType };

    const char* name;
    Kind kind;
    lua_CFunction get = nullptr;  // a function's body, or a property's getter
    lua_CFunction set = nullptr;  // a property's setter

    // Adds `rows` in order to the class that is open; `type` is the class's component type.
    static void AddAll(std::span<const ScriptClassRow> rows, const engine::Type& type);
};

}  // namespace quillon
