// The build of packed tables: the byte layout of rows, columns, views and arrays, the
// narrowest widths, sparse columns, arrays and strings, the field table with its groups,
// id column and computed entries, and the failures of a build.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/RawAsset.h"
#include "data/LuaToMBContext.h"
#include "data/MBFixture.h"
#include "engine/Object.h"

namespace {

using namespace std::string_literals;
using mbtest::Json;
using quillon::LuaToMB;
using quillon::Zuzud::Sheet::RawConfig;

// The rows of one column of values, one a line.
std::string Lines(const std::vector<std::string>& cells) {
    std::string text;
    for (const auto& c : cells) text += c + "\n";
    return text;
}

class LuaToMBContextTest : public mbtest::MBTest {
protected:
    // Pushes the registry value `ref` as the global `name`.
    void Global(const char* name, int ref) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        lua_setglobal(L, name);
    }
};

TEST_F(LuaToMBContextTest, RowsColumnsAndViewsHaveTheirByteLayout) {
    ASSERT_TRUE(Build(Json({{"a", "int"}, {"s", "int"}, {"g", "int", 1}, {"g", "int", 2}}),
                      "1\t0\t7\n300\t5\t\n-2\t0\t\n0\t0\n0\t0\n"));
    EXPECT_EQ(Eval("n"), "5");
    EXPECT_EQ(Eval("raw(rows[2])"), "\xff\xff\xff\xff\x01\0\0\0"s);
    EXPECT_EQ(Eval("getmetatable(rows[5]) == ft and #rows"), "5");
    // Full Int2: header, then five values of two bytes, not rounded.
    EXPECT_EQ(Eval("raw(ft.a)"), "\0\2\0\0\5\0\0\0\1\0\x2c\x01\xfe\xff\0\0\0\0"s);
    // Sparse Int1, one value in five rows: the row index and the value, each rounded to 4.
    EXPECT_EQ(Eval("raw(ft.s)"), "\1\1\0\0\1\0\0\0\1\0\0\0\5\0\0\0"s);
    EXPECT_EQ(Eval("#raw(ft.g[1])"), "16");
    EXPECT_EQ(Eval("raw(ft.g[3]):sub(1, 8)"), "\xff\xff\xff\xff\x02\0\0\0"s);

    // A full Int2 column of 3 rows is 14 bytes.
    ASSERT_TRUE(Build(Json({{"v", "int"}}), "1000\n2\n3\n"));
    EXPECT_EQ(Eval("#raw(ft.v)"), "14");
}

TEST_F(LuaToMBContextTest, IntegersTakeTheNarrowestWidth) {
    const struct {
        std::vector<std::string> values;
        int type;
    } cases[] = {
        {{"127", "-128", "1", "2"}, 1},
        {{"128", "1", "1", "1"}, 2},
        {{"-129", "1", "1", "1"}, 2},
        {{"32767", "-32768", "1", "1"}, 2},
        {{"32768", "1", "1", "1"}, 3},
        {{"-32769", "1", "1", "1"}, 3},
        {{"1", "2147483647", "-5", "-2147483648"}, 3},
    };
    for (const auto& c : cases) {
        std::string arrays, lines;
        for (const auto& v : c.values) arrays += (arrays.empty() ? "" : "#") + v;
        for (const auto& v : c.values) lines += v + "\t" + arrays + "\n";
        ASSERT_TRUE(Build(Json({{"v", "int"}, {"a", "int[]"}}), lines));
        const std::string type = std::to_string(c.type);
        EXPECT_EQ(Eval("raw(ft.v):byte(1, 2)"), "0") << arrays;  // full
        EXPECT_EQ(Eval("raw(ft.v):byte(2)"), type) << arrays;
        EXPECT_EQ(Eval("raw(ft.a[1]):byte(5)"), type) << arrays;
        for (size_t i = 0; i < c.values.size(); ++i) {
            EXPECT_EQ(Eval("getcell(" + std::to_string(i) + ", ft.v)"), c.values[i]) << arrays;
        }
        // The array's elements follow its 12-byte header at their width.
        const int width = c.type == 3 ? 4 : c.type;
        EXPECT_EQ(Eval("#raw(ft.a[1])"), std::to_string(12 + 4 * width)) << arrays;
    }
}

