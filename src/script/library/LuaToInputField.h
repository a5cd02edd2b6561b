// Script class "InputField": the toolkit's one-line text input. Scripts read and set its
// text, reach the label that shows it and the widgets that belong to it, and switch it
// between usable and unusable. The checked functions test the exact argument count first,
// then that slot 1 is an input ("invalid arguments to method: InputField:<function>", or
// "InputField.text" for the property). Main thread only.
#pragma once

#include <array>
#include <lua.hpp>
#include <span>

#include "script/library/ScriptClassRow.h"

namespace quillon {

class LuaToInputField {
public:
    static constexpr const char* TypeOfInputField = "InputField";
    static constexpr size_t kRowCount = 9;

    // Opens the class for the input type on the engine component class and adds the rows.
    static void Register(lua_State* state);
    static std::span<const ScriptClassRow> Rows();

    // GetTextField(): the label that shows the typed text.
    static int GetTextField(lua_State* L);
    // Enable() / Disable(): the input's 3D and 2D colliders on or off.
    static int Enable(lua_State* L);
    static int Disable(lua_State* L);
    // The `text` property: the input's value; a number is written as its text.
    static int text_get(lua_State* L);
    static int text_set(lua_State* L);
};

}  // namespace quillon
