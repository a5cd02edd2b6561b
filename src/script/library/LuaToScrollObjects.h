// Script class `ScrollObjects`: the list container of a scroll view.
// Its functions and properties are added here with the class it binds; for now
// it opens the class table, which gets the class's metatable once that type exists.
#pragma once

#include <lua.hpp>

namespace quillon {

class LuaToScrollObjects {
public:
    // Opens the script class `ScrollObjects`.
    static void Register(lua_State* state);
};

}  // namespace quillon
