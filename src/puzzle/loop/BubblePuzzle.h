// Script library `BubblePuzzle`: the puzzle controller's script entries.
// Its functions are added here as the feature lands; for now it opens the
// library table.
#pragma once

#include <lua.hpp>

namespace quillon {

class BubblePuzzle {
public:
    // Opens the script library `BubblePuzzle`.
    static void Register(lua_State* state);
};

}  // namespace quillon
