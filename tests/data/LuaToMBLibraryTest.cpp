// The script library Quillon.MB as scripts use it: rows read through `Index`, id columns,
// arrays and multi-array views with their metatables, the builds by name and from text,
// CopyLine and GetCell on handles that are no rows or columns, and the main state's
// `pairs` and `ipairs` that follow `__pairs` and `__ipairs`.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "data/LuaToMB.h"
#include "data/MBFixture.h"

namespace {

using namespace std::string_literals;
using mbtest::Json;

// Drives the script library from Lua itself: a test builds tables from a JSON description and
// tab-separated text, runs Lua snippets in the state `L`, and compares results as text.
// BuildIndexed leaves its result in the globals `ft`, `rows` and `n`, so a second build replaces
// them, and a test that needs both tables saves the first under other names. Run gives an empty
// string on success, while Eval gives the value as text or "error: " and the message. Forge
// supplies handles with chosen bytes, which reach the header checks that ordinary builds never
// trip.
class LuaToMBLibraryTest : public mbtest::MBTest {
protected:
    // Builds `text` and gives its field table `Index` as `__index`.
    void BuildIndexed(const std::string& json, const std::string& text) {
        // A failed build returns from this helper here, so `__index` is not set on a field table
        // that was never made.
        ASSERT_TRUE(Build(json, text));
        // The field table is also the metatable of its rows, so this one assignment makes
        // `rows[1].hp` work for the whole table.
        ASSERT_EQ(Run("ft.__index = Quillon.MB.Index"), "");
    }

