// String and buffer functions added to the standard library `string`.
// Its functions are added here as the feature lands; for now it opens the
// library table.
#pragma once

#include <lua.hpp>

namespace quillon {

class LuaToCString {
public:
    // Opens the script library `string`.
    static void Register(lua_State* state);
};

}  // namespace quillon
