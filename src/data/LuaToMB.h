// Script library `Quillon.MB`: data tables as packed script columns. Its functions and
// metatables are added here as the data tables land; for now it opens the library table.
// Also the allocation-free decimal reader of 64-bit values that the value converters use.
#pragma once

#include <cstdint>
#include <lua.hpp>

namespace quillon {

class LuaToMB {
public:
    // Opens the script library `Quillon.MB`.
    static void Register(lua_State* state);

    // The `count` bytes at `p` as an unsigned decimal number: blanks are skipped wherever
    // they stand, the first other non-digit ends the number, and the value wraps modulo
    // 2^64. A count of 0 or less, or no leading digits, gives 0.
    static uint64_t ParseULong(const uint8_t* p, int count);
};

}  // namespace quillon
