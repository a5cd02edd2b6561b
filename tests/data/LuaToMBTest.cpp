// The cell parsers, the registration's metatables and shared empty arrays, and the cell
// read of a column value, forged columns included.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "data/LuaToMB.h"
#include "data/MBFixture.h"

namespace {

using namespace std::string_literals;
using mbtest::Json;
using quillon::LuaToMB;
using DataType = LuaToMB::DataType;

const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }
int Size(const std::string& s) { return static_cast<int>(s.size()); }

// Both parsers take a pointer and a length, and text they cannot read gives 0 instead of an error.
// After an optional sign the signed one stops at the first character that is not a digit, so
// "12ab" is 12 and " 5" is 0.
TEST(LuaToMBTest, IntegerParsersReadTheirDigitsOnly) {
    const struct {
        std::string cell;
        int32_t value;
    } ints[] = {
        {"-42", -42},      {"+17", 17}, {"12ab", 12},
        {"", 0},           {" 5", 0},   {"ABCD", 0},
        {"-", 0},          {"--1", 0},  {"2147483648", std::numeric_limits<int32_t>::min()},  // wraps in 32 bits
        {"4294967297", 1},
    };
    for (const auto& c : ints) EXPECT_EQ(LuaToMB::ParseInt(Bytes(c.cell), Size(c.cell)), c.value) << c.cell;
    EXPECT_EQ(LuaToMB::ParseInt(nullptr, 3), 0);

    // Unlike the signed parser this one passes over blanks, so "12 34" reads as 1234 and " 7" as
    // 7. Another character ends the number: "9x1" is 9, and the minus of "-1" leaves 0.
    const struct {
        std::string cell;
        uint64_t value;
    } longs[] = {
        {"18446744073709551615", std::numeric_limits<uint64_t>::max()},
        {"18446744073709551616", 0},  // wraps in 64 bits
        {"12 34", 1234},
        {" 7", 7},
        {"9x1", 9},
        {"-1", 0},
        {"", 0},
    };
    for (const auto& c : longs) EXPECT_EQ(LuaToMB::ParseULong(Bytes(c.cell), Size(c.cell)), c.value) << c.cell;
}

class LuaToMBStateTest : public mbtest::MBTest {};

TEST_F(LuaToMBStateTest, FloatsAndStringsGoThroughTheScriptState) {
    // A float needs the whole cell to be a number by Lua's rules: blanks around it and hexadecimal
    // are accepted, but "1.5x" gives 0 where the integer parser would keep its leading digits.
    const struct {
        std::string cell;
        float value;
    } floats[] = {
        {"1.5", 1.5f},   {" 2 ", 2.0f},
        {"0x10", 16.0f}, {"abc", 0.0f},
        {"", 0.0f},      {"-3e2", -300.0f},
        {"1.5x", 0.0f},  {"1e39", std::numeric_limits<float>::infinity()},  // narrowed to 32 bits
    };
    for (const auto& c : floats) EXPECT_EQ(LuaToMB::ParseFloat(Bytes(c.cell), Size(c.cell)), c.value) << c.cell;
    // Negative zero equals zero under EXPECT_EQ, so the sign is checked by its bit.
    EXPECT_TRUE(std::signbit(LuaToMB::ParseFloat(Bytes("-0"s), 2)));

    // The two characters backslash and n become a newline, and a lone backslash stays. In the
    // third case the first backslash is followed by another, so it is kept, and the second joins
    // the n: backslash, backslash, n becomes backslash, newline.
    const struct {
        std::string cell, pushed;
    } strings[] = {{"\\nx", "\nx"}, {"a\\", "a\\"}, {"\\\\n", "\\\n"}, {"a\0b"s, "a\0b"s}, {"", ""}};
    for (const auto& c : strings) {
        std::string bytes = c.cell;
        LuaToMB::PushString(reinterpret_cast<uint8_t*>(bytes.data()), Size(bytes));
        size_t n = 0;
        const char* s = lua_tolstring(L, -1, &n);
        EXPECT_EQ(std::string(s, n), c.pushed) << c.cell;
        lua_pop(L, 1);
    }
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaToMBStateTest, RegistrationMakesTheMetatablesAndTheSharedEmptyArrays) {
    const struct {
        const char* name;
        const void* ptr;
        int ref;
    } metas[] = {{"IdColumn", LuaToMB::IdColumnMetaPtr, LuaToMB::IdColumnMetaRef},
                 {"Array", LuaToMB::MBArrayMetaPtr, LuaToMB::MBArrayMetaRef},
                 {"ArrayMulti", LuaToMB::MBArrayMultiMetaPtr, LuaToMB::MBArrayMultiMetaRef}};
    for (const auto& m : metas) {
        ASSERT_EQ(Run("meta = Quillon.MB."s + m.name), "");
        lua_getglobal(L, "meta");
        ASSERT_TRUE(lua_istable(L, -1)) << m.name;
        EXPECT_EQ(lua_topointer(L, -1), m.ptr) << m.name;
        lua_rawgeti(L, LUA_REGISTRYINDEX, m.ref);
        EXPECT_TRUE(lua_rawequal(L, -1, -2)) << m.name;
        lua_pop(L, 2);
    }

    const struct {
        int ref;
        std::string bytes;
    } arrays[] = {{LuaToMB::EmptyMBArrayInt, "\xff\xff\xff\xff\x01\0\0\0\0\0\0\0"s},
                  {LuaToMB::EmptyMBArrayFloat, "\xff\xff\xff\xff\x04\0\0\0\0\0\0\0"s}};
    for (const auto& a : arrays) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, a.ref);
        ASSERT_TRUE(lua_isuserdata(L, -1));
        // Building the string with lua_objlen checks the userdata's size as well as its content,
        // so a longer block fails even when its start agrees.
        EXPECT_EQ(std::string(static_cast<const char*>(lua_touserdata(L, -1)), lua_objlen(L, -1)), a.bytes);
        ASSERT_TRUE(lua_getmetatable(L, -1));
        EXPECT_EQ(lua_topointer(L, -1), LuaToMB::MBArrayMetaPtr);
        lua_pop(L, 2);
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, LuaToMB::EmptyMBArrayString);
    EXPECT_TRUE(lua_istable(L, -1));
    EXPECT_EQ(lua_objlen(L, -1), 0u);
    lua_pop(L, 1);
}