TEST_F(LuaToMBContextTest, ColumnsWithFewValuesAreSparse) {
    const auto kind = [&](const char* col) { return Eval("raw(ft."s + col + "):byte(1)"); };
    ASSERT_TRUE(Build(Json({{"v", "int"}}), Lines({"3", "0", "", "0"})));
    EXPECT_EQ(kind("v"), "0");  // 1 in 4 rows: full
    ASSERT_TRUE(Build(Json({{"v", "int"}}), Lines({"3", "0", "0", "0", "0"})));
    EXPECT_EQ(kind("v"), "1");

    // No value at all: sparse and empty, reading each type's default.
    Global("emptyInt", LuaToMB::EmptyMBArrayInt);
    Global("emptyString", LuaToMB::EmptyMBArrayString);
    const auto json =
        Json({{"i", "int"}, {"f", "float"}, {"s", "string"}, {"a", "int[]"}, {"z", "string[]"}, {"x", "int"}});
    ASSERT_TRUE(Build(json, "0\t0.0\t\t\t\t1\n\t\t\t\t\t1\n"));
    const struct {
        const char* col;
        char type;
    } empties[] = {{"i", 1}, {"f", 4}, {"s", 7}, {"a", 8}, {"z", 10}};
    for (const auto& e : empties) {
        EXPECT_EQ(Eval("raw(ft."s + e.col + ")"), "\1"s + e.type + "\0\0\0\0\0\0"s) << e.col;
    }
    EXPECT_EQ(Eval("getcell(1, ft.i) .. getcell(1, ft.f) .. '[' .. getcell(1, ft.s) .. ']'"), "00[]");
    EXPECT_EQ(Eval("getcell(1, ft.a) == emptyInt and getcell(0, ft.z) == emptyString"), "true");

    // No rows: full numeric columns of count 0, empty tables for the rest.
    ASSERT_TRUE(Build(json, ""));
    EXPECT_EQ(Eval("n .. #rows .. raw(ft.i):byte(1) .. #raw(ft.i) .. #raw(ft.f) .. #ft.s .. #ft.a .. type(ft.z)"),
              "0008800table");

    // The index width follows the last row with a value.
    for (const int last : {255, 256, 65536}) {
        std::string rowsText;
        rowsText.reserve(static_cast<size_t>(last) * 2 + 4);
        for (int i = 0; i < last; ++i) rowsText += "0\n";
        rowsText += "9\n";
        ASSERT_TRUE(Build(Json({{"v", "int"}}), rowsText));
        EXPECT_EQ(kind("v"), last < 256 ? "1" : last < 65536 ? "2" : "3") << last;
        EXPECT_EQ(Eval("getcell(" + std::to_string(last) + ", ft.v) .. getcell(0, ft.v)"), "90") << last;
    }

    // Row 7 of the index list [2, 7, 9] is the second value; row 8 has none.
    std::vector<std::string> cells(12, "0");
    cells[2] = "20", cells[7] = "70", cells[9] = "90";
    ASSERT_TRUE(Build(Json({{"v", "int"}, {"f", "float"}}), Lines(cells) + "\t-0\n\t0.0\n"));
    EXPECT_EQ(Eval("raw(ft.v):sub(9, 11)"), "\2\7\11");
    EXPECT_EQ(Eval("getcell(7, ft.v) .. ':' .. getcell(8, ft.v) .. ':' .. getcell(9, ft.v)"), "70:0:90");
    // "-0" is a float value (its sign bit is set), "0.0" is none.
    EXPECT_EQ(Eval("raw(ft.f):sub(1, 5)"), "\1\4\0\0\1"s);
    EXPECT_EQ(Eval("raw(ft.f):sub(9, 9):byte() .. ':' .. 1 / getcell(12, ft.f)"), "12:-inf");
}

