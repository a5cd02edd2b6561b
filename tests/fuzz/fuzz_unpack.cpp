// Arbitrary bytes split into a `string.unpack` format and its data: every read must stay
// within the data, and whatever unpacks from codes that `string.pack` also writes must
// pack back into the very bytes it came from.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "FuzzScript.h"
#include "script/runtime/LuaToCString.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Within the room of `pack`, so that whatever unpacks also packs.
    if (size < 1 || size > quillon::LuaToCString::cPackBufferSize) return 0;
    // The first byte is the format's length (at most 64 codes), the rest the data.
    const size_t formatLength = std::min<size_t>(data[0] % 65, size - 1);
    const std::string_view format(reinterpret_cast<const char*>(data) + 1, formatLength);
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1 + formatLength, size - 1 - formatLength);
    static const bool ready = [] {
        fuzzscript::Define("unpack", quillon::LuaToCString::unpack);
        fuzzscript::Define("pack", quillon::LuaToCString::pack);
        return true;
    }();
    (void)ready;
    lua_State* L = fuzzscript::State();

    lua_getglobal(L, "unpack");
    fuzzscript::PushBytes(format);
    fuzzscript::PushBytes(bytes);
    const bool unpacked = fuzzscript::Call(2, LUA_MULTRET);
    const int values = lua_gettop(L);
    // Floats unpack but do not pack; a failed unpack leaves nothing to compare.
    if (!unpacked || format.find_first_of("fd") != std::string_view::npos) {
        lua_settop(L, 0);
        return 0;
    }
    lua_getglobal(L, "pack");
    fuzzscript::PushBytes(format);
    if (!lua_checkstack(L, values)) __builtin_trap();
    for (int i = 1; i <= values; ++i) lua_pushvalue(L, i);
    if (!fuzzscript::Call(values + 1, 1)) __builtin_trap();
    size_t n = 0;
    const char* packed = lua_tolstring(L, -1, &n);
    if (!packed || n > bytes.size() || bytes.substr(0, n) != std::string_view(packed, n)) __builtin_trap();
    lua_settop(L, 0);
    return 0;
}
