// Script library `ui`: frames, UI events, the frame stack and screen points.
// Its functions are added here as the feature lands; for now it opens the
// library table.
#pragma once

#include <lua.hpp>

namespace quillon {

class LuaToUI {
public:
    // Opens the script library `ui`.
    static void Register(lua_State* state);
};

}  // namespace quillon
