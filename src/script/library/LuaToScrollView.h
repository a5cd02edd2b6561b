// Script table "ScrollView": finds the pager or the list of a screen through the settings
// component on the screen's object (slot 1; a component stands for its object), whose
// `tabGo` names the object that holds them, and sets the pager's card spacing and the
// scroll view's wheel factor. Without settings, `tabGo` or the part asked for, the
// functions return nil or do nothing; only `SetScrollWheelFactor` on settings without
// `tabGo` is the entry point's script error. Main thread only.
#pragma once

#include <array>
#include <lua.hpp>

#include "script/library/LuaToGameFunc.h"

namespace quillon {

class LuaToScrollView {
public:
    static constexpr const char* TypeOfScrollView = "ScrollView";
    static constexpr size_t kFunctionCount = 4;

    // Opens the table and adds the functions.
    static void Register(lua_State* state);
    static const std::array<LuaToGameFunc::Function, kFunctionCount>& Functions();

    // SetCardSpacing(spacing): the pager's slot spacing, used from its next Init or
    // ResetPosition.
    static int GO_SetCardSpacing(lua_State* L);
    // SetScrollWheelFactor(factor): on the scroll view on `tabGo` or the nearest above it.
    static int GO_SetScrollWheelFactor(lua_State* L);
    static int GO_GetScrollEndless(lua_State* L);
    static int GO_GetScrollObjects(lua_State* L);
};

}  // namespace quillon
