// Script class `LazyTexture`: the texture widget with a lazy atlas.
// Its functions and properties are added here with the class it binds; for now
// it opens the class table, which gets the class's metatable once that type exists.
#pragma once

#include <lua.hpp>

namespace quillon {

class LuaToLazyTexture {
public:
    // Opens the script class `LazyTexture`.
    static void Register(lua_State* state);
};

}  // namespace quillon
