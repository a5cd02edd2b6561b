// Script library `BlockFlowing`: the board flow's top and bottom positions.
// Its functions are added here as the feature lands; for now it opens the
// library table.
#pragma once

#include <lua.hpp>

namespace quillon {

class BlockFlowHandler {
public:
    // Opens the script library `BlockFlowing`.
    static void Register(lua_State* state);
};

}  // namespace quillon