    // A userdata of `bytes` as the global `name`, with the metatable of the value of
    // `metaExpr` when one is given.
    void Forge(const std::string& name, const std::string& bytes, const std::string& metaExpr = "") {
        // The new userdata stays on top of the stack for the steps below, and its size is exactly
        // `bytes.size()`, because several checks under test compare that size with what the header
        // claims.
        std::memcpy(lua_newuserdata(L, bytes.size()), bytes.data(), bytes.size());
        if (!metaExpr.empty()) {
            ASSERT_EQ(luaL_dostring(L, ("return " + metaExpr).c_str()), 0);
            // The metatable now lies above the userdata, hence index -2; the call pops the
            // metatable and leaves the userdata on top for lua_setglobal.
            lua_setmetatable(L, -2);
        }
        lua_setglobal(L, name.c_str());
    }
};

TEST_F(LuaToMBLibraryTest, TheIdColumnFindsRowsByIdAndIteratesInRowOrder) {
    // The ids ascend with gaps, so the lookups below can miss before the first id, between two ids
    // and after the last. Id and row number also differ everywhere: id 9 is row 2, so mixing them
    // up would show.
    BuildIndexed(Json({{"id", "int"}, {"hp", "int"}}), "5\t50\n9\t90\n12\t120\n");
    ASSERT_EQ(Run("ids = ft.id"), "");
    const struct {
        const char* expr;
        const char* value;
    } cases[] = {
        {"ids[0]", "nil"},
        {"ids[-3]", "nil"},
        {"ids[7]", "nil"},  // between two stored ids
        {"ids[13]", "nil"},
        {"ids['x']", "nil"},
        {"ids[5] == rows[1]", "true"},
        {"ids[12] == rows[3]", "true"},
        {"ids[9.7].hp", "90"},  // truncated
        {"#ids", "3"},
        {"ids", "IdColumn"},
        {"rows[2].hp + rows[3].id", "102"},
        {"rows[2][2]", "90"},  // a field's position
        {"rows[1].missing", "nil"},
    };
    for (const auto& c : cases) EXPECT_EQ(Eval(c.expr), c.value) << c.expr;

    for (const char* loop : {"pairs", "ipairs"}) {
        // The loop body searches for the row number by comparing `row` with each `rows[r]`. A row
        // that matches none adds nothing, so a wrong row shows up as a missing pair in `seen`.
        ASSERT_EQ(Run("seen = '' for id, row in "s + loop +
                      "(ids) do for r = 1, n do if rows[r] == row then seen = seen .. id .. ':' .. r .. ' ' end end end"),
                  "");
        EXPECT_EQ(Eval("seen"), "5:1 9:2 12:3 ") << loop;
    }
    // Next itself: an id that is not stored ends the walk.
    EXPECT_EQ(Eval("select('#', getmetatable(ids).__pairs(ids)(ids, 7))"), "0");
}

TEST_F(LuaToMBLibraryTest, ArraysAreZeroBasedAndPrintTheirFirstTenElements) {
    // `#` separates the elements of an array cell. Row 2 holds twelve numbers in `a`, two more
    // than are printed, and leaves `f` and `s` empty; 1.5 and -0.25 are exact in binary, so they
    // print without rounding.
    BuildIndexed(Json({{"id", "int"}, {"a", "int[]"}, {"f", "float[]"}, {"s", "string[]"}}),
                 "1\t7#8#9\t1.5#-0.25\tx#y\n2\t1#2#3#4#5#6#7#8#9#10#11#300\t\t\n");
    ASSERT_EQ(Run("a, long = rows[1].a, rows[2].a"), "");
    const struct {
        const char* expr;
        const char* value;
    } cases[] = {
        {"a[0]", "7"},
        {"a[2]", "9"},
        {"a['x']", "7"},  // a key that is no number reads element 0
        {"a[3]", "error: bad QuickArray index 3"},
        {"a[-1]", "error: bad QuickArray index -1"},
        {"#a", "3"},
        {"a", "MBArray#3#7,8,9"},
        {"long", "MBArray#12#1,2,3,4,5,6,7,8,9,10, ..."},
        {"long[11]", "300"},
        {"rows[1].f", "MBArray#2#1.5,-0.25"},
        {"rows[1].f[1]", "-0.25"},
        {"rows[2].f", "MBArray#0#"},
        {"rows[1].s[1] .. rows[1].s[2]", "xy"},  // a string array cell is a plain table
        {"rows[1].s[0]", "nil"},
    };
    for (const auto& c : cases) EXPECT_EQ(Eval(c.expr), c.value) << c.expr;
    // The walk must begin at 0 to include the first element; a count from 1, as for plain tables,
    // would lose the 7.
    ASSERT_EQ(Run("seen = '' for i, v in ipairs(a) do seen = seen .. i .. '=' .. v .. ' ' end"), "");
    EXPECT_EQ(Eval("seen"), "0=7 1=8 2=9 ");
    ASSERT_EQ(Run("seen = '' for i, v in pairs(rows[1].f) do seen = seen .. i .. '=' .. v .. ' ' end"), "");
    EXPECT_EQ(Eval("seen"), "0=1.5 1=-0.25 ");
}

TEST_F(LuaToMBLibraryTest, AMultiArrayViewReadsItsGroupsMembers) {
    // Two fields named `r` with indexes 1 and 2 form one group although `x` stands between them,
    // so the view has to skip the 4.
    BuildIndexed(Json({{"r", "string", 1}, {"x", "int"}, {"r", "string", 2}}), "p\t4\tq\n");
    ASSERT_EQ(Run("v = rows[1].r"), "");
    // Joins both members and the length in one text: "p", "q" and 2 give "pq2".
    EXPECT_EQ(Eval("v[0] .. v[1] .. #v"), "pq2");
    EXPECT_EQ(Eval("v"), "MBArrayMulti:2:p,q");
    EXPECT_EQ(Eval("v[2]"), "error: bad QuickArray index 2");
    ASSERT_EQ(Run("seen = '' for i, m in pairs(v) do seen = seen .. i .. '=' .. m .. ' ' end"), "");
    EXPECT_EQ(Eval("seen"), "0=p 1=q ");

    std::string fields = "[";
    // Eleven fields share the name `m` and differ only in their index, one more than the ten
    // members that are printed, so the text below must end in ", ...".
    for (int i = 1; i <= 11; ++i) fields += std::string(i > 1 ? "," : "") + R"({"name":"m","type":"int","index":)" + std::to_string(i) + "}";
    BuildIndexed(R"({"ignoreTitle":0,"fields":)" + fields + "]}", "1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\n");
    EXPECT_EQ(Eval("rows[1].m"), "MBArrayMulti:11:1,2,3,4,5,6,7,8,9,10, ...");
}

TEST_F(LuaToMBLibraryTest, AViewFindsItsMemberListAtEveryReadAndAGoneOrForgedListIsAnError) {
    // The three fields take `ft[1]` to `ft[3]` and the member list of `r` sits in `ft[4]`, the
    // slot the cases below overwrite. 70000 does not fit in two bytes, so the one element of `a`
    // takes four; with the 12-byte array header that makes 16.
    BuildIndexed(Json({{"r", "int", 1}, {"a", "int[]"}, {"r", "int", 2}}), "5\t70000\t6\n");
    ASSERT_EQ(Run("v, arr = rows[1].r, rows[1].a"), "");  // arr: 16 bytes, like a view
    // A member read that drops the list and collects it: the read in progress keeps it.
    ASSERT_EQ(Run("ft[1] = 11001 ft[11001] = function() ft[4] = nil collectgarbage('collect') return 'm' end"), "");
    // The first member comes from the replaced reader, which returns 'm' and removes the list; the
    // 6 proves that the second member was still found through it.
    EXPECT_EQ(Eval("v"), "MBArrayMulti:2:m,6");
    // The cases run in order on the same `ft`, and nothing is reset between them. The first two
    // need the list already gone, and the last needs `arr` to still wear the view metatable set by
    // the case before it.
    const struct {
        const char* setup;
        const char* expr;
        const char* error;
    } cases[] = {
        {"", "#v", "bad MBColumn pointer"},  // the list went with the read above
        {"", "v[1]", "bad MBColumn pointer"},
        {"ft[4] = 'x'", "tostring(v)", "bad MBColumn pointer"},
        {"ft[4] = newproxy()", "#v", "bad MBColumn size"},
        {"ft[4] = arr", "pairs(v)(v, -1)", "bad MBColumn format"},  // an array's header is no column's
        {"ft[4] = ft[3]", "#v", "bad MBColumn format"},              // a column, but of Int1
        // An array dressed as a view reads its environment, not an address it chose.
        {"debug.setmetatable(arr, Quillon.MB.ArrayMulti)", "#arr", "bad MBColumn pointer"},
        {"debug.setfenv(arr, { [1] = ft[3] })", "arr[0]", "bad MBColumn format"},
    };
    for (const auto& c : cases) {
        // An empty setup is a valid chunk that does nothing, so the state left by the previous
        // step is what gets tested.
        ASSERT_EQ(Run(c.setup), "") << c.setup;
        EXPECT_EQ(Eval(c.expr), "error: "s + c.error) << c.setup << " / " << c.expr;
    }
}

TEST_F(LuaToMBLibraryTest, WrongHandlesRaiseTheirErrors) {
    BuildIndexed(Json({{"id", "int"}, {"r", "int", 1}, {"a", "int[]"}}), "3\t1\t5#6\n");
    // Sixteen bytes is the size of a view, so for the view methods the absent metatable is the
    // only thing wrong.
    Forge("noMeta", std::string(16, '\0'));
    // Two little-endian 32-bit integers, -1 and then -5. The second is the row index, which the
    // error message repeats.
    Forge("negative", "\xff\xff\xff\xff\xfb\xff\xff\xff"s, "ft");
    // The `s` suffix keeps the zero bytes; a plain literal converted to a string would end at the
    // first of them and give four bytes instead of eight.
    Forge("bare", "\xff\xff\xff\xff\0\0\0\0"s);
    // Twelve bytes are the header alone. Sixteen 32-bit elements would need 64 more, so reading
    // even element 0 would leave the userdata.
    Forge("shortArray", "\xff\xff\xff\xff\3\0\0\0\x10\0\0\0"s, "Quillon.MB.Array");  // claims 16 int32s
    // Differs from the two id columns below in its first byte, 1 instead of 0, and is refused for
    // its format, not its size.
    Forge("sparseIds", "\1\3\0\0\0\0\0\0"s, "Quillon.MB.IdColumn");
    // Four bytes, half of the eight-byte column header, so the count itself cannot be read.
    Forge("tinyIds", "\0\3\0\0"s, "Quillon.MB.IdColumn");
    Forge("longIds", "\0\3\0\0\x64\0\0\0"s, "Quillon.MB.IdColumn");  // claims 100 ids
    Forge("bigView", std::string(24, '\0'), "Quillon.MB.ArrayMulti");
    // The messages tell the failures apart: "self pointer" for a value that is no userdata,
    // "metatable" for a userdata without one, and "metatable pointer" for one that belongs to
    // another type, such as a file.
    const struct {
        const char* expr;
        const char* error;
    } cases[] = {
        {"Quillon.MB.Index(5, 'id')", "bad MBLuaLine self pointer"},
        {"Quillon.MB.Index(rows[1].r, 'id')", "bad MBLuaLine size"},  // a view, 16 bytes
        {"Quillon.MB.Index(rows[1].a, 'id')", "bad MBLuaLine size"},  // an array, 12 bytes + elements
        {"negative.id", "bad MBLuaLine index : -5"},
        {"Quillon.MB.Index(bare, 'id')", "bad MBLuaLine metatable"},
        {"Quillon.MB.Array.__index(5, 0)", "bad MBArray self pointer"},
        {"Quillon.MB.Array.__index(noMeta, 0)", "bad MBArray metatable"},
        {"Quillon.MB.Array.__len(io.stdout)", "bad MBArray metatable pointer"},
        {"shortArray[0]", "bad MBArray size"},
        {"Quillon.MB.ArrayMulti.__index({}, 0)", "bad MBArrayMulti self pointer"},
        {"Quillon.MB.ArrayMulti.__len(noMeta)", "bad MBArrayMulti metatable"},
        {"Quillon.MB.ArrayMulti.__tostring(rows[1].a)", "bad MBArrayMulti metatable pointer"},
        {"#bigView", "bad MBArrayMulti size"},
        {"Quillon.MB.IdColumn.__index('x', 1)", "bad MBColumn pointer"},
        {"tinyIds[1]", "bad MBColumn size"},
        {"sparseIds[1]", "bad MBColumn format"},
        {"longIds[1]", "bad MBColumn size"},
        {"pairs(longIds)(longIds, 0)", "bad MBColumn size"},
    };
    for (const auto& c : cases) EXPECT_EQ(Eval(c.expr), "error: "s + c.error) << c.expr;
}

TEST_F(LuaToMBLibraryTest, CopyLineMovesARowOnlyOntoARow) {
    BuildIndexed(Json({{"id", "int"}, {"hp", "int"}}), "1\t10\n2\t20\n");
    // The next build replaces `ft` and `rows`, so the first table is kept under its own names.
    ASSERT_EQ(Run("ftA, rowsA = ft, rows"), "");
    // `g` is a multi-array group, so `rowsB[1].g` is a view: a library userdata that is still no
    // row.
    BuildIndexed(Json({{"id", "int"}, {"name", "string"}, {"g", "int", 1}}), "7\tseven\t1\n8\teight\t2\n");
    ASSERT_EQ(Run("ftB, rowsB = ft, rows"), "");
    // A row-shaped userdata whose metatable no build made.
    Forge("forged", "\xff\xff\xff\xff\0\0\0\0"s, "{__index = Quillon.MB.Index, name = 'forged'}");

    // The first argument is the target and the second the source, so row 1 of table A now stands
    // for row 2 of table B.
    ASSERT_EQ(Run("Quillon.MB.CopyLine(rowsA[1], rowsB[2])"), "");
    // Table A has no `name` field, so "eight" can only come from table B.
    EXPECT_EQ(Eval("rowsA[1].name .. ':' .. rowsA[1].id"), "eight:8") << "reads the other table's row";
    EXPECT_EQ(Eval("getmetatable(rowsA[1]) == ftB"), "true");

    // Each call has one side that is no row of a build, and must leave its target alone without
    // raising an error; the empty result of Run checks the second half, the lines below the first.
    ASSERT_EQ(Run(R"(
        Quillon.MB.CopyLine(io.stdout, rowsA[2])
        Quillon.MB.CopyLine(rowsB[1].g, rowsA[2])
        Quillon.MB.CopyLine(rowsA[2], rowsB[1].g)
        Quillon.MB.CopyLine(forged, rowsA[2])
        Quillon.MB.CopyLine(rowsA[2], forged)
        Quillon.MB.CopyLine(rowsA[2], 5))"),
              "");
    EXPECT_EQ(Eval("io.type(io.stdout)"), "file");
    EXPECT_EQ(Eval("rowsB[1].g[0]"), "1");
    // `rowsA[2]` was the target three times, with a view, a forged row and a number as the source,
    // and still reads its own 20.
    EXPECT_EQ(Eval("rowsA[2].hp"), "20");
    EXPECT_EQ(Eval("getmetatable(forged).name"), "forged");
}

TEST_F(LuaToMBLibraryTest, GetCellReadsAnyColumnValueAndRefusesForgedOnes) {
    BuildIndexed(Json({{"id", "int"}, {"s", "string"}}), "4\tfour\n6\tsix\n");
    Forge("forged", "\0\3\0\0\xe8\x03\0\0"s);  // a full column claiming 1000 values
    // Row numbers count from 0 here, unlike the indexes of `rows`: 1 is the second row, with id 6.
    EXPECT_EQ(Eval("Quillon.MB.GetCell(1, ft.id)"), "6");
    // The row number is truncated, not rounded: 0.9 reads row 0.
    EXPECT_EQ(Eval("Quillon.MB.GetCell(0.9, ft.s)"), "four");
    EXPECT_EQ(Eval("Quillon.MB.GetCell(5, 'ignored', ft.id)"), "0") << "the last argument is the column";
    // A last argument that is no column gives no value at all, not even nil, which is why the
    // results are counted.
    EXPECT_EQ(Eval("select('#', Quillon.MB.GetCell(1, 'text'))"), "0");
    EXPECT_EQ(Eval("Quillon.MB.GetCell(1, forged)"), "error: bad MBColumn size");
}

TEST_F(LuaToMBLibraryTest, LoadDataBuildsFromACopyOfTheText) {
    const std::string json = Json({{"id", "int"}, {"s", "string"}});
    // Passing the description as a global avoids quoting its JSON inside Lua source.
    lua_pushlstring(L, json.data(), json.size());
    lua_setglobal(L, "json");
    // In this raw string `\t` and `\n` are escapes for Lua, not C++. The first cell tests a
    // doubled quote and a TAB inside quotes, the second text after a closing quote: `"x"y` reads
    // as xy.
    ASSERT_EQ(Run(R"(
        text = '1\t"a""b\tc"\n2\t"x"y\n'
        copy = string.sub(text, 1)
        ft2, rows2, n2 = Quillon.MB.LoadData(json, text)
        ft2.__index = Quillon.MB.Index)"),
              "");
    EXPECT_EQ(Eval("text == copy"), "true") << "the script's string is never written";
    EXPECT_EQ(Eval("n2 .. ':' .. rows2[1].s .. ':' .. rows2[2].s"), "2:a\"b\tc:xy");
    EXPECT_EQ(Eval("select('#', Quillon.MB.LoadData(json, {}))"), "3");
    EXPECT_EQ(Eval("select(3, Quillon.MB.LoadData(json, {}))"), "0") << "a text that is no string has no rows";
    // Lua turns a number into a string where one is wanted, so 12 is the text "12": one row with
    // one cell.
    EXPECT_EQ(Eval("select(3, Quillon.MB.LoadData(json, 12))"), "1");
    EXPECT_EQ(Eval("select('#', Quillon.MB.LoadData('{', text))"), "0");
    EXPECT_TRUE(log.Has("LuaToMB.RawTable failed LoadConfig")) << log.Dump();
}

TEST_F(LuaToMBLibraryTest, LoadReadsDescriptionsByNameWithinTheContent) {
    // The insertion at position 1 puts the `files` member just behind the opening brace. The 1
    // given to Json drops one title row from the text.
    Put("mb/json/shop.json", Json({{"id", "int"}, {"price", "int"}}, 1).insert(1, R"("files":["shop"],)"));
    Put("mb/shop.txt", "id\tprice\n3\t30\n");
    // The same table outside the override folder must stay out of reach.
    savetest::WriteBytes(SaveFolder::dir / "x.json", R"({"files":["../x"]})");
    savetest::WriteBytes(SaveFolder::dir / "x.txt", "id\n1\n");

    // Of the two lines in the text only the data row counts.
    EXPECT_EQ(Eval("select(3, Quillon.MB.Load('mb/json/shop'))"), "1");
    ASSERT_EQ(Run("sft, srows = Quillon.MB.Load('mb/json/shop') sft.__index = Quillon.MB.Index"), "");
    EXPECT_EQ(Eval("srows[1].price"), "30");
    for (const char* name : {"../x", "../../x", "/x"}) {
        EXPECT_EQ(Eval("select('#', Quillon.MB.Load('"s + name + "'))"), "0") << name;
    }
    EXPECT_EQ(Eval("select('#', Quillon.MB.Load(nil))"), "0");
    // A new context after Clear builds as the first one did; tables built before stay.
    ASSERT_EQ(Run("Quillon.MB.Clear()"), "");
    // `select(3, ...)` takes the new build's row count, while `srows` is from before Clear, so
    // "1:30" checks the new and the old table together.
    EXPECT_EQ(Eval("select(3, Quillon.MB.Load('mb/json/shop')) .. ':' .. srows[1].price"), "1:30");
    EXPECT_EQ(Eval("Quillon.MB.LoadCheck()"), "true") << "no start-up load runs";
}

TEST_F(LuaToMBLibraryTest, PairsAndIpairsOfPlainValuesAreUnchanged) {
    // The same code in a state with the standard functions as they come.
    lua_State* plain = luaL_newstate();
    luaL_openlibs(plain);
    // Does for any state what Eval does for the fixture's, with the same "error: " prefix, so that
    // both texts can be compared directly.
    const auto evalIn = [](lua_State* state, const std::string& expr) {
        const std::string code = "return tostring(" + expr + ")";
        // The chunk name appears in the position of Lua's error messages, so it has to match on
        // both sides for those messages to compare equal.
        if (luaL_loadbuffer(state, code.data(), code.size(), "=eval") != 0 || lua_pcall(state, 0, 1, 0) != 0) {
            return "error: "s + lua_tostring(state, -1);
        }
        // The text is copied before the pop, since Lua may free the string once it is off the
        // stack.
        std::string out = lua_tostring(state, -1);
        lua_pop(state, 1);
        return out;
    };
    // Errors are compared too, with their wording. `local f = pairs()` keeps the call from being a
    // tail call, which would lose the caller's position, while `pcall(pairs, nil)` has no Lua
    // caller at all. The second case stops at the nil and gives "1425".
    const char* cases[] = {
        "(function() local s = 0 for k, v in pairs({a = 1, b = 2, 3}) do s = s + v end return s end)()",
        "(function() local s = '' for i, v in ipairs({4, 5, nil, 6}) do s = s .. i .. v end return s end)()",
        "select('#', pairs({}))",
        "select(3, ipairs({}))",
        "select(2, pcall(function() local f = pairs() end))",
        "select(2, pcall(function() local f = ipairs(5) end))",
        "select(2, pcall(pairs, nil))",
        "(pairs({})) == next",
        "(function() local t = setmetatable({}, {__index = function() return 1 end}) local c = 0 "
        "for _ in pairs(t) do c = c + 1 end return c end)()",
        "select(2, pcall(function() for _ in pairs(io.stdout) do end end))",
    };
    // The expected value comes from the unmodified state, so the test holds no copy of Lua's own
    // messages.
    for (const char* c : cases) EXPECT_EQ(Eval(c), evalIn(plain, c)) << c;
    lua_close(plain);

    // A table whose metatable names __pairs is walked by it, as in later Lua versions.
    EXPECT_EQ(Eval("(function() local t = setmetatable({}, {__pairs = function(t) return function(_, k) "
                   "if not k then return 1, 'x' end end, t, nil end}) local s = '' "
                   "for k, v in pairs(t) do s = s .. k .. v end return s end)()"),
              "1x");
}

}  // namespace
