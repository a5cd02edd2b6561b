// Script class `LuaCSFrame`: the script-driven UI panel.
// Its functions and properties are added here as the frame script class lands; for now
// it opens the class table bound to the frame's type.
#pragma once

#include <lua.hpp>

namespace quillon {

class LuaToFrame {
public:
    // Opens the script class `LuaCSFrame`.
    static void Register(lua_State* state);
};

}  // namespace quillon