TEST_F(LuaToMBContextTest, ArraysAreSharedAndStringsFoldLineBreaks) {
    Global("emptyInt", LuaToMB::EmptyMBArrayInt);
    Global("emptyFloat", LuaToMB::EmptyMBArrayFloat);
    Global("emptyString", LuaToMB::EmptyMBArrayString);
    ASSERT_TRUE(Build(Json({{"i", "int[]"}, {"f", "float[]"}, {"s", "string[]"}, {"t", "string"}}),
                      "3#4\t1.5#x\ta\\nb#c\tline\\nbreak\n"
                      "3#4\t\ta\\nb#c\t\\\n"
                      "1##2\t#\t#\t\n"
                      "1#2#\t\ta##\t\n"
                      "#\t\t\t\n"));
    EXPECT_EQ(Eval("ft.i[1] == ft.i[2] and ft.s[1] == ft.s[2]"), "true");
    EXPECT_EQ(Eval("raw(ft.i[1])"), "\xff\xff\xff\xff\1\0\0\0\2\0\0\0\3\4"s);
    const struct {
        const char* expr;
        const char* count;
    } counts[] = {{"ft.i[3]", "3"}, {"ft.i[4]", "2"}, {"ft.i[5]", "1"}, {"ft.f[3]", "1"}};
    for (const auto& c : counts) EXPECT_EQ(Eval("raw("s + c.expr + "):byte(9)"), c.count) << c.expr;
    EXPECT_EQ(Eval("raw(ft.i[3]):sub(13)"), "\1\0\2"s);
    EXPECT_EQ(Eval("raw(ft.f[1])"), "\xff\xff\xff\xff\4\0\0\0\2\0\0\0\0\0\xc0\x3f\0\0\0\0"s);
    EXPECT_EQ(Eval("getmetatable(ft.i[1]) == Quillon.MB.Array and getmetatable(ft.f[1]) == Quillon.MB.Array"), "true");
    EXPECT_EQ(Eval("table.concat(ft.s[1], '|') .. '/' .. table.concat(ft.s[3], '|') .. '/' .. #ft.s[3]"), "a\nb|c//1");
    EXPECT_EQ(Eval("table.concat(ft.s[4], '|') .. '/' .. tostring(getmetatable(ft.s[4]))"), "a|/nil");
    EXPECT_EQ(Eval("ft.f[2] == emptyFloat and ft.s[5] == emptyString and ft.i[1] ~= emptyInt"), "true");
    EXPECT_EQ(Eval("ft.t[1] .. '|' .. ft.t[2] .. '|' .. ft.t[3]"), "line\nbreak|\\|");

    // Equal cells share one array for as long as the context lives, across its builds.
    LuaToMB::Context context;
    for (const char* name : {"first", "second"}) {
        std::string text = "5#6\n";
        ASSERT_TRUE(context.LoadData(Json({{"i", "int[]"}}), reinterpret_cast<uint8_t*>(text.data()), 4));
        lua_pop(L, 2);
        lua_rawgeti(L, -1, 1);
        lua_pushinteger(L, 1);
        lua_rawget(L, -2);
        lua_setglobal(L, name);
        lua_pop(L, 2);
    }
    EXPECT_EQ(Eval("first == second"), "true");
    context.Dispose();
    std::string text = "5#6\n";
    ASSERT_TRUE(context.LoadData(Json({{"i", "int[]"}}), reinterpret_cast<uint8_t*>(text.data()), 4));
    lua_pop(L, 3);  // a disposed context still builds, sharing nothing
}

TEST_F(LuaToMBContextTest, FieldTableHoldsColumnsGroupsAndTheIdColumn) {
    ASSERT_TRUE(Build(Json({{"id", "int"},
                            {"r", "int", 1},
                            {"x", "string"},
                            {"r", "float", 2},
                            {"skip", "int", 0, true},
                            {"x", "int"}}),
                      "4\t10\ta\t1.5\t99\t\n8\t20\tb\t2.5\t99\t\n"));
    EXPECT_EQ(Eval("raw(ft[7])"), "\0\3\0\0\2\0\0\0\2\0\0\0\4\0\0\0"s);  // member list at F + 1
    EXPECT_EQ(Eval("viewcell(ft.r[2], 0) .. ':' .. viewcell(ft.r[2], 1)"), "20:2.5");
    EXPECT_EQ(Eval("#ft.r .. ':' .. tostring(ft.r[1] ~= ft.r[2])"), "2:true");
    lua_getglobal(L, "ft");
    lua_getfield(L, -1, "r");
    lua_rawgeti(L, -1, 1);
    LuaToMB::MBArrayMulti view{};
    std::memcpy(&view, lua_touserdata(L, -1), sizeof view);
    EXPECT_EQ(view.group, 7);  // the member list's position, not its address
    lua_getfenv(L, -1);
    EXPECT_TRUE(lua_rawequal(L, -1, -4));
    ASSERT_TRUE(lua_getmetatable(L, -2));
    EXPECT_EQ(lua_topointer(L, -1), LuaToMB::MBArrayMultiMetaPtr);
    lua_settop(L, 0);

    EXPECT_EQ(Eval("ft[5] .. ':' .. tostring(ft.skip)"), "0:nil");          // ignored: 0, no name
    EXPECT_EQ(Eval("type(ft[3]) .. ':' .. type(ft.x)"), "table:userdata");  // a later name wins
    EXPECT_EQ(Eval("cell(rows[2], 'id') .. cell(rows[2], 'x') .. ft[3][2]"), "80b");
    EXPECT_EQ(Eval("debug.getfenv(ft.id) == rows and getmetatable(ft.id) == Quillon.MB.IdColumn"), "true");
    EXPECT_EQ(Eval("getmetatable(ft[2])"), "nil");  // only the id column gets one
}

