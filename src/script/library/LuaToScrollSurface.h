// Script class "ScrollSurface": one page slot of an endless pager. Scripts ask for a
// redraw of the page it shows, whether it is the slot nearest the pager's centre, and
// which page it shows. Main thread only.
#pragma once

#include <array>
#include <lua.hpp>
#include <span>

#include "script/library/ScriptClassRow.h"

namespace quillon {

class LuaToScrollSurface {
public:
    static constexpr const char* TypeOfScrollSurface = "ScrollSurface";
    static constexpr size_t kRowCount = 4;

    // Opens the class for the slot type on the engine component class and adds the rows.
    static void Register(lua_State* state);
    static std::span<const ScriptClassRow> Rows();

    // ResetItem(): the slot's module gets OnScrollChanged(self) after the frame.
    static int ResetItem(lua_State* L);
    // GetIsNearest(): false for anything that is no slot.
    static int GetIsNearest(lua_State* L);
    // `GO_index` (read only): the page the slot shows.
    static int Is_gid(lua_State* L);
};

}  // namespace quillon
