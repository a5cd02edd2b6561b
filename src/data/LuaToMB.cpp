/*
 * Decodes table cells from packed Lua userdata when a script asks for them, and sets up the
 * library and metatables that scripts use for this. A cell read goes from a row handle to its
 * metatable, the field table, then to the column stored there and on to `MBColumn_Push`, which
 * picks the decoding by the Lua type on top of the stack. Id columns, arrays and multi-array views
 * are checked at slot 1 before their bytes are decoded. `Register` has to run first, because the
 * array checks and default values rely on the static identities and registry references it fills.
 */
#include "data/LuaToMB.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <string>
#include <string_view>

#include "data/LuaToMBContext.h"
#include "data/LuaToMBParser.h"
#include "data/MBLoadAssistor.h"
#include "script/runtime/LuaRgsHelper.h"

namespace quillon {
namespace {

using DataType = LuaToMB::DataType;

// Builds a header-only array with a count of 0 and returns a registry reference that keeps it
// alive. The array metatable must already be registered, because its reference is fetched here.
// `type` has to be one of the first four data types, whose numbers equal the element types of an
// array.
int MakeEmptyArray(lua_State* L, DataType type) {
    const LuaToMB::MBArray header{-1, static_cast<int32_t>(type), 0};
    std::memcpy(lua_newuserdata(L, sizeof header), &header, sizeof header);
    lua_rawgeti(L, LUA_REGISTRYINDEX, LuaToMB::MBArrayMetaRef);
    lua_setmetatable(L, -2);
    return luaL_ref(L, LUA_REGISTRYINDEX);
}

// Copies the bytes instead of casting the pointer, so `p` needs no alignment. The caller must have
// checked that sizeof(T) bytes are there.
template <class T>
T Read(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Position of `key` among `n` ascending row indexes at `entries`, or -1.
template <class E>
int Search(const uint8_t* entries, int n, int64_t key) {
    // The candidates are the `n` entries from `s` on. With entries 2, 5, 9 and key 9, the middle
    // entry 5 is too small, so `s` becomes 2 and `n` 1, and the next probe returns 2. An empty
    // column reads nothing and gives -1.
    int s = 0;
    while (n > 0) {
        const int h = n / 2;
        // Entries are widened to 64 bits before comparing, so a key too big for the entry type
        // just fails to match: row 300 is not mistaken for 44 in a uint8 index.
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
    // A number below 10001, or NaN, names no computed entry. From 10001 to 11000 the function
    // itself is the cell; above that it is called with stack slot 1 and its result is the cell. So
    // 10001 yields a function, while 11001 yields what that function returns for the row handle or
    // view at slot 1.
    const double n = std::trunc(lua_tonumber(L, -1));
    if (!(n >= 10001) || lua_gettop(L) < 2 || !lua_istable(L, -2)) return 0;
    lua_pushnumber(L, n);
    // The copied number is on top and the original below it, which puts the table at -3. The raw
    // read keeps a metatable on that table from running.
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

// Supplies the cell of a row that a column has no value for, so scripts get a typed default
// instead of nil. Arrays come from the registry, so a miss allocates nothing; the empty string
// array is a plain table, the numeric ones are userdata.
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
        // Cell values are signed, unlike ids: the byte 0xFF reads as -1 here but as 255 through
        // `PushId`.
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
            // Strings and arrays are Lua values and cannot sit in the packed bytes, so they are
            // kept in the column's environment table. That table counts from 1, hence position 0
            // is entry 1.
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
    // The length test comes before the header read, since a userdata shorter than 8 bytes has no
    // complete header to copy.
    if (length < sizeof(LuaToMB::MBColumn) || !base) BadSize(L);
    const auto header = Read<LuaToMB::MBColumn>(base);
    const int64_t need = LuaToMB::ColumnSize(header);
    if (need < 0 || static_cast<uint64_t>(need) > length) BadSize(L);
    const auto type = static_cast<DataType>(header.value);
    const uint8_t* entries = base + sizeof header;
    const int n = header.count;
    int pos = -1;
    // Starts at the index area and is moved past it once the position is known. A full column has
    // an index width of 0, so there it stays put.
    const uint8_t* values = entries;
    switch (header.index) {
        case 0:
            // In a full column the row number is the position itself. A row outside the count,
            // including the -1 that `GetCell` passes for an unusable row, falls through to the
            // default value.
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
    // The index area is padded to 4 bytes: three uint16 entries take 6 bytes, so the values begin
    // 8 bytes after the entries.
    values += LuaToMB::Round4(int64_t{n} * LuaToMB::IndexWidth(header.index));
    PushPresent(L, type, values, pos);
    return 1;
}

}  // namespace

int32_t LuaToMB::ParseInt(const uint8_t* p, int c) {
    if (!p || c <= 0) return 0;
    int i = 0;
    const bool negative = p[0] == '-';
    if (negative || p[0] == '+') i = 1;
    uint32_t value = 0;
    for (; i < c; ++i) {
        // The subtraction is unsigned, so bytes below '0' wrap to huge numbers and one comparison
        // rejects them along with those above '9'.
        const uint32_t d = static_cast<uint32_t>(p[i]) - '0';
        if (d > 9) break;
        value = value * 10 + d;
    }
    // Accumulating and negating in unsigned arithmetic keeps overflow defined. "-12x" collects 12
    // and gives -12, "4294967297" wraps to 1, and a lone sign gives 0.
    return static_cast<int32_t>(negative ? 0u - value : value);
}

uint64_t LuaToMB::ParseULong(const uint8_t* p, int count) {
    uint64_t value = 0;
    if (!p) return 0;
    for (int i = 0; i < count; ++i) {
        // Blanks may act as digit grouping, so "1 2x3" gives 12: the blank is passed over and the
        // x ends the number.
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
    // The conversion needs a Lua value, so the bytes go onto the stack for a moment; the pop
    // afterwards leaves the stack as it was found.
    lua_pushlstring(L, reinterpret_cast<const char*>(p), static_cast<size_t>(c));
    const double value = lua_tonumber(L, -1);
    lua_pop(L, 1);
    // Beyond the float range: an infinity (the plain cast would be undefined there).
    constexpr double kMax = std::numeric_limits<float>::max();
    // For example, "1e39" fits a double but not a float and becomes infinity. NaN fails both
    // comparisons and passes through the cast.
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
    // The scan skips the rewrite for text without a backslash. The rewrite changes the caller's
    // buffer, so `p` must be writable, and the returned length replaces `c` because a two-byte
    // pair shrinks to one byte.
    if (std::memchr(p, '\\', static_cast<size_t>(c))) c = Parser::MakeNewline(p, c);
    lua_pushlstring(L, reinterpret_cast<const char*>(p), static_cast<size_t>(c));
}

// The value is left on the stack beneath the result, so a caller that goes on working has to tidy
// up, as `PushMember` does. For a number, the field table must lie directly below it, because
// `PushComputed` looks the function up there.
int LuaToMB::MBColumn_Push(lua_State* L, int32_t index) {
    switch (lua_type(L, -1)) {
        case LUA_TNUMBER:
            return PushComputed(L);
        case LUA_TTABLE:
            // Plain tables hold row 0 at key 1, so the row is shifted by one, after widening to
            // `lua_Integer`.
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

// Differs from the full width just for strings and arrays, where 4 bytes are set aside for each
// value even though the value itself lives in the environment table.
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
    // The multiplications below are done in 64 bits, so the largest 32-bit count cannot overflow
    // them.
    if (header.count < 0) return -1;
    const int64_t n = header.count;
    const auto type = static_cast<DataType>(header.value);
    constexpr int64_t head = sizeof(MBColumn);
    if (header.index == 0) return head + n * FullWidth(type);
    const int iw = IndexWidth(header.index);
    if (iw == 0) return head;  // an unknown kind: nothing beyond the header is read
    // Three Int2 values with uint16 row indexes need 8 + 8 + 8 = 24 bytes, as both areas of 6
    // bytes are padded. The same values in a full column need 8 + 6 = 14.
    return head + Round4(n * iw) + Round4(n * SparseWidth(type));
}


// ---- Script library `Quillon.MB`

namespace {

// Limit on the elements or members that the text forms of arrays and views write out before they
// end in an ellipsis.
constexpr int kTextElements = 10;

[[noreturn]] void Raise(lua_State* L, const char* message) {
    lua_pushstring(L, message);
    lua_error(L);
    std::terminate();  // lua_error does not return
}

// Reports the index after truncation, so a script that used 12.7 reads 12.000000 in the message.
// Arrays and views share this text.
[[noreturn]] void RaiseIndex(lua_State* L, double i) {
    lua_pushfstring(L, "bad QuickArray index %f", i);
    lua_error(L);
    std::terminate();
}

// The key at `idx` as a number, truncated toward zero (a value that is no number is 0).
double Key(lua_State* L, int idx) { return std::trunc(lua_tonumber(L, idx)); }

// A whole number as a row index; none outside the int32 range.
bool ToIndex(double d, int32_t& out) {
    // Both limits are exact in a double, so the cast below cannot overflow. The negated test also
    // turns away NaN, which fails each comparison.
    if (!(d >= std::numeric_limits<int32_t>::min() && d <= std::numeric_limits<int32_t>::max())) return false;
    out = static_cast<int32_t>(d);
    return true;
}

// The full column at stack slot `idx`: its header, the values after it. Raises the column
// errors; a column whose bytes do not cover its values is refused as too small.
const uint8_t* CheckColumn(lua_State* L, int idx, LuaToMB::MBColumn& header) {
    if (lua_type(L, idx) != LUA_TUSERDATA) Raise(L, "bad MBColumn pointer");
    const size_t length = lua_objlen(L, idx);
    if (length < sizeof header) Raise(L, "bad MBColumn size");
    const auto* base = static_cast<const uint8_t*>(lua_touserdata(L, idx));
    header = Read<LuaToMB::MBColumn>(base);
    // Callers treat the row position as an offset into the values, which holds just for kind 0; a
    // sparse column would have its row indexes read as values.
    if (header.index != 0) Raise(L, "bad MBColumn format");
    const int64_t need = LuaToMB::ColumnSize(header);
    if (need < 0 || static_cast<uint64_t>(need) > length) Raise(L, "bad MBColumn size");
    return base + sizeof header;
}

const uint8_t* CheckIdColumn(lua_State* L, LuaToMB::MBColumn& header) { return CheckColumn(L, 1, header); }

// Position of the id `key` in a full id column: signed for Int4, unsigned for Int1 and
// Int2; other value types hold no ids.
int SearchId(const uint8_t* values, DataType type, int n, int64_t key) {
    // The search relies on ids stored in ascending order as this switch reads them. An Int1 column
    // holding 100 and 200 is ascending unsigned, but read as signed its second id would be -56.
    switch (type) {
        case DataType::Int1:
            return Search<uint8_t>(values, n, key);
        case DataType::Int2:
            return Search<uint16_t>(values, n, key);
        case DataType::Int4:
            return Search<int32_t>(values, n, key);
        default:
            return -1;
    }
}

// Pushes the id at `pos`, read as the search reads it; false for a type without ids.
bool PushId(lua_State* L, const uint8_t* values, DataType type, int pos) {
    // Has to match the types used in `SearchId`: iteration hands this id to the script and gets it
    // back as the key to search for. A mismatch would end a loop early.
    switch (type) {
        case DataType::Int1:
            lua_pushinteger(L, Read<uint8_t>(values + pos));
            return true;
        case DataType::Int2:
            lua_pushinteger(L, Read<uint16_t>(values + size_t(pos) * 2));
            return true;
        case DataType::Int4:
            lua_pushinteger(L, Read<int32_t>(values + size_t(pos) * 4));
            return true;
        default:
            return false;
    }
}

// Pushes entry `pos` + 1 of the environment of the value at slot 1; false when that is
// no table.
bool PushRow(lua_State* L, int pos) {
    // On success the stack grows by exactly the row, on failure it is unchanged, so callers can
    // push their own nil.
    lua_getfenv(L, 1);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    lua_rawgeti(L, -1, pos + 1);
    lua_remove(L, -2);
    return true;
}

// Unlike column types, these run from 1 to 4. An unknown type has width 0, so the size check asks
// for no more than the header and such elements read as nil.
int ElementWidth(int32_t type) {
    switch (type) {
        case 1:
            return 1;
        case 2:
            return 2;
        case 3:
        case 4:
            return 4;
        default:
            return 0;  // no elements are read
    }
}

// Slot 1 holds a userdata whose metatable is the library's `meta`; else the three errors.
void CheckHandle(lua_State* L, const void* meta, const char* self, const char* noMeta, const char* badMeta) {
    if (lua_type(L, 1) != LUA_TUSERDATA) Raise(L, self);
    if (!lua_getmetatable(L, 1)) Raise(L, noMeta);
    // The metatable is compared by address, so a different table with the same functions in it is
    // still refused.
    const void* found = lua_topointer(L, -1);
    lua_pop(L, 1);
    if (found != meta) Raise(L, badMeta);
}

// The array at slot 1; its elements. Its bytes must hold the header and every element.
const uint8_t* CheckArray(lua_State* L, LuaToMB::MBArray& header) {
    CheckHandle(L, LuaToMB::MBArrayMetaPtr, "bad MBArray self pointer", "bad MBArray metatable",
                "bad MBArray metatable pointer");
    const size_t length = lua_objlen(L, 1);
    if (length < sizeof header) Raise(L, "bad MBArray size");
    const auto* base = static_cast<const uint8_t*>(lua_touserdata(L, 1));
    header = Read<LuaToMB::MBArray>(base);
    const int64_t need = int64_t{sizeof header} + int64_t{header.count} * ElementWidth(header.type);
    // The negative count needs its own test: a count of -1 with 4-byte elements gives a need of 8,
    // which the 12-byte header alone would satisfy.
    if (header.count < 0 || static_cast<uint64_t>(need) > length) Raise(L, "bad MBArray size");
    return base + sizeof header;
}

// Does no range check; callers have compared `i` with the header's count.
void PushElement(lua_State* L, int32_t type, const uint8_t* elements, int i) {
    switch (type) {
        case 1:
            lua_pushinteger(L, Read<int8_t>(elements + i));
            return;
        case 2:
            lua_pushinteger(L, Read<int16_t>(elements + size_t(i) * 2));
            return;
        case 3:
            lua_pushinteger(L, Read<int32_t>(elements + size_t(i) * 4));
            return;
        case 4:
            lua_pushnumber(L, Read<float>(elements + size_t(i) * 4));
            return;
        default:
            lua_pushnil(L);
            return;
    }
}

void AppendElement(std::string& out, int32_t type, const uint8_t* elements, int i) {
    char text[32];
    // The end pointer starts at the beginning of the buffer, so an unknown element type appends
    // nothing.
    std::to_chars_result r{text, std::errc()};
    switch (type) {
        case 1:
            // `int8_t` is a signed character type, but `to_chars` writes it as a number: the byte
            // 0xFF becomes "-1".
            r = std::to_chars(text, text + sizeof text, Read<int8_t>(elements + i));
            break;
        case 2:
            r = std::to_chars(text, text + sizeof text, Read<int16_t>(elements + size_t(i) * 2));
            break;
        case 3:
            r = std::to_chars(text, text + sizeof text, Read<int32_t>(elements + size_t(i) * 4));
            break;
        case 4:
            // The shortest text that reads back as the same float.
            r = std::to_chars(text, text + sizeof text, Read<float>(elements + size_t(i) * 4));
            break;
        default:
            break;
    }
    out.append(text, r.ptr);
}

// A multi-array view at slot 1: its row and member list.
struct View {
    int32_t row = 0;
    int32_t count = 0;
    const uint8_t* members = nullptr;  // count int32 field positions
};

// Reads the view at slot 1 and pushes its member list, which stays on the stack so that
// nothing a member's read runs (a computed entry, `tostring`) can collect it meanwhile.
// The list is the view environment's entry at the view's position and must be a full
// Int4 column; anything else raises the column errors.
View CheckView(lua_State* L) {
    CheckHandle(L, LuaToMB::MBArrayMultiMetaPtr, "bad MBArrayMulti self pointer", "bad MBArrayMulti metatable",
                "bad MBArrayMulti metatable pointer");
    if (lua_objlen(L, 1) != sizeof(LuaToMB::MBArrayMulti)) Raise(L, "bad MBArrayMulti size");
    const auto view = Read<LuaToMB::MBArrayMulti>(static_cast<const uint8_t*>(lua_touserdata(L, 1)));
    lua_getfenv(L, 1);
    if (lua_istable(L, -1)) {
        // The view stores where its member list is, not the list itself. Without an environment
        // table a nil takes its place, so that `CheckColumn` raises its usual pointer error.
        lua_rawgeti(L, -1, view.group);
    } else {
        lua_pushnil(L);
    }
    // Drops the environment and leaves the list on top, where `CheckColumn` is pointed at it by
    // absolute slot.
    lua_remove(L, -2);
    LuaToMB::MBColumn header{};
    const uint8_t* members = CheckColumn(L, lua_gettop(L), header);
    // Members are read as 4-byte integers. A narrower column could pass the size check and still
    // be read past its end.
    if (static_cast<DataType>(header.value) != DataType::Int4) Raise(L, "bad MBColumn format");
    // `members` points into the list's own bytes, so it is valid as long as the list stays on the
    // stack.
    return View{view.index, header.count, members};
}

// Pushes member `i` of the view at slot 1 (nil when it reads as nothing).
void PushMember(lua_State* L, const View& view, int i) {
    // The list gives the member's position in the field table; the view's row then selects the
    // cell in that column. `i` must already be within the count.
    const int32_t k = Read<int32_t>(view.members + size_t(i) * 4);
    lua_getfenv(L, 1);
    const int top = lua_gettop(L);
    if (lua_istable(L, -1)) {
        lua_rawgeti(L, -1, k);
        // The environment sits directly below the column value, as a computed entry requires. Slot
        // 1 is still the view, so that is what a computed function receives.
        if (LuaToMB::MBColumn_Push(L, view.row) == 0) lua_pushnil(L);
    } else {
        lua_pushnil(L);
    }
    // Moves the result into the slot the environment had and cuts off everything above it. However
    // many values the read left behind, the caller finds exactly one more.
    lua_replace(L, top);
    lua_settop(L, top);
}

// The results of a pairs function: `Next` (upvalue 2), the value and the first key.
int PushIteration(lua_State* L, lua_Integer first) {
    // The first key is whatever makes the matching next function begin: 0 for id columns, which
    // treat it as the start, and -1 for arrays and views, which add 1 to it.
    lua_pushvalue(L, lua_upvalueindex(2));
    lua_pushvalue(L, 1);
    lua_pushinteger(L, first);
    return 3;
}

// Forgets the context of `Load`; `release` frees its references, which only the script
// state that made them may do.
void DropContext(bool release) {
    if (!LuaToMB::mContext) return;
    // Comes before the delete, because afterwards there is no object left to tell that its
    // references belong to another script state.
    if (!release) LuaToMB::mContext->Abandon();
    delete LuaToMB::mContext;
    // `Load` takes a null pointer as the sign to make a new context, and a repeated drop returns
    // at once.
    LuaToMB::mContext = nullptr;
}

// The metatable `name` with its functions; its identity and a registry reference are kept.
void OpenMetatable(lua_State* L, std::string_view name, const void*& ptr, int& ref, lua_CFunction index,
                   lua_CFunction len, lua_CFunction tostring, lua_CFunction next, lua_CFunction pairs) {
    LuaRgsHelper::RgsModule meta = LuaRgsHelper::RgsM(name);
    // Relies on `RgsM` leaving the metatable on top of the stack; the address and reference must
    // be taken before anything else is pushed.
    ptr = lua_topointer(L, -1);
    lua_pushvalue(L, -1);
    ref = luaL_ref(L, LUA_REGISTRYINDEX);
    LuaRgsHelper::FunctionX("__index", index);
    LuaRgsHelper::FunctionX("__len", len);
    LuaRgsHelper::FunctionX("__tostring", tostring);
    LuaToAddonMgr::GuardStack guard = LuaToAddonMgr::MakeGuard();
    // The pairs function finds `Next` as its upvalue 2.
    LuaRgsHelper::SafeCall::Push("Next", next);
    LuaRgsHelper::SafeCall::Push("Pairs", pairs, 1);
    for (const char* key : {"__pairs", "__ipairs"}) {
        lua_pushstring(L, key);
        // The pairs closure stays on the stack through the loop and is copied for both keys. With
        // key and copy pushed above it, the metatable is at -4.
        lua_pushvalue(L, -2);
        lua_rawset(L, -4);
    }
}

}  // namespace

void LuaToMB::Register(lua_State* state) {
    // A context of an earlier script state holds references that mean nothing here.
    DropContext(false);
    {
        LuaRgsHelper::RgsModule lib = LuaRgsHelper::RgsM("Quillon.MB");
        LuaRgsHelper::FunctionX("Load", Load);
        LuaRgsHelper::FunctionX("LoadData", LoadData);
        LuaRgsHelper::FunctionX("LoadCheck", LoadCheck);
        LuaRgsHelper::FunctionX("Clear", Clear);
        LuaRgsHelper::FunctionX("Index", Index);
        LuaRgsHelper::FunctionX("GetCell", GetCell);
        LuaRgsHelper::FunctionX("CopyLine", CopyLine);
    }
    // The metatables are opened before the empty arrays are made further down, since those take
    // the array metatable through its reference.
    OpenMetatable(state, "Quillon.MB.IdColumn", IdColumnMetaPtr, IdColumnMetaRef, IdColumn_Index, IdColumn_Len,
                  IdColumn_ToString, IdColumn_Next, IdColumn_Pairs);
    OpenMetatable(state, "Quillon.MB.Array", MBArrayMetaPtr, MBArrayMetaRef, MBArray_Index, MBArray_Len,
                  MBArray_ToString, MBArray_Next, MBArray_Pairs);
    OpenMetatable(state, "Quillon.MB.ArrayMulti", MBArrayMultiMetaPtr, MBArrayMultiMetaRef, MBArrayMulti_Index,
                  MBArrayMulti_Len, MBArrayMulti_ToString, MBArrayMulti_Next, MBArrayMulti_Pairs);
    // One empty array of the narrowest type serves integer arrays of any width, as it has no
    // element whose width could matter.
    EmptyMBArrayInt = MakeEmptyArray(state, DataType::Int1);
    EmptyMBArrayFloat = MakeEmptyArray(state, DataType::Single);
    lua_newtable(state);
    EmptyMBArrayString = luaL_ref(state, LUA_REGISTRYINDEX);
    lua_newtable(state);
    lua_createtable(state, 0, 1);
    // Weak keys let a field table be collected once scripts drop it; being recorded here does not
    // keep it alive.
    lua_pushliteral(state, "k");
    lua_setfield(state, -2, "__mode");
    lua_setmetatable(state, -2);
    FieldTablesRef = luaL_ref(state, LUA_REGISTRYINDEX);
}

void LuaToMB::RecordFieldTable(lua_State* L, int idx) {
    if (FieldTablesRef == LUA_NOREF) return;
    // A relative index is made absolute because the push below would shift it: with five values on
    // the stack, -1 becomes 5. Pseudo-indexes such as the registry are left alone.
    idx = idx < 0 && idx > LUA_REGISTRYINDEX ? lua_gettop(L) + idx + 1 : idx;
    lua_rawgeti(L, LUA_REGISTRYINDEX, FieldTablesRef);
    if (lua_istable(L, -1)) {
        lua_pushvalue(L, idx);
        lua_pushboolean(L, 1);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
}

// Checks the cheap facts first and the size before reading the bytes. The stack is left unchanged
// on each return path. Before `Register` has run, the reference yields no table and nothing counts
// as a row.
bool LuaToMB::IsRow(lua_State* L, int idx) {
    if (lua_type(L, idx) != LUA_TUSERDATA || lua_objlen(L, idx) != sizeof(MBLuaLine)) return false;
    if (Read<MBLuaLine>(static_cast<const uint8_t*>(lua_touserdata(L, idx))).udata != -1) return false;
    if (!lua_getmetatable(L, idx)) return false;
    lua_rawgeti(L, LUA_REGISTRYINDEX, FieldTablesRef);
    bool built = false;
    if (lua_istable(L, -1)) {
        lua_pushvalue(L, -2);
        lua_rawget(L, -2);
        built = lua_toboolean(L, -1) != 0;
        lua_pop(L, 1);
    }
    lua_pop(L, 2);
    return built;
}

int LuaToMB::Load(lua_State* L) {
    size_t n = 0;
    const char* s = lua_tolstring(L, 1, &n);
    const std::string_view uri = s ? std::string_view(s, n) : std::string_view();
    // A context that belongs to another script state is dropped without freeing its references,
    // whose numbers could stand for unrelated values in this one.
    if (mContext && !mContext->IsFor(L)) DropContext(false);
    if (!mContext) mContext = new Context();
    // The three results are the field table, the row list and the row count.
    return mContext->LoadConfig(uri) ? 3 : 0;
}

int LuaToMB::LoadData(lua_State* L) {
    size_t n = 0;
    const char* s = lua_tolstring(L, 1, &n);
    const std::string json = s ? std::string(s, n) : std::string();
    // The build writes into the text it reads: it gets a copy of the script's bytes.
    std::string text;
    // Other argument types leave the text empty. A number is accepted because Lua converts it to a
    // string.
    if (lua_type(L, 2) == LUA_TSTRING || lua_type(L, 2) == LUA_TNUMBER) {
        const char* t = lua_tolstring(L, 2, &n);
        text.assign(t, n);
    }
    // A context of its own, so the one kept by `Load` is untouched. It is declared after the text
    // and therefore destroyed before it, so the bytes outlive the build.
    Context context;
    return context.LoadData(json, reinterpret_cast<uint8_t*>(text.data()), static_cast<int>(text.size())) ? 3 : 0;
}

int LuaToMB::LoadCheck(lua_State* L) {
    lua_pushboolean(L, MBLoadAssistor::LoadCheck());
    return 1;
}

int LuaToMB::Clear(lua_State* L) {
    // References are freed just when the context was made for this state; otherwise they are
    // abandoned.
    DropContext(mContext && mContext->IsFor(L));
    return 0;
}

int LuaToMB::Index(lua_State* L) {
    if (lua_type(L, 1) != LUA_TUSERDATA) Raise(L, "bad MBLuaLine self pointer");
    if (lua_objlen(L, 1) != sizeof(MBLuaLine)) Raise(L, "bad MBLuaLine size");
    const auto row = Read<MBLuaLine>(static_cast<const uint8_t*>(lua_touserdata(L, 1)));
    if (row.index < 0) {
        lua_pushfstring(L, "bad MBLuaLine index : %d", static_cast<int>(row.index));
        lua_error(L);
    }
    if (!lua_getmetatable(L, 1)) Raise(L, "bad MBLuaLine metatable");
    // The metatable stays beneath the looked-up value, which is where `PushComputed` expects the
    // field table. A key that is not in it gives nil and so no result.
    lua_pushvalue(L, 2);
    lua_rawget(L, -2);
    return MBColumn_Push(L, row.index);
}

int LuaToMB::GetCell(lua_State* L) {
    int32_t index = 0;
    // An unusable row becomes -1 rather than an error: a column then gives its type's default, and
    // a plain table is read at key 0.
    if (!ToIndex(Key(L, 1), index)) index = -1;
    return MBColumn_Push(L, index);
}

int LuaToMB::CopyLine(lua_State* L) {
    if (!IsRow(L, 1) || !IsRow(L, 2)) return 0;
    // A row is just a position within a field table, so both parts have to be copied. With the
    // index alone, the destination would read that row number from its old table. The first word
    // is -1 in both rows and needs no copy.
    const auto src = Read<MBLuaLine>(static_cast<const uint8_t*>(lua_touserdata(L, 2)));
    std::memcpy(static_cast<uint8_t*>(lua_touserdata(L, 1)) + offsetof(MBLuaLine, index), &src.index,
                sizeof src.index);
    lua_getmetatable(L, 2);
    lua_setmetatable(L, 1);
    return 0;
}

// ---- Id columns

int LuaToMB::IdColumn_Index(lua_State* L) {
    MBColumn header{};
    const uint8_t* values = CheckIdColumn(L, header);
    const double id = Key(L, 2);
    // Lookups accept ids from 1 up to the int32 limit; zero, negative numbers and NaN find
    // nothing. The upper bound also keeps the cast below defined.
    if (!(id >= 1) || id > std::numeric_limits<int32_t>::max()) return 0;
    const int pos = SearchId(values, static_cast<DataType>(header.value), header.count, static_cast<int64_t>(id));
    return pos >= 0 && PushRow(L, pos) ? 1 : 0;
}

int LuaToMB::IdColumn_Len(lua_State* L) {
    lua_getfenv(L, 1);
    // The length is that of the row list in the environment, not the count in the column header.
    lua_pushinteger(L, static_cast<lua_Integer>(lua_objlen(L, -1)));
    return 1;
}

int LuaToMB::IdColumn_ToString(lua_State* L) {
    lua_pushliteral(L, "IdColumn");
    return 1;
}

int LuaToMB::IdColumn_Next(lua_State* L) {
    MBColumn header{};
    const uint8_t* values = CheckIdColumn(L, header);
    const auto type = static_cast<DataType>(header.value);
    if (header.count <= 0) return 0;
    int pos = 0;
    if (lua_type(L, 2) == LUA_TNUMBER) {
        const double id = Key(L, 2);
        // Zero or a key that is no number starts the iteration. With ids 3 and 7, key 0 gives 3,
        // key 3 is found at position 0 and gives 7, and key 7 leads to position 2, past the end,
        // so no result stops the loop.
        if (id != 0) {
            if (!(id >= std::numeric_limits<int32_t>::min() && id <= std::numeric_limits<int32_t>::max())) return 0;
            const int found = SearchId(values, type, header.count, static_cast<int64_t>(id));
            if (found < 0) return 0;
            pos = found + 1;
        }
    }
    if (pos >= header.count || !PushId(L, values, type, pos)) return 0;
    // The loop is steered by the id, so a nil row fills the second result without ending the
    // iteration.
    if (!PushRow(L, pos)) lua_pushnil(L);
    return 2;
}

int LuaToMB::IdColumn_Pairs(lua_State* L) { return PushIteration(L, 0); }

// ---- Arrays

int LuaToMB::MBArray_Index(lua_State* L) {
    MBArray header{};
    const uint8_t* elements = CheckArray(L, header);
    const double i = Key(L, 2);
    // Indexes count from 0 and fractions are cut off, so 2.9 reads element 2. In an empty array
    // any index raises the error.
    if (!(i >= 0 && i < header.count)) RaiseIndex(L, i);
    PushElement(L, header.type, elements, static_cast<int>(i));
    return 1;
}

int LuaToMB::MBArray_Len(lua_State* L) {
    MBArray header{};
    CheckArray(L, header);
    lua_pushinteger(L, header.count);
    return 1;
}

int LuaToMB::MBArray_ToString(lua_State* L) {
    MBArray header{};
    const uint8_t* elements = CheckArray(L, header);
    // Three elements read as "MBArray#3#1,2,3". The number between the marks is the full count,
    // even when the list is cut short.
    std::string text = "MBArray#" + std::to_string(header.count) + "#";
    const int shown = std::min(header.count, kTextElements);
    for (int i = 0; i < shown; ++i) {
        if (i > 0) text += ',';
        AppendElement(text, header.type, elements, i);
    }
    if (header.count > kTextElements) text += ", ...";
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

int LuaToMB::MBArray_Next(lua_State* L) {
    MBArray header{};
    const uint8_t* elements = CheckArray(L, header);
    // Continues after the given index, so the starting key -1 leads to element 0.
    const double i = Key(L, 2) + 1;
    if (!(i >= 0 && i < header.count)) {
        lua_pushnil(L);
        return 1;
    }
    lua_pushinteger(L, static_cast<lua_Integer>(i));
    PushElement(L, header.type, elements, static_cast<int>(i));
    return 2;
}

int LuaToMB::MBArray_Pairs(lua_State* L) { return PushIteration(L, -1); }

// ---- Multi-array views

int LuaToMB::MBArrayMulti_Index(lua_State* L) {
    const View view = CheckView(L);
    const double i = Key(L, 2);
    if (!(i >= 0 && i < view.count)) RaiseIndex(L, i);
    const int32_t k = Read<int32_t>(view.members + static_cast<size_t>(i) * 4);
    lua_getfenv(L, 1);
    if (!lua_istable(L, -1)) return 0;
    lua_rawgeti(L, -1, k);
    // Passes on the result count as it is, so a member without a cell gives no result, where
    // `PushMember` would push a nil.
    return MBColumn_Push(L, view.row);
}

int LuaToMB::MBArrayMulti_Len(lua_State* L) {
    // The member list remains on the stack below the number, but Lua takes just the top value as
    // the result.
    lua_pushinteger(L, CheckView(L).count);
    return 1;
}

int LuaToMB::MBArrayMulti_ToString(lua_State* L) {
    const View view = CheckView(L);
    std::string text = "MBArrayMulti:" + std::to_string(view.count) + ":";
    const int shown = std::min(view.count, kTextElements);
    for (int i = 0; i < shown; ++i) {
        if (i > 0) text += ',';
        // Members can be arrays or other Lua values, so the script's own `tostring` formats them.
        // It is looked up before the member is pushed because a call needs the function below its
        // argument.
        lua_getglobal(L, "tostring");
        PushMember(L, view, i);
        lua_call(L, 1, 1);
        size_t n = 0;
        if (const char* s = lua_tolstring(L, -1, &n)) text.append(s, n);
        lua_pop(L, 1);
    }
    if (view.count > kTextElements) text += ", ...";
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

int LuaToMB::MBArrayMulti_Next(lua_State* L) {
    const View view = CheckView(L);
    const double i = Key(L, 2) + 1;
    if (!(i >= 0 && i < view.count)) {
        lua_pushnil(L);
        return 1;
    }
    lua_pushinteger(L, static_cast<lua_Integer>(i));
    // Pushes exactly one value, nil for a member without a cell. The index comes first as the
    // control value, so such a member does not end the loop.
    PushMember(L, view, static_cast<int>(i));
    return 2;
}

int LuaToMB::MBArrayMulti_Pairs(lua_State* L) { return PushIteration(L, -1); }

}  // namespace quillon
