// Script class `ScrollEndless`: the endless pager.
// Its functions and properties are added here with the class it binds; for now
// it opens the class table, which gets the class's metatable once that type exists.
#pragma once

#include <lua.hpp>

namespace quillon {

class LuaToScrollEndless {
public:
    // Opens the script class `ScrollEndless`.
    static void Register(lua_State* state);
};

}  // namespace quillon
