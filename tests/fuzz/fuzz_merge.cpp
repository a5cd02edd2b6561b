// Arbitrary bytes as a `string.merge` format, with arguments of every kind and in table
// mode: a malformed format must fail as a script error, widths of any size must write
// their padding into the pages only, and every call must free its extra pages.
#include <cstdint>
#include <string_view>

#include "FuzzScript.h"
#include "app/NativeMemory.h"
#include "script/runtime/LuaToCString.h"

namespace {

using quillon::Zuzud::NativeMemory;
using quillon::Zuzud::NativeMemoryType;

int MergeBlocks() { return NativeMemory::TypeInfos[static_cast<int>(NativeMemoryType::StringMerge)].count.load(); }

// Widths and indexes past six digits only make the fuzzer wait for megabytes of zeros.
bool HasLongDigitRun(std::string_view s) {
    int run = 0;
    for (char c : s) {
        run = (c >= '0' && c <= '9') ? run + 1 : 0;
        if (run > 6) return true;
    }
    return false;
}

void PushArguments(lua_State* L) {
    lua_pushinteger(L, -12);
    lua_pushnumber(L, 4294967295.0);
    lua_pushliteral(L, "text");
    lua_pushnumber(L, 7.9);
    lua_newtable(L);
    lua_pushboolean(L, 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 16384) return 0;
    const std::string_view format(reinterpret_cast<const char*>(data), size);
    if (HasLongDigitRun(format)) return 0;
    static const bool ready = [] {
        fuzzscript::Define("merge", quillon::LuaToCString::merge);
        quillon::LuaToCString::mergeTool();  // the first page, which lives on
        return true;
    }();
    (void)ready;
    lua_State* L = fuzzscript::State();

    lua_getglobal(L, "merge");
    fuzzscript::PushBytes(format);
    PushArguments(L);
    fuzzscript::Call(7, 1);
    lua_settop(L, 0);
    const int blocks = MergeBlocks();

    // Table mode: the placeholders read t[1], t[2], ...
    lua_getglobal(L, "merge");
    fuzzscript::PushBytes(format);
    lua_newtable(L);
    PushArguments(L);
    for (int i = 6; i >= 1; --i) lua_rawseti(L, -1 - i, i);
    fuzzscript::Call(2, 1);
    lua_settop(L, 0);
    if (MergeBlocks() != blocks || blocks != 1) __builtin_trap();  // only the first page outlives a call
    return 0;
}
