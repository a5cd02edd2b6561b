/*
 * Turns a loaded raw table into Lua columns and row objects, and splits array cells into cached
 * script arrays. The load calls fill `rawTable` and hand over to `Finish`, which runs `Build` and
 * then drops the raw data. `Build` flattens the row list into `mLines`, makes the columns one by
 * one, then the groups, whose sizes are known only once the fields are done, and last the row
 * objects. The columns share `cacheInt` as scratch: a column's first pass fills it, and it must be
 * read before the next column overwrites it.
 */
#include "data/LuaToMBContext.h"

#include <bit>
#include <cstring>
#include <exception>
#include <limits>

#include "app/FWDebugUtil.h"
#include "script/runtime/LuaRgsHelper.h"

namespace quillon {

using DataType = LuaToMB::DataType;
using Zuzud::Sheet::RawConfig;
using Zuzud::Sheet::RawField;

namespace {

// Enough for the deepest build step: the two tables, a column, its environment, a cache
// lookup and the value pushed into it.
constexpr int kStackNeed = 12;

template <class T>
void Write(uint8_t* p, T v) {
    std::memcpy(p, &v, sizeof v);
}

// Stores `v` in `width` bytes (1, 2 or 4; a float's bits for width 4).
void WriteValue(uint8_t* p, int width, int32_t v) {
    switch (width) {
        case 1:
            Write(p, static_cast<int8_t>(v));
            break;
        case 2:
            Write(p, static_cast<int16_t>(v));
            break;
        default:
            Write(p, v);
            break;
    }
}

void* NewUserdata(lua_State* L, int64_t size) {
    void* p = lua_newuserdata(L, static_cast<size_t>(size));
    std::memset(p, 0, static_cast<size_t>(size));
    return p;
}

void SetMetatable(lua_State* L, int ref) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    lua_setmetatable(L, -2);
}

}  // namespace

// ---- Element queues

void ArrayQueueInt::Make() {
    lua_State* L = LuaRgsHelper::L();
    int width = LuaToMB::minDataSize;
    // The width is settled over all elements first because the userdata is allocated once at its
    // final size: 1, 2 and 300 need two bytes each, so the object is the header plus 6 bytes.
    for (int i = 0; i < m_pos; ++i) width = LuaToMB::Widen(width, m_data[static_cast<size_t>(i)]);
    const LuaToMB::MBArray header{-1, static_cast<int32_t>(LuaToMB::IntType(width)), m_pos};
    auto* p = static_cast<uint8_t*>(NewUserdata(L, int64_t{sizeof header} + int64_t{m_pos} * width));
    std::memcpy(p, &header, sizeof header);
    for (int i = 0; i < m_pos; ++i) WriteValue(p + sizeof header + size_t(i) * width, width, m_data[size_t(i)]);
    SetMetatable(L, LuaToMB::MBArrayMetaRef);
}

void ArrayQueueFloat::Make() {
    lua_State* L = LuaRgsHelper::L();
    const LuaToMB::MBArray header{-1, static_cast<int32_t>(DataType::Single), m_pos};
    auto* p = static_cast<uint8_t*>(NewUserdata(L, int64_t{sizeof header} + int64_t{m_pos} * 4));
    std::memcpy(p, &header, sizeof header);
    // The vector may have no storage before the first element, and `memcpy` must not get a null
    // pointer even for zero bytes.
    if (m_pos > 0) std::memcpy(p + sizeof header, m_data.data(), size_t(m_pos) * 4);
    SetMetatable(L, LuaToMB::MBArrayMetaRef);
}

void ArrayQueueString::Make() {
    lua_State* L = LuaRgsHelper::L();
    lua_createtable(L, m_pos, 0);
    for (int i = 0; i < m_pos; ++i) {
        const LuaToMB::RawText& piece = m_data[static_cast<size_t>(i)];
        LuaToMB::PushString(piece.mData, piece.mSize);
        lua_rawseti(L, -2, i + 1);
    }
}

// ---- Context

