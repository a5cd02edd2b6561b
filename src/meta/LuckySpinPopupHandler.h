// Script library `LuckySpinPopup` of the lucky-spin wheel.
// Its functions are added here as the feature lands; for now it opens the
// library table.
#pragma once

#include <lua.hpp>

namespace quillon {

class LuckySpinPopupHandler {
public:
    // Opens the script library `LuckySpinPopup`.
    static void Register(lua_State* state);
};

}  // namespace quillon
