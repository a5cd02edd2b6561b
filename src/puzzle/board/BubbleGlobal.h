// Script library `BubbleGlobal`: level packages, levels and booster counts.
// Its functions are added here as the feature lands; for now it opens the
// library table.
#pragma once

#include <lua.hpp>

namespace quillon {

class BubbleGlobal {
public:
    // Opens the script library `BubbleGlobal`.
    static void Register(lua_State* state);
};

}  // namespace quillon