LuaToMB::Context::Context() {
    fieldMulti.reserve(cFieldMultiCapacity);
    mMultiIndex.reserve(cFieldMultiCapacity);
    arrayInfoInt.type = DataType::ArrayInt;
    arrayInfoInt.empty = EmptyMBArrayInt;
    arrayInfoInt.queue = std::make_unique<ArrayQueueInt>();
    arrayInfoFloat.type = DataType::ArrayFloat;
    arrayInfoFloat.empty = EmptyMBArrayFloat;
    arrayInfoFloat.queue = std::make_unique<ArrayQueueFloat>();
    arrayInfoString.type = DataType::ArrayString;
    arrayInfoString.empty = EmptyMBArrayString;
    arrayInfoString.queue = std::make_unique<ArrayQueueString>();
    lua_State* state = LuaRgsHelper::L();
    // Without a script state the caches stay `LUA_NOREF` and `mRegistry` null, so `IsFor` is false
    // for every state and `Dispose` releases no reference.
    if (!state) return;
    mRegistry = lua_topointer(state, LUA_REGISTRYINDEX);
    for (ArrayStruct* info : arrayInfos) {
        lua_newtable(state);
        info->cache = luaL_ref(state, LUA_REGISTRYINDEX);
    }
}

// Can run more than once, since a released cache becomes `LUA_NOREF` and is skipped. Arrays built
// afterwards are no longer shared, as `MakeArray` then finds no cache table.
void LuaToMB::Context::Dispose() {
    lua_State* state = LuaRgsHelper::L();
    // References of a script state that has gone since are only forgotten.
    const bool same = state && lua_topointer(state, LUA_REGISTRYINDEX) == mRegistry;
    for (ArrayStruct* info : arrayInfos) {
        if (info->cache == LUA_NOREF) continue;
        if (same) luaL_unref(state, LUA_REGISTRYINDEX, info->cache);
        info->cache = LUA_NOREF;
    }
    rawTable.Dispose();
}

void LuaToMB::Context::Abandon() {
    for (ArrayStruct* info : arrayInfos) info->cache = LUA_NOREF;
    rawTable.Dispose();
}

bool LuaToMB::Context::LoadConfig(std::string_view uri, const RawConfig& cfg, std::span<RawAsset* const> files) {
    if (!rawTable.LoadConfig(uri, cfg, files)) {
        rawTable.Dispose();
        return false;
    }
    return Finish("failed build table : config={0}", uri);
}

bool LuaToMB::Context::LoadConfig(std::string_view uri) {
    if (!rawTable.LoadConfig(uri)) {
        rawTable.Dispose();
        return false;
    }
    return Finish("failed build table : config={0}", uri);
}

bool LuaToMB::Context::LoadData(std::string_view json, uint8_t* bytes, int length) {
    if (!rawTable.LoadData(json, bytes, length)) {
        rawTable.Dispose();
        return false;
    }
    return Finish("failed build table : json={0}", json);
}

bool LuaToMB::Context::Finish(std::string_view what, std::string_view name) {
    lua_State* state = LuaRgsHelper::L();
    const int top = state ? lua_gettop(state) : 0;
    bool ok = false;
    try {
        ok = Build();
    } catch (const std::exception& e) {
        FWDebugUtil::Exception(e, "LuaToMB build");
    }
    if (!ok) {
        FWDebugUtil::LogError(what, name);
        if (state) lua_settop(state, top);
    }
    // Both point into `rawTable.mHeap`, so they are cleared before the raw table is disposed.
    cacheInt = nullptr;
    mLines = nullptr;
    rawTable.Dispose();
    return ok;
}

