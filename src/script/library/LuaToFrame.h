// Script class `LuaCSFrame`: the script-driven UI panel.
// Its functions and properties are added here with the class it binds; for now
// it opens the class table, which gets the class's metatable once that type exists.
#pragma once

#include <lua.hpp>

namespace quillon {

class LuaToFrame {
public:
    // Opens the script class `LuaCSFrame`.
    static void Register(lua_State* state);
};

}  // namespace quillon
