// Arbitrary descriptions and table bytes through the packed-column side: the byte scanner
// (every cell inside the text), the raw table (no row wider than its fields, none without
// text), then the build and a read of every cell of every entry of the field table, out
// of range rows included, through MBColumn_Push: a built column never raises, the member
// lists name fields of their group, and the stack ends as it began. A third mode reads
// forged userdata as columns: a read either stays inside the bytes or raises
// "bad MBColumn size".
//
// Byte 0 picks the mode. Bit 7 clear: a description made from the bytes that follow,
// bits 0-2 the field count less one, bits 3-4 the title rows, then one byte a field:
// bits 0-2 the type (six kinds, a bad one, none), bits 3-4 a name of four, bits 5-6 the
// member index, bit 7 ignore. Bit 7 set, bit 6 clear: byte 1 the length of a JSON
// description that follows. Bits 7 and 6 set: the rest is a userdata's bytes.
#include <cstdint>
#include <cstring>
#include <lua.hpp>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "data/LuaToMB.h"
#include "data/LuaToMBContext.h"
#include "script/runtime/LuaToAddonMgr.h"

namespace {

using quillon::LuaToMB;

constexpr size_t kMaxInput = 1 << 16;
constexpr int kMaxReadRows = 300;

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

lua_State* State() {
    static lua_State* const L = [] {
        lua_State* s = luaL_newstate();
        luaL_openlibs(s);
        quillon::LuaToAddonMgr::m_L = s;
        LuaToMB::Register(s);
        return s;
    }();
    return L;
}

// Reads row (arg 2) of the value at arg 1.
int ReadCell(lua_State* L) {
    const auto row = static_cast<int32_t>(lua_tointeger(L, 2));
    lua_pushvalue(L, 1);
    return LuaToMB::MBColumn_Push(L, row);
}

// Reads rows -1 .. rows of the value on top, which stays; false when a read raised.
bool ReadAll(lua_State* L, int rows, std::string* error) {
    for (int r = -1; r <= rows; ++r) {
        lua_pushcfunction(L, ReadCell);
        lua_pushvalue(L, -2);
        lua_pushinteger(L, r);
        if (lua_pcall(L, 2, 1, 0) != 0) {
            if (error) *error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
            lua_pop(L, 1);
            return false;
        }
        lua_pop(L, 1);
    }
    return true;
}

struct Cells final : LuaToMB::Parser {
    uint8_t* begin;
    uint8_t* end;
    void AppendText(uint8_t* p, uint8_t* e) override { Check(p >= begin && e >= p && e <= end); }
    void AppendLine() override {}
};

std::string Generated(const uint8_t*& p, const uint8_t* end) {
    static const char* const types[] = {"int", "float", "string", "int[]", "float[]", "string[]", "bool", ""};
    static const char* const names[] = {"id", "r", "x", "s"};
    const int count = (p[0] & 7) + 1;
    nlohmann::json json = {{"ignoreTitle", (p[0] >> 3) & 3}, {"fields", nlohmann::json::array()}};
    ++p;
    for (int i = 0; i < count && p < end; ++i, ++p) {
        json["fields"].push_back({{"name", names[(*p >> 3) & 3]},
                                  {"type", types[*p & 7]},
                                  {"index", (*p >> 5) & 3},
                                  {"ignore", (*p & 0x80) != 0}});
    }
    return json.dump();
}

void Forged(lua_State* L, const uint8_t* p, size_t n) {
    std::memcpy(lua_newuserdata(L, n), p, n);
    LuaToMB::MBColumn header{};
    if (n >= sizeof header) std::memcpy(&header, p, sizeof header);
    std::string error;
    const int rows = header.count > 0 && header.count < kMaxReadRows ? header.count : kMaxReadRows;
    if (!ReadAll(L, rows, &error)) Check(error == "bad MBColumn size");
    lua_pop(L, 1);
}

void Built(lua_State* L, const std::string& json, const uint8_t* p, size_t n) {
    // The scanner alone, on its own copy.
    std::vector<uint8_t> text(p, p + n);
    Cells cells;
    cells.begin = text.data();
    cells.end = text.data() + text.size();
    Check(cells.Parse(cells.begin, cells.end));

    text.assign(p, p + n);
    LuaToMB::Context context;
    {
        LuaToMB::RawTable& raw = context.rawTable;
        if (!raw.LoadData(json, text.data(), static_cast<int>(text.size()))) return;
        int rows = 0;
        for (const LuaToMB::RawLine* line = raw.mHead; line; line = line->mNext, ++rows) {
            Check(line->mCount >= 1 && line->mCount <= raw.mFieldCount);
            bool any = false;
            for (int i = 0; i < line->mCount; ++i) any |= line->mTexts[i].mSize > 0;
            Check(any);
        }
        Check(rows == raw.mCount);
    }
    const int fields = context.rawTable.mFieldCount;
    const int top = lua_gettop(L);
    if (!context.Build()) {
        lua_settop(L, top);
        return;
    }
    Check(lua_gettop(L) == top + 3);
    const int rows = static_cast<int>(lua_tointeger(L, -1));
    Check(static_cast<int>(lua_objlen(L, -2)) == rows);
    const int ft = top + 1;
    const int readRows = rows < kMaxReadRows ? rows : kMaxReadRows;
    lua_pushnil(L);
    while (lua_next(L, ft) != 0) {
        Check(ReadAll(L, readRows, nullptr));
        // A member list: a full Int4 column of field positions past the fields.
        if (lua_type(L, -2) == LUA_TNUMBER && lua_tointeger(L, -2) > fields) {
            const auto* list = static_cast<const uint8_t*>(lua_touserdata(L, -1));
            Check(list != nullptr);
            LuaToMB::MBColumn header{};
            std::memcpy(&header, list, sizeof header);
            Check(header.index == 0 && header.value == static_cast<uint8_t>(LuaToMB::DataType::Int4));
            for (int i = 0; i < header.count; ++i) {
                int32_t k = 0;
                std::memcpy(&k, list + 8 + 4 * i, sizeof k);
                Check(k >= 1 && k <= fields);
            }
        }
        lua_pop(L, 1);
    }
    lua_settop(L, top);
    context.Dispose();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > kMaxInput) return 0;
    lua_State* L = State();
    const uint8_t* p = data;
    const uint8_t* const end = data + size;
    if ((data[0] & 0xC0) == 0xC0) {
        Forged(L, data + 1, size - 1);
    } else if (data[0] & 0x80) {
        if (size < 2) return 0;
        const size_t length = data[1] < size - 2 ? data[1] : size - 2;
        const std::string json(reinterpret_cast<const char*>(data + 2), length);
        Built(L, json, data + 2 + length, size - 2 - length);
    } else {
        const std::string json = Generated(p, end);
        Built(L, json, p, static_cast<size_t>(end - p));
    }
    Check(lua_gettop(L) == 0);
    lua_gc(L, LUA_GCSTEP, 200);
    return 0;
}
