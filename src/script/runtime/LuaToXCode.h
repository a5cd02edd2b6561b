// "LoadXCode"(table, name) of the game library: reads the constant file name + ".txt"
// and stores its constants into the table.
#pragma once

#include <lua.hpp>

namespace quillon {

class LuaToXCode {
public:
    // True once every constant of the file is in the table; false without a table, a
    // name or the file. A malformed file is a script error and leaves the table as it was.
    static int LoadXCode(lua_State* L);
};

}  // namespace quillon
