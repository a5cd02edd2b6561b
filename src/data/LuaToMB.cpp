#include "data/LuaToMB.h"

#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <string_view>

#include "data/LuaToMBParser.h"
#include "script/runtime/LuaRgsHelper.h"

namespace quillon {
namespace {

using DataType = LuaToMB::DataType;

// Opens the metatable `name` and keeps its identity and a registry reference to it.
void OpenMetatable(lua_State* L, std::string_view name, const void*& ptr, int& ref) {
    LuaRgsHelper::RgsModule meta = LuaRgsHelper::RgsM(name);
    ptr = lua_topointer(L, -1);
    lua_pushvalue(L, -1);
    ref = luaL_ref(L, LUA_REGISTRYINDEX);
}

int MakeEmptyArray(lua_State* L, DataType type) {
    const LuaToMB::MBArray header{-1, static_cast<int32_t>(type), 0};
    std::memcpy(lua_newuserdata(L, sizeof header), &header, sizeof header);
    lua_rawgeti(L, LUA_REGISTRYINDEX, LuaToMB::MBArrayMetaRef);
    lua_setmetatable(L, -2);
    return luaL_ref(L, LUA_REGISTRYINDEX);
}

template <class T>
T Read(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Position of `key` among `n` ascending row indexes at `entries`, or -1.
template <class E>
int Search(const uint8_t* entries, int n, int32_t key) {
    int s = 0;
    while (n > 0) {
        const int h = n / 2;
        const int64_t entry = Read<E>(entries + static_cast<size_t>(s + h) * sizeof(E));
        if (entry == key) return s + h;
        if (entry < key) {
            s += h + 1;
            n -= h + 1;
        } else {
            n = h;
        }
    }
    return -1;
}

[[noreturn]] void BadSize(lua_State* L) {
    lua_pushliteral(L, "bad MBColumn size");
    lua_error(L);
    std::terminate();  // lua_error does not return
}

// A computed entry: the number on top names entry [n] of the table below it.
int PushComputed(lua_State* L) {
    const double n = std::trunc(lua_tonumber(L, -1));
    if (!(n >= 10001) || lua_gettop(L) < 2 || !lua_istable(L, -2)) return 0;
    lua_pushnumber(L, n);
    lua_rawget(L, -3);
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        return 0;
    }
    if (n <= 11000) return 1;
    lua_pushvalue(L, 1);
    lua_call(L, 1, 1);
    return 1;
}

void PushMissing(lua_State* L, DataType type) {
    switch (type) {
        case DataType::Int1:
        case DataType::Int2:
        case DataType::Int4:
        case DataType::Single:
            lua_pushinteger(L, 0);
            return;
        case DataType::String:
            lua_pushliteral(L, "");
            return;
        case DataType::ArrayInt:
            lua_rawgeti(L, LUA_REGISTRYINDEX, LuaToMB::EmptyMBArrayInt);
            return;
        case DataType::ArrayFloat:
            lua_rawgeti(L, LUA_REGISTRYINDEX, LuaToMB::EmptyMBArrayFloat);
            return;
        case DataType::ArrayString:
            lua_rawgeti(L, LUA_REGISTRYINDEX, LuaToMB::EmptyMBArrayString);
            return;
        default:
            lua_pushnil(L);
            return;
    }
}

// The value at position `pos` of the column on top; `values` is its value area.
void PushPresent(lua_State* L, DataType type, const uint8_t* values, int pos) {
    switch (type) {
        case DataType::Int1:
            lua_pushinteger(L, Read<int8_t>(values + pos));
            return;
        case DataType::Int2:
            lua_pushinteger(L, Read<int16_t>(values + size_t(pos) * 2));
            return;
        case DataType::Int4:
            lua_pushinteger(L, Read<int32_t>(values + size_t(pos) * 4));
            return;
        case DataType::Single:
            lua_pushnumber(L, Read<float>(values + size_t(pos) * 4));
            return;
        case DataType::String:
        case DataType::ArrayInt:
        case DataType::ArrayFloat:
        case DataType::ArrayString:
            lua_getfenv(L, -1);
            if (lua_istable(L, -1)) {
                lua_rawgeti(L, -1, pos + 1);
                lua_remove(L, -2);
            } else {
                lua_pop(L, 1);
                lua_pushnil(L);
            }
            return;
        default:
            lua_pushnil(L);
            return;
    }
}

int PushColumnValue(lua_State* L, int32_t index) {
    const size_t length = lua_objlen(L, -1);
    const auto* base = static_cast<const uint8_t*>(lua_touserdata(L, -1));
    if (length < sizeof(LuaToMB::MBColumn) || !base) BadSize(L);
    const auto header = Read<LuaToMB::MBColumn>(base);
    const int64_t need = LuaToMB::ColumnSize(header);
    if (need < 0 || static_cast<uint64_t>(need) > length) BadSize(L);
    const auto type = static_cast<DataType>(header.value);
    const uint8_t* entries = base + sizeof header;
    const int n = header.count;
    int pos = -1;
    const uint8_t* values = entries;
    switch (header.index) {
        case 0:
            pos = index >= 0 && index < n ? index : -1;
            break;
        case 1:
            pos = Search<uint8_t>(entries, n, index);
            break;
        case 2:
            pos = Search<uint16_t>(entries, n, index);
            break;
        case 3:
            pos = Search<int32_t>(entries, n, index);
            break;
        default:
            break;  // an unknown kind holds nothing
    }
    if (pos < 0) {
        PushMissing(L, type);
        return 1;
    }
    values += LuaToMB::Round4(int64_t{n} * LuaToMB::IndexWidth(header.index));
    PushPresent(L, type, values, pos);
    return 1;
}

}  // namespace

void LuaToMB::Register(lua_State* state) {
    { LuaRgsHelper::RgsModule lib = LuaRgsHelper::RgsM("Quillon.MB"); }
    OpenMetatable(state, "Quillon.MB.IdColumn", IdColumnMetaPtr, IdColumnMetaRef);
    OpenMetatable(state, "Quillon.MB.Array", MBArrayMetaPtr, MBArrayMetaRef);
    OpenMetatable(state, "Quillon.MB.ArrayMulti", MBArrayMultiMetaPtr, MBArrayMultiMetaRef);
    EmptyMBArrayInt = MakeEmptyArray(state, DataType::Int1);
    EmptyMBArrayFloat = MakeEmptyArray(state, DataType::Single);
    lua_newtable(state);
    EmptyMBArrayString = luaL_ref(state, LUA_REGISTRYINDEX);
}

int32_t LuaToMB::ParseInt(const uint8_t* p, int c) {
    if (!p || c <= 0) return 0;
    int i = 0;
    const bool negative = p[0] == '-';
    if (negative || p[0] == '+') i = 1;
    uint32_t value = 0;
    for (; i < c; ++i) {
        const uint32_t d = static_cast<uint32_t>(p[i]) - '0';
        if (d > 9) break;
        value = value * 10 + d;
    }
    return static_cast<int32_t>(negative ? 0u - value : value);
}

uint64_t LuaToMB::ParseULong(const uint8_t* p, int count) {
    uint64_t value = 0;
    if (!p) return 0;
    for (int i = 0; i < count; ++i) {
        const uint8_t c = p[i];
        if (c == ' ') continue;
        if (c < '0' || c > '9') break;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return value;
}

float LuaToMB::ParseFloat(const uint8_t* p, int c) {
    lua_State* L = LuaRgsHelper::L();
    if (!L || !p || c <= 0) return 0;
    lua_pushlstring(L, reinterpret_cast<const char*>(p), static_cast<size_t>(c));
    const double value = lua_tonumber(L, -1);
    lua_pop(L, 1);
    // Beyond the float range: an infinity (the plain cast would be undefined there).
    constexpr double kMax = std::numeric_limits<float>::max();
    if (value > kMax) return std::numeric_limits<float>::infinity();
    if (value < -kMax) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

void LuaToMB::PushString(uint8_t* p, int c) {
    lua_State* L = LuaRgsHelper::L();
    if (!p || c <= 0) {
        lua_pushliteral(L, "");
        return;
    }
    if (std::memchr(p, '\\', static_cast<size_t>(c))) c = Parser::MakeNewline(p, c);
    lua_pushlstring(L, reinterpret_cast<const char*>(p), static_cast<size_t>(c));
}

int LuaToMB::MBColumn_Push(lua_State* L, int32_t index) {
    switch (lua_type(L, -1)) {
        case LUA_TNUMBER:
            return PushComputed(L);
        case LUA_TTABLE:
            lua_pushinteger(L, lua_Integer{index} + 1);
            lua_rawget(L, -2);
            return 1;
        case LUA_TUSERDATA:
            return PushColumnValue(L, index);
        default:
            return 0;
    }
}

int LuaToMB::FullWidth(DataType type) {
    switch (type) {
        case DataType::Int1:
            return 1;
        case DataType::Int2:
            return 2;
        case DataType::Int4:
        case DataType::Single:
            return 4;
        default:
            return 0;
    }
}

int LuaToMB::SparseWidth(DataType type) {
    switch (type) {
        case DataType::String:
        case DataType::ArrayInt:
        case DataType::ArrayFloat:
        case DataType::ArrayString:
            return 4;
        default:
            return FullWidth(type);
    }
}

int LuaToMB::IndexWidth(int kind) { return kind == 1 ? 1 : kind == 2 ? 2 : kind == 3 ? 4 : 0; }

int64_t LuaToMB::ColumnSize(const MBColumn& header) {
    if (header.count < 0) return -1;
    const int64_t n = header.count;
    const auto type = static_cast<DataType>(header.value);
    constexpr int64_t head = sizeof(MBColumn);
    if (header.index == 0) return head + n * FullWidth(type);
    const int iw = IndexWidth(header.index);
    if (iw == 0) return head;  // an unknown kind: nothing beyond the header is read
    return head + Round4(n * iw) + Round4(n * SparseWidth(type));
}

}  // namespace quillon
