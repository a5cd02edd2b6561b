// Script class "ScrollObjects": the UI framework's scrolled list, which stacks its
// children and scrolls them inside a scroll view. Scripts set it up, put it back, stack
// its children, keep it inside its clip, jump to a child and hook script functions to
// its drags. Each drag function is kept by the list under its property name, so the list
// releases it when it is replaced, cleared or destroyed. A missing list ends in the entry
// point's script error, except for the rows that raise "invalid arguments to method:
// ScrollObjects.<row>". Main thread only.
#pragma once

#include <array>
#include <lua.hpp>
#include <span>

#include "script/library/ScriptClassRow.h"

namespace quillon {

class LuaToScrollObjects {
public:
    static constexpr const char* TypeOfScrollObjects = "ScrollObjects";
    static constexpr size_t kRowCount = 11;

    // Opens the class for the list type on the engine component class and adds the rows.
    static void Register(lua_State* state);
    static std::span<const ScriptClassRow> Rows();

    static int Init(lua_State* L);
    // ResetPosition(): back to its base position, without restricting.
    static int ResetPosition(lua_State* L);
    static int RepositionNow(lua_State* L);
    // ConstrainOffset(): the offset that would bring the content inside the clip.
    static int ConstrainOffset(lua_State* L);
    // SetRestrictBounds([instant]): the bounds recalculated, then the content kept inside
    // the clip, at once for a boolean true, else by spring.
    static int SetRestrictBounds(lua_State* L);
    // RestrainScroll(index): the bounds recalculated, then child `index` at the base.
    static int RestrainScroll(lua_State* L);
    // The drag properties (write only): a function is called, protected, without
    // arguments; nil clears the callback. Either way the function kept before under the
    // name is released at once.
    static int OnDragWithinBounds(lua_State* L);
    static int OnDragWhenFinished(lua_State* L);
    static int OnDragWhenStarted(lua_State* L);
    // Kept, never called.
    static int OnDragAfterRecycle(lua_State* L);
};

}  // namespace quillon