bool LuaToMB::Context::Build() {
    L = LuaRgsHelper::L();
    if (!L || !lua_checkstack(L, kStackNeed)) return false;
    fieldMulti.clear();
    mMultiIndex.clear();
    mRows = rawTable.mCount;
    // Keeps the byte counts below within int: the largest row count let through, 268435455, times
    // an 8-byte pointer is 2147483640.
    if (mRows > std::numeric_limits<int>::max() / 8) return false;
    cacheInt = static_cast<int32_t*>(rawTable.mHeap.Allocate(mRows * 4));
    mLines = static_cast<RawLine**>(rawTable.mHeap.Allocate(mRows * static_cast<int>(sizeof(RawLine*))));
    int i = 0;
    for (RawLine* line = rawTable.mHead; line && i < mRows; line = line->mNext) mLines[i++] = line;

    const int fields = rawTable.mFieldCount;
    lua_createtable(L, fields, 0);
    // An absolute index, since the offset from the top changes as columns are pushed. The row list
    // is pushed next, hence the + 1 below; nothing else may stay on the stack between the two.
    mFieldTable = lua_gettop(L);
    RecordFieldTable(L, mFieldTable);
    lua_createtable(L, mRows, 0);
    mRowList = mFieldTable + 1;
    for (int k = 0; k < fields; ++k) {
        if (!BuildField(k)) return false;
    }
    if (!BuildGroups()) return false;
    PushRows();
    lua_pushinteger(L, mRows);
    return true;
}

bool LuaToMB::Context::BuildField(int k) {
    const RawField& f = rawTable.mFields[static_cast<size_t>(k)];
    if (f.ignore) {
        // A placeholder keeps the slots in step with the field positions: with the second of three
        // fields ignored, the slots hold column, 0, column.
        lua_pushinteger(L, 0);
        lua_rawseti(L, mFieldTable, k + 1);
        return true;
    }
    if (f.type == "int") {
        Column_Int(k);
        if (f.name == "id") {
            // The id column's environment is the row list itself, still empty here; `PushRows`
            // fills the same table later, so the column reaches the finished rows.
            lua_pushvalue(L, mRowList);
            lua_setfenv(L, -2);
            SetMetatable(L, IdColumnMetaRef);
        }
    } else if (f.type == "float") {
        Column_Float(k);
    } else if (f.type == "string") {
        Column_String(k);
    } else if (f.type == "int[]") {
        Column_Array(k, arrayInfoInt);
    } else if (f.type == "float[]") {
        Column_Array(k, arrayInfoFloat);
    } else if (f.type == "string[]") {
        Column_Array(k, arrayInfoString);
    } else {
        FWDebugUtil::LogError("bad field type : {0}.type={1}", f.name, f.type);
        return false;
    }
    // Here the column is the one new value on the stack. A plain field is also stored by name
    // through a copy, while a group member is only counted; both then go to slot k + 1, which pops
    // the column.
    if (f.index <= 0) {
        lua_pushlstring(L, f.name.data(), f.name.size());
        lua_pushvalue(L, -2);
        lua_rawset(L, mFieldTable);
    } else {
        auto [it, added] = mMultiIndex.try_emplace(f.name, fieldMulti.size());
        if (added) fieldMulti.emplace_back(f.name, 0);
        int& seen = fieldMulti[it->second].second;
        // Members must appear with indexes 1, 2, 3 in field order, though other fields may stand
        // between them; 1 followed by 3 fails because 2 is expected.
        if (f.index != seen + 1) {
            FWDebugUtil::LogError("bad field index : {0}.index={1}", f.name, f.index);
            return false;
        }
        seen = f.index;
    }
    lua_rawseti(L, mFieldTable, k + 1);
    return true;
}

// Gives each group two entries in the field table: a list of its members' slots, placed after the
// last field, and under the group's name a table with one view per row. With 5 fields, the first
// group's list goes to slot 6; members at `k` 2 and 3 are listed as 3 and 4.
bool LuaToMB::Context::BuildGroups() {
    const int fields = rawTable.mFieldCount;
    for (size_t m = 0; m < fieldMulti.size(); ++m) {
        const auto& [name, count] = fieldMulti[m];
        const MBColumn header{0, static_cast<uint8_t>(DataType::Int4), 0, count};
        auto* list = static_cast<uint8_t*>(NewUserdata(L, ColumnSize(header)));
        std::memcpy(list, &header, sizeof header);
        int found = 0;
        for (int k = 0; k < fields; ++k) {
            const RawField& f = rawTable.mFields[static_cast<size_t>(k)];
            if (f.ignore || f.index <= 0 || f.name != name) continue;
            // The bound keeps the write inside the list, while `found` counts on so that a surplus
            // shows up in the check below.
            if (found < count) Write<int32_t>(list + sizeof header + size_t(found) * 4, k + 1);
            ++found;
        }
        const int position = fields + static_cast<int>(m) + 1;
        lua_pushvalue(L, -1);
        lua_rawseti(L, mFieldTable, position);
        if (found != count) {
            FWDebugUtil::LogError("bad multi array index : name={0}, index={1}, count={2}", name, found, count);
            return false;
        }
        lua_createtable(L, mRows, 0);
        for (int r = 0; r < mRows; ++r) {
            const MBArrayMulti view{-1, r, position, 0};
            std::memcpy(lua_newuserdata(L, sizeof view), &view, sizeof view);
            // The view holds only numbers; its environment leads to the field table, where
            // `position` finds the member list, and keeps that table alive.
            lua_pushvalue(L, mFieldTable);
            lua_setfenv(L, -2);
            SetMetatable(L, MBArrayMultiMetaRef);
            lua_rawseti(L, -2, r + 1);
        }
        lua_pushlstring(L, name.data(), name.size());
        lua_insert(L, -2);
        lua_rawset(L, mFieldTable);
        lua_pop(L, 1);  // the member list
    }
    return true;
}

