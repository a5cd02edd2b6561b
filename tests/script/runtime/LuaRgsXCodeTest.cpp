/*
 * Checks the parser that turns constant definitions and enums into named numbers, and the script
 * function that loads such a file into a table. The first tests drive the parser directly on short
 * texts and compare either the full set of values or the reason for failure. The last test goes
 * through a running script and files on disk, where success fills the table and a malformed file
 * has to leave it as it was.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>

#include "ScriptCases.h"
#include "script/runtime/LuaRgsXCode.h"
#include "support/LogCapture.h"

namespace hosttest {
namespace {

using quillon::LuaRgsXCode;
using ::testing::HasSubstr;

// Each call uses a fresh parser, so names never carry over between cases. Copying into an ordered
// map makes the comparison independent of the order in which the parser keeps its values.
std::map<std::string, double> Parse(const std::string& text) {
    LuaRgsXCode code;
    code.Parse(text);
    return {code.Values().begin(), code.Values().end()};
}

// The parser's reason for a malformed file, or "" when it parses.
std::string Failure(const std::string& text) {
    try {
        Parse(text);
        return "";
    } catch (const std::runtime_error& e) {
        return e.what();
    }
}

TEST(LuaRgsXCodeTest, DefinesAndEnumsGiveSums) {
    const struct {
        const char* text;
        std::map<std::string, double> values;
    } cases[] = {
        {"#define A 10\n#define B A + 5 - 2\nenum E { X, Y = B, Z };",
         {{"A", 10}, {"B", 13}, {"X", 0}, {"Y", 13}, {"Z", 14}}},
        {"#define H 0x1f\r\n#define G 0x1F", {{"H", 31}, {"G", 31}}},
        {"#define A 7U\n#define B 8L\n#define C 9f", {{"A", 7}, {"B", 8}, {"C", 9}}},
        {"#define N -4\n#define P +N", {{"N", -4}, {"P", -4}}},
        {"enum { A = 1 2, B, C = A -1, }; enum Named { D };", {{"A", 3}, {"B", 4}, {"C", 2}, {"D", 0}}},
        {"/* block\n comment */ #define A 1 // line comment\n#define B 2 // end", {{"A", 1}, {"B", 2}}},
        {"#define A 010 \t#define _b9 A", {{"A", 10}, {"_b9", 10}}},
        {"", {}},
    };
    // Terms are summed from left to right, and a missing operator counts as plus: A = 1 2 gives 3,
    // the next member B gives 4, and C = A - 1 gives 2. An enum member without a value is one more
    // than the member before it, and each enum starts again at 0.
    for (const auto& c : cases) EXPECT_EQ(Parse(c.text), c.values) << c.text;
}

TEST(LuaRgsXCodeTest, MalformedFilesFailWithTheirReason) {
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"#define A 2 * 3", "bad token."},
        {"#define A 1.5", "bad token."},
        {"#define A 1\n#define A 2", "dup name."},
        {"enum { A };\n#define A 1", "dup name."},
        {"/* never closed", "unknown comment format."},
        {"#defin A 1", "bad format."},
        {"#define 5", "missing token."},
        {"enum E A };", "missing token."},
        {"enum E { A }", "missing token."},
        {"enum E { A B };", "bad enum"},
        {"enum E { 5 };", "bad enum value name."},
        {"enum E { A", "bad enum"},
        {"#define A * 2", "bad value token."},
        {"#define A + ", "bad value token."},
        {"#define A", "bad value token."},
        {"enum E { A = 1 ; };", "bad value token."},
        {"; #define A 1", "bad token."},
        {"#define X 0X10", "bad token."},  // the number 0, then the name X10 starts a statement
    };
    for (const auto& c : cases) EXPECT_EQ(Failure(c.text), c.reason) << c.text;
    // The length 9 is passed because a plain literal would end at the zero byte. That byte ends
    // the comment scan with an error although a closing mark follows it.
    EXPECT_EQ(Failure(std::string("/* a \0 */", 9)), "unknown comment format.");
    // A name used before its definition ends the load without a parser reason.
    EXPECT_THROW(Parse("#define A B"), std::out_of_range);
}

class LoadXCodeTest : public ScriptCaseTest {};

TEST_F(LoadXCodeTest, LoadsIntoTheTableOrLeavesItUntouched) {
    Write("consts/game.txt", "#define A 10\n#define B A + 5 - 2\nenum E { X, Y = B, Z };\n");
    Write("consts/dup.txt", "#define Q 1\n#define Q 2\n");
    testsupport::LogCapture log;
    // The cases depend on their order: the first one creates the global t that the later ones read
    // and pass on.
    ExpectCases({
        {"(function() t = {} return Quillon.LoadXCode(t, 'consts/game') end)()", "true"},
        {"t.A .. ',' .. t.B .. ',' .. t.X .. ',' .. t.Y .. ',' .. t.Z", "10,13,0,13,14"},
        {"Quillon.LoadXCode(t, 'consts/missing')", "false"},
        {"Quillon.LoadXCode(t)", "false"},
        {"Quillon.LoadXCode(nil, 'consts/game')", "false"},
        {"Quillon.LoadXCode(t, '../consts/game')", "false"},
    });
    ASSERT_EQ(Run("u = { keep = 1 }"), "");
    EXPECT_THAT(Eval("Quillon.LoadXCode(u, 'consts/dup')"), HasSubstr("dup name."));
    // Q = 1 was valid before the second definition failed, so finding only keep shows that values
    // reach the table after the whole file has parsed.
    EXPECT_EQ(Eval("(function() local n = 0 for _ in pairs(u) do n = n + 1 end return n end)()"), "1")
        << "a failed file stores nothing";
    EXPECT_EQ(log.Count("dup name."), 1) << log.Dump();
}

}  // namespace
}  // namespace hosttest
