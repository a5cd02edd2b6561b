/*
 * Each function reads its arguments from the Lua stack, converts them to the generator's types and
 * pushes at most one result. All of them share the single state behind `qv_rand`, so a seed set by
 * one script also decides what other scripts draw next. Only `rand_float` rejects wrong arguments;
 * elsewhere a missing or non-numeric one counts as 0.
 */
#include "script/library/LuaToRandomFunc.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/qv_rand.h"

namespace quillon {
namespace {

// The plain number reader: anything that is not a number (or a text of one) reads as 0.
double Number(lua_State* L, int i) { return lua_tonumber(L, i); }

// Wraps instead of clamping: -1 becomes 4294967295 and 4294967301 becomes 5. The remainder keeps
// the sign of v, hence the added 2^32; NaN and infinities give 0.
uint32_t ToUInt32(double v) {
    if (!std::isfinite(v)) return 0;
    double m = std::fmod(std::trunc(v), 4294967296.0);
    if (m < 0) m += 4294967296.0;
    return static_cast<uint32_t>(m);
}

// Clamps instead of wrapping, because casting an out-of-range double is undefined. In range the
// fraction is dropped toward zero, so -2.9 gives -2.
int32_t ToInt32(double v) {
    if (std::isnan(v)) return 0;
    if (v <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    if (v >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(v);
}

}  // namespace

int LuaToRandomFunc::srand(lua_State* L) {
    qv_rand::g_srand(ToUInt32(Number(L, 1)));
    return 0;
}

int LuaToRandomFunc::rand_int(lua_State* L) {
    lua_pushinteger(L, qv_rand::g_rand(ToInt32(Number(L, 1)), ToInt32(Number(L, 2))));
    return 1;
}

int LuaToRandomFunc::rand_float(lua_State* L) {
    // Numeric text such as "1.5" passes this test too. lua_error does not return.
    if (!lua_isnumber(L, 1) || !lua_isnumber(L, 2)) {
        lua_pushliteral(L, "invalid arguments to method: rand_float(minVal, maxVal)");
        return lua_error(L);
    }
    lua_pushnumber(L, qv_rand::g_rand(static_cast<float>(Number(L, 1)), static_cast<float>(Number(L, 2))));
    return 1;
}

int LuaToRandomFunc::rand_float_range(lua_State* L) {
    lua_pushnumber(L, qv_rand::g_float_range(static_cast<float>(Number(L, 1))));
    return 1;
}

int LuaToRandomFunc::rand_float0(lua_State* L) {
    lua_pushnumber(L, qv_rand::g_float0(static_cast<float>(Number(L, 1))));
    return 1;
}

}  // namespace quillon
