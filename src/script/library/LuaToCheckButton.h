// Script class "CheckButton": the toolkit's toggle. Scripts read and set its value, find
// its checked-state sprite, switch it between usable and unusable, and reach the label,
// sprite and texture widgets that belong to it. Each function checks its exact argument
// count first where it has one ("Usage: ..."), then that slot 1 is a toggle ("invalid
// arguments to method: CheckButton:<function>"). Main thread only.
#pragma once

#include <array>
#include <lua.hpp>
#include <span>

#include "script/library/ScriptClassRow.h"

namespace quillon {

class LuaToCheckButton {
public:
    static constexpr const char* TypeOfCheckButton = "CheckButton";
    static constexpr size_t kRowCount = 13;

    // Opens the class for the toggle type on the engine component class and adds the rows.
    static void Register(lua_State* state);
    static std::span<const ScriptClassRow> Rows();

    static int GetChecked(lua_State* L);
    // SetChecked(v): the value becomes the script truth of v (none is false).
    static int SetChecked(lua_State* L);
    // GetCheckedTexture(): the checked-state widget when it is a sprite, else nil.
    static int GetCheckedTexture(lua_State* L);
    // Enable() / Disable(): the toggle's 3D collider on or off.
    static int Enable(lua_State* L);
    static int Disable(lua_State* L);
};

}  // namespace quillon
