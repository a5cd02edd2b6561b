// Script library `BriskoStore` of the store popup.
// Its functions are added here as the feature lands; for now it opens the
// library table.
#pragma once

#include <lua.hpp>

namespace quillon {

class BubbleStoreHandler {
public:
    // Opens the script library `BriskoStore`.
    static void Register(lua_State* state);
};

}  // namespace quillon
