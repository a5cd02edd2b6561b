// Script class "Slider": the toolkit's slider. Scripts read and set its value, hook one
// script function to its changes, switch its object's click switch and reach the widgets
// that belong to it. The value and change rows raise "invalid arguments to method:
// Slider.<property>" unless slot 1 is a slider. Also holds the slider member of the
// component finders, bound by the scene-object class. Main thread only.
#pragma once

#include <array>
#include <lua.hpp>
#include <span>

#include "script/library/ScriptClassRow.h"

namespace quillon {

class LuaToSlider {
public:
    static constexpr const char* TypeOfSlider = "Slider";
    static constexpr size_t kRowCount = 7;

    // Opens the class for the slider type on the engine component class and adds the rows.
    static void Register(lua_State* state);
    static std::span<const ScriptClassRow> Rows();

    // The `value` property; a written value that is no number reads as 0.
    static int value_get(lua_State* L);
    static int value_set(lua_State* L);
    // The write-only `OnValueChanged` property: a function becomes the one script entry
    // of the slider's change list (the entry's old function is released at once); nil
    // removes that entry and releases its function. The toolkit's own entries stay.
    static int OnValueChanged_set(lua_State* L);

    // GetSlider([child]): the slider on the object of slot 1 or the child it names.
    static int GetSlider(lua_State* L);
};

}  // namespace quillon