TEST_F(LuaToMBContextTest, FailedBuildsAreLoggedAndLeaveTheStack) {
    const struct {
        std::string json, line;
    } cases[] = {
        {Json({{"r", "int", 1}, {"r", "int", 3}}), "bad field index : r.index=3"},
        {Json({{"r", "int", 2}}), "bad field index : r.index=2"},
        {Json({{"f", "bool"}}), "bad field type : f.type=bool"},
        {Json({{"f", ""}}), "bad field type : f.type="},
    };
    for (const auto& c : cases) {
        log.Clear();
        EXPECT_FALSE(Build(c.json, "1\n"));
        EXPECT_EQ(log.Count(c.line), 1) << log.Dump();
        EXPECT_EQ(log.Count("failed build table : json=" + c.json), 1) << log.Dump();
    }
    // The same member index twice restarts nothing: the group must count 1, 2, 3 ...
    EXPECT_FALSE(Build(Json({{"r", "int", 1}, {"r", "int", 1}}), "1\n"));

    // The pipeline's form names the description; its contents are disposed either way.
    std::string a = "1\n";
    auto* file = engine::Object::Create<quillon::RawAsset_File>("mb/t", std::vector<uint8_t>(a.begin(), a.end()));
    quillon::RawAsset* files[] = {file};
    const RawConfig bad = *RawConfig::FromJson(Json({{"f", "bool"}}));
    LuaToMB::Context context;
    lua_pushliteral(L, "below");
    EXPECT_FALSE(context.LoadConfig("mb/json/t", bad, files));
    EXPECT_EQ(log.Count("failed build table : config=mb/json/t"), 1) << log.Dump();
    EXPECT_TRUE(file->destroyPending());
    EXPECT_EQ(lua_gettop(L), 1);
    EXPECT_STREQ(lua_tostring(L, 1), "below");
    lua_pop(L, 1);
    EXPECT_EQ(context.rawTable.mCount, 0);
}

TEST_F(LuaToMBContextTest, BuildsByNameAndFromThePipelinesContents) {
    Put("mb/json/t.json", R"({"fields":[{"name":"id","type":"int"},{"name":"v","type":"string"}],"files":["t"]})");
    Put("mb/t.txt", "id\tv\n3\t\"q\"\"d\"\n5\tz\n");
    LuaToMB::Context context;
    ASSERT_TRUE(context.LoadConfig("mb/json/t")) << log.Dump();
    EXPECT_EQ(lua_gettop(L), 3);
    lua_setglobal(L, "n");
    lua_setglobal(L, "rows");
    lua_setglobal(L, "ft");
    EXPECT_EQ(Eval("n .. cell(rows[1], 'v') .. cell(rows[2], 'id')"), "2q\"d5");
    EXPECT_EQ(context.rawTable.mCount, 0);  // disposed after the build

    log.Clear();
    EXPECT_FALSE(context.LoadConfig("mb/json/missing"));
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_EQ(log.Count("LuaToMB.RawTable failed LoadJson : mb/json/missing"), 1) << log.Dump();
    EXPECT_EQ(log.Count("failed build table"), 0) << log.Dump();

    const std::string text = "7\n";
    auto* file = engine::Object::Create<quillon::RawAsset_File>("mb/t", std::vector<uint8_t>(text.begin(), text.end()));
    quillon::RawAsset* files[] = {file};
    const RawConfig cfg = *RawConfig::FromJson(Json({{"id", "int"}}));
    ASSERT_TRUE(context.LoadConfig("mb/json/t", cfg, files));
    lua_settop(L, 0);
    EXPECT_FALSE(context.LoadConfig("mb/json/t", cfg, files));  // a content serves once
    EXPECT_EQ(log.Count("LuaToMB file data is null, may be multiple used : mb/t"), 1) << log.Dump();
    EXPECT_EQ(lua_gettop(L), 0);
}

}  // namespace
