// Script class "ScrollEndless": the UI framework's endless pager, which shows many pages
// through a few recycled page slots. Scripts set it up, size it, move it, centre it on a
// page and hook one script function to the page it settles on. Functions are called with
// method syntax on a pager (slot 1); a missing pager ends in the entry point's script
// error, except `OnDragingPage`, which raises "invalid arguments to method:
// VexUIScrollEndless.OnDragingPage". Main thread only.
#pragma once

#include <array>
#include <lua.hpp>
#include <span>

#include "script/library/ScriptClassRow.h"

namespace quillon {

class LuaToScrollEndless {
public:
    static constexpr const char* TypeOfScrollEndless = "ScrollEndless";
    static constexpr size_t kRowCount = 13;
    // The key of the page function in the pager's script functions.
    static constexpr const char* kOnDragingPage = "OnDragingPage";

    // Opens the class for the pager type on the engine component class and adds the rows.
    static void Register(lua_State* state);
    static std::span<const ScriptClassRow> Rows();

    // Init(): ForceAwake, then Init (which recomputes the surface gap from the spacing).
    static int Init(lua_State* L);
    static int ResetPosition(lua_State* L);
    // GetTab(): the page slots as one array, indexed from 0.
    static int GetTab(lua_State* L);
    static int SetCapacity(lua_State* L);
    static int SetDragScroll(lua_State* L);
    // SetDragMomentum(amount): the momentum amount of the pager's scroll view.
    static int SetDragMomentum(lua_State* L);
    static int SetCenterOnIndex(lua_State* L);
    static int SetCenterOnChild(lua_State* L);
    static int SetGapOnSurface(lua_State* L);
    static int RestrainScroll(lua_State* L);
    // `GO_capa`: the page count.
    static int Item_capa(lua_State* L);
    // `OnDragingPage` (write only): a function is called, protected, with the page index
    // whenever the pager settles on a page; the function it replaces is released at once.
    // Nil keeps the function there is.
    static int OnDragingPage(lua_State* L);
};

}  // namespace quillon
