// Script library `DoraraDezozid` of the in-game level editor.
// Its functions are added here as the feature lands; for now it opens the
// library table.
#pragma once

#include <lua.hpp>

namespace quillon {

class DoraraDezozidScene {
public:
    // Opens the script library `DoraraDezozid`.
    static void Register(lua_State* state);
};

}  // namespace quillon
