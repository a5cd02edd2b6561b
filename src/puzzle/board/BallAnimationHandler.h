// Script library `RABBIT`: the rabbit animation.
// Its functions are added here as the feature lands; for now it opens the
// library table.
#pragma once

#include <lua.hpp>

namespace quillon {

class BallAnimationHandler {
public:
    // Opens the script library `RABBIT`.
    static void Register(lua_State* state);
};

}  // namespace quillon