// A userdata of `bytes` as the global `forged`.
void Forge(lua_State* L, const std::string& bytes) {
    // The new userdata gets no metatable, so the read has nothing but its size and bytes to judge
    // it by. lua_newuserdata leaves it on the stack and lua_setglobal takes it off.
    std::memcpy(lua_newuserdata(L, bytes.size()), bytes.data(), bytes.size());
    lua_setglobal(L, "forged");
}

TEST_F(LuaToMBStateTest, ColumnsAreReadOnlyWithinTheirBytes) {
    // A sparse Int4 column: one value, 100000 in row 3, of five rows.
    ASSERT_TRUE(Build(Json({{"v", "int"}}), "0\n0\n0\n100000\n0\n"));
    ASSERT_EQ(Run("col = ft.v; b = raw(col)"), "");
    // The two bytes are joined without a separator, so "13" is byte 1 with value 1 and byte 2 with
    // value 3. Rows count from 0 here: row 3 is the fourth line of the data.
    EXPECT_EQ(Eval("#b .. ':' .. b:byte(1) .. b:byte(2) .. ':' .. getcell(3, col) .. ':' .. getcell(2, col)"),
              "16:13:100000:0");

    const std::string bad = "error: bad MBColumn size";
    const struct {
        std::string what, bytes, read;
    } cases[] = {
        {"8 bytes claiming 1000 values", "\0\3\0\0\xe8\x03\0\0"s, bad},
        {"a negative count", "\0\1\0\0\xff\xff\xff\xff"s, bad},
        {"shorter than a header", "\0\1\0\0"s, bad},
        {"a sparse column short of its index entries", "\1\1\0\0\4\0\0\0\0\0\0\0"s, bad},
        {"a full Int2 column of 3 rows", "\0\2\0\0\3\0\0\0\1\0\2\0\3\0"s, "2"},
        {"an unknown kind", "\7\3\0\0\3\0\0\0"s, "0"},
        {"a count of 0", "\2\7\0\0\0\0\0\0"s, ""},
    };
    for (const auto& c : cases) {
        Forge(L, c.bytes);
        EXPECT_EQ(Eval("getcell(1, forged)"), c.read) << c.what;
    }
    // The valid sparse column with its count raised by one.
    ASSERT_EQ(Run("forged = b:sub(1, 4) .. '\\2' .. b:sub(6)"), "");
    // The script left `forged` as a string, and Forge replaces that global with a userdata of the
    // same bytes. The size is still 16, so row 3, which read 100000 above, now fails because the
    // raised count needs more bytes.
    lua_getglobal(L, "forged");
    size_t n = 0;
    const char* p = lua_tolstring(L, -1, &n);
    Forge(L, std::string(p, n));
    lua_pop(L, 1);
    EXPECT_EQ(Eval("getcell(3, forged)"), bad);

    // Handles of another kind read as nothing, never as a column.
    EXPECT_EQ(Eval("getcell(0, rows[1])"), "nil");
    EXPECT_EQ(Eval("select('#', getcell(0, 'text'))"), "0");
    EXPECT_EQ(Eval("select('#', getcell(0, nil))"), "0");
}

// A key of `ft` gives a number, and `ft` at that number holds the entry. In these cases 10000
// gives nothing, 10500 and 11000 hand the function back uncalled, and 11001 calls it; a string at
// 11002 gives nothing.
TEST_F(LuaToMBStateTest, ComputedEntriesAreCalledOrGiven) {
    ASSERT_TRUE(Build(Json({{"id", "int"}}), "5\n9\n"));
    ASSERT_EQ(Run(R"(
        ft.call, ft[11001] = 11001, function(row) return 'called', row end
        ft.method, ft[10500] = 10500, function(self) return self end
        ft.low, ft[10000] = 10000, function() end
        ft.plain, ft[11002] = 11002, 'not a function'
        ft.edge, ft[11000] = 11000.9, function() end)"),
              "");
    EXPECT_EQ(Eval("cell(rows[2], 'call')"), "called");
    EXPECT_EQ(Eval("cell(rows[2], 'method') == ft[10500]"), "true");
    EXPECT_EQ(Eval("cell(rows[2], 'method')(rows[2]) == rows[2]"), "true");
    EXPECT_EQ(Eval("cell(rows[2], 'edge') == ft[11000]"), "true");  // truncated first
    EXPECT_EQ(Eval("select('#', cell(rows[2], 'low'))"), "0");
    EXPECT_EQ(Eval("select('#', cell(rows[2], 'plain'))"), "0");
    // Below the number lies the row index 0 where a row read has the metatable, so there is
    // nothing to look the entry up in.
    EXPECT_EQ(Eval("select('#', getcell(0, 11001))"), "0");  // no table below the number
    EXPECT_EQ(Eval("cell(rows[2], 'id')"), "9");
}

}  // namespace
