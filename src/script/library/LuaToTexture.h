// Script class `TextureGraphic`: the sprite widget.
// Its functions and properties are added here with the class it binds; for now
// it opens the class table, which gets the class's metatable once that type exists.
#pragma once

#include <lua.hpp>

namespace quillon {

class LuaToTexture {
public:
    // Opens the script class `TextureGraphic`.
    static void Register(lua_State* state);
};

}  // namespace quillon
