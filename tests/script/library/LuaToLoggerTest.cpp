/*
 * Pins down the log functions for scripts: the "[LUA]" prefix, the line type, the composing of
 * values into a format, and the timing call. Scripts run under a log capture that is turned into
 * short tagged lines for comparison. Composed lines go through a builder that is kept between
 * calls, which is why nested logging and very long lines have tests of their own.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/GameObject.h"
#include "script/library/LuaToLogger.h"
#include "script/runtime/HostFixture.h"
#include "script/runtime/LuaToAddonMgr.h"
#include "support/LogCapture.h"

namespace hosttest {
namespace {

using engine::LogType;
using quillon::LuaToLogger;
using ::testing::ContainsRegex;
using ::testing::HasSubstr;

class LuaToLoggerTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        StartHost();
        // Created with a fixed name so that the text of an engine object in a log line can be
        // predicted.
        quillon::LuaToAddonMgr::PushObject(engine::GameObject::Create("hero"));
        lua_setglobal(L, "hero");
        ASSERT_EQ(Run("t = {} runs = 0 function f() runs = runs + 1 end"), "");
    }

    // Runs `code` and gives the lines it logged, each as "<type>:<text>", joined by "\n".
    std::string Lines(const std::string& code) {
        // The capture has to exist before the script runs, and it covers this one script only, so
        // calls to Lines do not see each other's output.
        testsupport::LogCapture log;
        const std::string error = Run(code);
        // A script error fails the test here but does not stop it, so the lines logged up to that
        // point are still returned and shown.
        EXPECT_EQ(error, "") << code;
        std::string out;
        for (const auto& line : log.lines()) {
            if (!out.empty()) out += "\n";
            out += TypeName(line.type) + ":" + line.text;
        }
        return out;
    }

    static std::string TypeName(LogType type) {
        switch (type) {
            case LogType::Warning: return "W";
            case LogType::Error: return "E";
            default: return "N";
        }
    }
};

TEST_F(LuaToLoggerTest, LinesAreComposedOnlyWhenValuesFollowTheFormat) {
    // A table's text holds its address and changes from run to run, so the expected text is asked
    // of the same table beforehand.
    const std::string table = Eval("t");
    const struct {
        const char* code;
        std::string line;
    } cases[] = {
        {"Quillon.Log()", "N:[LUA]"},
        {"Quillon.Log('a {0}')", "N:[LUA]a {0}"},
        {"Quillon.Log(12)", "N:[LUA]12"},
        {"Quillon.LogNote('{0} {1}', 7, true)", "N:[LUA]7 True"},
        {"Quillon.LogWarning('{0}', 2.5)", "W:[LUA]2.5"},
        {"Quillon.LogError('{0}|{1}', 'x', false)", "E:[LUA]x|False"},
        {"Quillon.Log('{0}', nil)", "N:[LUA](nil)"},
        {"Quillon.Log('{0}', t)", "N:[LUA]" + table},
        {"Quillon.Log('{0}', hero)", "N:[LUA]hero (Engine.GameObject)"},
        {"Quillon.Log('{{{0}}}', 1)", "N:[LUA]{1}"},
        {"Quillon.Log('{0,4}|{1:0.00}', 'ab', 2)", "N:[LUA]  ab|2.00"},
        {"Quillon.Log({}, 1)", "N:[LUA]"},
        {"Quillon.Log('{0}{19}', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20)", "N:[LUA]120"},
        {"Quillon.Log('{0} {1}', setmetatable({}, {__tostring = function() Quillon.Log('inner') return 'outer' end}), 5)",
         "N:[LUA]inner\nN:[LUA]outer 5"},
    };
    // Without values a format is logged as it stands, braces included. With values, "{{{0}}}"
    // gives "{1}", "{0,4}" pads "ab" to four characters, and "{0}{19}" joins the first and
    // twentieth values, 1 and 20, into "120". In the last case a __tostring logs while the outer
    // line is being composed, so "inner" must come out first and leave "outer 5" intact.
    for (const auto& c : cases) EXPECT_EQ(Lines(c.code), c.line) << c.code;
}

TEST_F(LuaToLoggerTest, ABadFormatIsAScriptErrorAndLogsNothing) {
    // The three faults are an index with no value behind it, an unclosed brace and an index that
    // is no number. Composing fails before the line is sent, so not even the part already built is
    // logged.
    for (const char* code : {"Quillon.Log('{0}{1}', 1)", "Quillon.Log('{', 1)", "Quillon.LogError('{x}', 1)"}) {
        testsupport::LogCapture log;
        EXPECT_THAT(Run(code), HasSubstr("[SafeCall] : exception")) << code;
        EXPECT_TRUE(log.lines().empty()) << code << "\n" << log.Dump();
    }
}

TEST_F(LuaToLoggerTest, ALineLongerThanTheBuilderLogsWholeAndShortLinesKeepItsRoom) {
    const std::string x(5000, 'x');
    EXPECT_EQ(Lines("Quillon.Log(string.rep('x', 5000))"), "N:[LUA]" + x);
    EXPECT_EQ(Lines("Quillon.Log('<{0}>', string.rep('x', 5000))"), "N:[LUA]<" + x + ">");
    // Read after the long lines, so the ten short ones that follow are measured against the room
    // the builder has at that point; a change would mean it was replaced or resized for them.
    const size_t room = LuaToLogger::BuilderCapacity();
    EXPECT_GE(room, LuaToLogger::kBuilderCapacity);
    ASSERT_EQ(Run("for i = 1, 10 do Quillon.Log('{0} {1}', i, 'x') end"), "");
    EXPECT_EQ(LuaToLogger::BuilderCapacity(), room);
}

TEST_F(LuaToLoggerTest, TimedCallsRunTheFunctionAndLogItsTimeWhenNamed) {
    // The measured times vary, so only their layout is matched: the same span in milliseconds,
    // microseconds and nanoseconds.
    const std::string timing = R"(N:Perf \[n\] : [0-9]+ms\([0-9]+us,[0-9]+ns\))";
    EXPECT_THAT(Lines("Quillon.LogPerf('n', f)"), ContainsRegex("^" + timing + "$"));
    EXPECT_EQ(Eval("runs"), "1");
    // A table is no name and suppresses the line, yet the function still runs, as the counter
    // going from 1 to 2 shows. An empty string does count as a name.
    EXPECT_EQ(Lines("Quillon.LogPerf({}, f)"), "") << "no name, no line";
    EXPECT_EQ(Eval("runs"), "2");
    EXPECT_THAT(Lines("Quillon.LogPerf('', f)"), ContainsRegex(R"(^N:Perf \[\] : )"));

    // Lines expects Run to report no error, so a failing call must be logged and not raised. Two
    // lines result, the error and then the time, because the timing is logged even when the call
    // fails.
    const std::string failed = Lines("Quillon.LogPerf('n', 5)");
    EXPECT_THAT(failed, ContainsRegex("^E:failed call lua function : attempt to call a number value"));
    EXPECT_THAT(failed, ContainsRegex("\n" + timing + "$")) << "the call error first, then the time";
    EXPECT_THAT(Lines("Quillon.LogPerf()"), ContainsRegex("^E:failed call lua function : attempt to call a nil value"));
    EXPECT_THAT(Lines("Quillon.LogPerf('n', function() error('inside') end)"), HasSubstr("inside"));
}

}  // namespace
}  // namespace hosttest
