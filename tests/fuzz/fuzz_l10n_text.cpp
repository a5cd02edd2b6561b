// Arbitrary bytes as localisation text files through the three row readers: the decoded
// reader behind lookups (every key is non-empty, the array is strictly sorted by key and
// each key finds its own text), the update screen's text arrays (the second text's rows
// win, and nothing is found that neither text holds), and the byte reader that fills
// script tables in place (the stack ends as it began, keys are non-empty strings, values
// strings, none longer than the input). Byte 0 splits the rest into the two texts.
#include <cstdint>
#include <cstring>
#include <lua.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/MBLocalization.h"

namespace {

using quillon::MBLocalization;

constexpr size_t kMaxInput = 1 << 16;

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

lua_State* State() {
    static lua_State* const L = [] {
        lua_State* s = luaL_newstate();
        luaL_openlibs(s);
        return s;
    }();
    return L;
}

void CheckArray(const MBLocalization::TextArray& texts) {
    for (size_t i = 0; i < texts.size(); ++i) {
        Check(!texts[i].name.empty());
        if (i > 0) Check(MBLocalization::LCompare(texts[i - 1].name, texts[i].name) < 0);
        const std::string_view found = MBLocalization::Find(&texts, texts[i].name, 0);
        Check(found.data() == texts[i].source.data() && found.size() == texts[i].source.size());
    }
}

void CheckScriptTable(std::string_view text) {
    lua_State* L = State();
    std::vector<uint8_t> bytes(text.begin(), text.end());
    const int top = lua_gettop(L);
    lua_newtable(L);
    MBLocalization::TextParserL& rows = MBLocalization::parserL;
    rows.Reset(L, lua_gettop(L));
    rows.Parse(bytes.data(), bytes.data() + bytes.size());
    Check(lua_gettop(L) == top + 1);
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
        Check(lua_type(L, -2) == LUA_TSTRING && lua_type(L, -1) == LUA_TSTRING);
        Check(lua_objlen(L, -2) > 0 && lua_objlen(L, -2) <= text.size() && lua_objlen(L, -1) <= text.size());
        lua_pop(L, 1);
    }
    lua_settop(L, top);
    static int runs = 0;
    if (++runs % 256 == 0) lua_gc(L, LUA_GCCOLLECT, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > kMaxInput) return 0;
    const std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);
    const size_t split = body.size() * data[0] / 255;
    const std::string_view text1 = body.substr(0, split);
    const std::string_view text2 = body.substr(split);

    MBLocalization::TextParser rows;
    rows.ParseBytes(reinterpret_cast<const uint8_t*>(body.data()), static_cast<int32_t>(body.size()));
    CheckArray(rows.ToArray());

    const MBLocalization::TextArray first = MBLocalization::LoadTextArray(text1, std::nullopt);
    const MBLocalization::TextArray second = MBLocalization::LoadTextArray(text2, std::nullopt);
    const MBLocalization::TextArray merged = MBLocalization::LoadTextArray(text1, text2);
    CheckArray(merged);
    for (const auto& t : second) Check(MBLocalization::Find(&merged, t.name, 0) == t.source);
    for (const auto& t : merged) {
        Check(MBLocalization::Find(&first, t.name, 0) == t.source || MBLocalization::Find(&second, t.name, 0) == t.source);
    }

    CheckScriptTable(body);
    return 0;
}
