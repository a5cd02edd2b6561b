// Script library `ui`: frames, UI events, the frame stack and screen points.
// Its functions are added here as the feature lands; for now it opens the
// library table.
#pragma once

#include <lua.hpp>
#include <string_view>

namespace quillon {

class LuaToUI {
public:
    // Opens the script library `ui`.
    static void Register(lua_State* state);
    // Sets ui[frameName] to nil; an empty name does nothing. The stack is left as it was.
    static void Unref(lua_State* L, std::string_view frameName);
};

}  // namespace quillon
