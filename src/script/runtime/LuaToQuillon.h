// Script library `Quillon.CONST`: the constants read from constant files.
// Its functions are added here as the feature lands; for now it opens the
// library table.
#pragma once

#include <lua.hpp>

namespace quillon {

class LuaToQuillon {
public:
    // Opens the script library `Quillon.CONST`.
    static void Register(lua_State* state);
};

}  // namespace quillon
