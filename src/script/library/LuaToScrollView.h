// Script library `ScrollView`: spacing, wheel factor and the scroll containers.
// Its functions are added here as the feature lands; for now it opens the
// library table.
#pragma once

#include <lua.hpp>

namespace quillon {

class LuaToScrollView {
public:
    // Opens the script library `ScrollView`.
    static void Register(lua_State* state);
};

}  // namespace quillon
