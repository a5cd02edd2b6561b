// Script library `numunit`: big numbers in short and long unit form.
// Its functions are added here as the feature lands; for now it opens the
// library table.
#pragma once

#include <lua.hpp>

namespace quillon {

class numunit {
public:
    // Opens the script library `numunit`.
    static void Register(lua_State* state);
};

}  // namespace quillon
