// Script library `LocalSave`: the level save and its upload stream.
// Its functions are added here as the feature lands; for now it opens the
// library table.
#pragma once

#include <lua.hpp>

namespace quillon {

class LocalSave {
public:
    // Opens the script library `LocalSave`.
    static void Register(lua_State* state);
};

}  // namespace quillon