// A row object stores its 0-based row number, so row 0 sits in slot 1 of the list. Its metatable
// is the field table itself, one table shared by all rows, which ties them to the columns.
void LuaToMB::Context::PushRows() {
    for (int r = 0; r < mRows; ++r) {
        const MBLuaLine row{-1, r};
        std::memcpy(lua_newuserdata(L, sizeof row), &row, sizeof row);
        lua_pushvalue(L, mFieldTable);
        lua_setmetatable(L, -2);
        lua_rawseti(L, mRowList, r + 1);
    }
}

// A missing cell and a written 0 both count as no value. For cells 0, 7, 0, 300 the pass yields
// `valued` 2 and `last` 3, and 300 forces the two-byte width.
void LuaToMB::Context::Column_Int(int k) {
    int width = minDataSize, valued = 0, last = -1;
    for (int i = 0; i < mRows; ++i) {
        const RawText* t = Cell(i, k);
        const int32_t v = t ? ParseInt(t->mData, t->mSize) : 0;
        cacheInt[i] = v;
        if (v == 0) continue;
        width = Widen(width, v);
        ++valued;
        last = i;
    }
    PushNumbers(IntType(width), width, valued, last);
}

void LuaToMB::Context::Column_Float(int k) {
    int valued = 0, last = -1;
    for (int i = 0; i < mRows; ++i) {
        const RawText* t = Cell(i, k);
        // The bits decide: -0.0 is a value, 0.0 is none.
        const auto bits = std::bit_cast<int32_t>(t ? ParseFloat(t->mData, t->mSize) : 0.0f);
        cacheInt[i] = bits;
        if (bits == 0) continue;
        ++valued;
        last = i;
    }
    PushNumbers(DataType::Single, 4, valued, last);
}

void LuaToMB::Context::PushNumbers(DataType type, int width, int valued, int last) {
    if (IsSparse(valued, mRows)) {
        // Indexes and values are both written in ascending row order, skipping the same zero
        // words, so the n-th value belongs to the n-th index.
        uint8_t* values = CreateIndexColumn(type, valued, last);
        for (int i = 0; i < mRows; ++i) {
            if (cacheInt[i] == 0) continue;
            WriteValue(values, width, cacheInt[i]);
            values += width;
        }
        return;
    }
    const MBColumn header{0, static_cast<uint8_t>(type), 0, mRows};
    auto* p = static_cast<uint8_t*>(NewUserdata(L, ColumnSize(header)));
    std::memcpy(p, &header, sizeof header);
    p += sizeof header;
    for (int i = 0; i < mRows; ++i) WriteValue(p + size_t(i) * width, width, cacheInt[i]);
}

