// Script functions over the process-wide generator `qv_rand`: seeding, integers and
// numbers in a range. No script table holds them; a caller that wants them registers
// them itself.
#pragma once

#include <lua.hpp>

namespace quillon {

class LuaToRandomFunc {
public:
    // srand(seed): seeds the generator with the seed taken modulo 2^32.
    static int srand(lua_State* L);
    // rand_int(min, max): an integer from min up to max (min when max <= min).
    static int rand_int(lua_State* L);
    // rand_float(min, max): a number from min up to max; both must be numbers.
    static int rand_float(lua_State* L);
    // rand_float_range(range): from -range up to range.
    static int rand_float_range(lua_State* L);
    // rand_float0(range): from 0 up to range.
    static int rand_float0(lua_State* L);
};

}  // namespace quillon
