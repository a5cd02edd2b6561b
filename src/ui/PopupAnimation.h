// Script library `UIPopup`: popup show and state.
// Its functions are added here as the feature lands; for now it opens the
// library table.
#pragma once

#include <lua.hpp>

namespace quillon {

class PopupAnimation {
public:
    // Opens the script library `UIPopup`.
    static void Register(lua_State* state);
};

}  // namespace quillon