uint8_t* LuaToMB::Context::CreateIndexColumn(DataType type, int count, int last) {
    // The highest row with a value decides the index width for the whole column: 255 still fits
    // one byte, 256 takes two. With no values `last` is -1 and the one-byte kind is used.
    const uint8_t kind = last < 256 ? 1 : last < 65536 ? 2 : 3;
    const MBColumn header{kind, static_cast<uint8_t>(type), 0, count};
    auto* p = static_cast<uint8_t*>(NewUserdata(L, ColumnSize(header)));
    std::memcpy(p, &header, sizeof header);
    uint8_t* entry = p + sizeof header;
    const int iw = IndexWidth(kind);
    for (int i = 0; i < mRows; ++i) {
        if (cacheInt[i] == 0) continue;
        if (iw == 1) {
            Write(entry, static_cast<uint8_t>(i));
        } else if (iw == 2) {
            Write(entry, static_cast<uint16_t>(i));
        } else {
            Write(entry, static_cast<int32_t>(i));
        }
        entry += iw;
    }
    // Values start on a multiple of 4 after the indexes: five one-byte indexes put them 8 bytes
    // past the header.
    return p + sizeof header + Round4(int64_t{count} * iw);
}

// Leaves one value on the stack either way: the full table untouched, or a sparse column whose
// environment lists the kept cells in row order. With values only in rows 2 and 9, entries 1 and 2
// of that list are theirs.
void LuaToMB::Context::Compact(DataType type, int valued, int last) {
    if (!IsSparse(valued, mRows)) return;
    CreateIndexColumn(type, valued, last);
    lua_createtable(L, valued, 0);
    int j = 0;
    for (int i = 0; i < mRows; ++i) {
        if (cacheInt[i] == 0) continue;
        lua_rawgeti(L, -3, i + 1);
        lua_rawseti(L, -2, ++j);
    }
    lua_setfenv(L, -2);
    lua_remove(L, -2);  // the full table
}

void LuaToMB::Context::Column_String(int k) { Column_Cells(k, DataType::String, nullptr); }

void LuaToMB::Context::Column_Array(int k, ArrayStruct& info) { Column_Cells(k, info.type, &info); }

void LuaToMB::Context::Column_Cells(int k, DataType type, ArrayStruct* info) {
    int valued = 0, last = -1;
    lua_createtable(L, mRows, 0);
    for (int i = 0; i < mRows; ++i) {
        const RawText* t = Cell(i, k);
        const bool value = t && t->mSize > 0;
        cacheInt[i] = value;
        if (value) {
            if (info) {
                MakeArray(*info, t->mData, t->mSize);
            } else {
                PushString(t->mData, t->mSize);
            }
            ++valued;
            last = i;
        } else if (info) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, info->empty);
        } else {
            lua_pushliteral(L, "");
        }
        lua_rawseti(L, -2, i + 1);
    }
    Compact(type, valued, last);
}

// The cache is keyed by the whole cell text, so a repeated "1#2" yields the same object while
// "1#02" is parsed anew. Each kind has its own cache, which keeps equal text in integer and float
// cells apart.
void LuaToMB::Context::MakeArray(ArrayStruct& info, uint8_t* p, int c) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, info.cache);
    const bool cached = lua_istable(L, -1);
    // The key is taken before the string pieces are folded in place.
    lua_pushlstring(L, reinterpret_cast<const char*>(p), static_cast<size_t>(c));
    if (cached) {
        lua_pushvalue(L, -1);
        lua_rawget(L, -3);
        if (!lua_isnil(L, -1)) {
            lua_replace(L, -3);
            lua_pop(L, 1);
            return;
        }
        lua_pop(L, 1);
    }
    ArrayQueue& queue = *info.queue;
    queue.Reset();
    uint8_t* start = p;
    uint8_t* const end = p + c;
    // Empty pieces between marks count, an empty rest does not: "1##3" gives three elements, the
    // middle one from no bytes, and "1#2#" gives two.
    for (uint8_t* q = p; q < end; ++q) {
        if (*q != '#') continue;
        queue.Push(start, static_cast<int>(q - start));
        start = q + 1;
    }
    if (end > start) queue.Push(start, static_cast<int>(end - start));
    queue.Make();
    if (cached) {
        lua_pushvalue(L, -2);
        lua_pushvalue(L, -2);
        // With copies of the key and the array on top, the cache table is at -5; the originals
        // stay for the cleanup below.
        lua_rawset(L, -5);
    }
    lua_replace(L, -3);
    lua_pop(L, 1);
}

}  // namespace quillon
