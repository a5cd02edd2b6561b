// Script class `HttpTexture`: the texture widget fed by an HTTP download.
// Its functions and properties are added here with the class it binds; for now
// it opens the class table, which gets the class's metatable once that type exists.
#pragma once

#include <lua.hpp>

namespace quillon {

class LuaToHttpTexture {
public:
    // Opens the script class `HttpTexture`.
    static void Register(lua_State* state);
};

}  // namespace quillon
