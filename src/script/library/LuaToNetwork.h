// Network-side functions of the game library `Quillon`: the binding of script handlers
// to integer event ids.
#pragma once

#include <lua.hpp>

namespace quillon {

class LuaToNetwork {
public:
    // "_Internal_InsertEvent"(id, handler): binds a registry reference of the handler
    // (any value) to the integer id, replacing an earlier binding. No results.
    static int _Internal_InsertEvent(lua_State* L);
};

}  // namespace quillon
