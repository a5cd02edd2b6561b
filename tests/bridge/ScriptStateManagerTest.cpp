/*
 * Tests the main script state as a whole: startup, loading through the hook, error texts, built-in
 * libraries, errors crossing between Lua and C++, the frame step and the watchdog. Scripts mostly
 * come from the fixture's map, and its request list shows what the state asked the loader for.
 * Loader, frame step and watchdog are set statically and outlive a single manager. The fixture
 * clears the loader in TearDown, while the tests that install a frame step or watchdog clear it
 * themselves.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "BridgeFixture.h"
#include "bridge/LuaException.h"
#include "bridge/ScriptStateManager.h"
#include "engine/Debug.h"

namespace bridgetest {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

using ScriptStateManagerTest = BridgeTest;

// Each stage appends to the table that the global script creates, so the joined text proves the
// order. The request list shows that each script was fetched once.
TEST_F(ScriptStateManagerTest, StartRunsGlobalThenMainScriptThenMainThroughTheHook) {
    scripts["System.Global"] = "order = { 'Global' } function traceback(m) return 'tb:' .. tostring(m) end";
    scripts["System.Main"] = "order[#order + 1] = 'Main.lua' function Main() order[#order + 1] = 'Main()' end";
    mgr->Start();
    EXPECT_THAT(requests, ElementsAre("System.Global", "System.Main"));
    EXPECT_EQ(Run("assert(table.concat(order, ',') == 'Global,Main.lua,Main()')"), "");
}

TEST_F(ScriptStateManagerTest, StartFailuresThrowAndLeaveTheStack) {
    struct Case {
        const char* global;
        const char* main;
        const char* error;
    };
    // A null script is left out of the map, so the loader reports it as not found. The cases
    // follow the order of startup: opening, compiling, running, then finding and calling Main.
    const Case cases[] = {
        {nullptr, "function Main() end", "cannot open System.Global"},
        {"x = 1", nullptr, "cannot open System.Main"},
        {"x = ", "function Main() end", "System.Global:1:"},
        {"x = 1", "error('main script failed')", "main script failed"},
        {"x = 1", "y = 2", "'Main' is missing"},
        {"x = 1", "function Main() error('in Main') end", "in Main"},
        // A strict-globals metatable must not turn the lookup of Main into an unprotected error.
        {"setmetatable(_G, { __index = function(_, k) error('undeclared ' .. k) end })", "y = 2", "'Main' is missing"},
    };
    for (const Case& c : cases) {
        // The fixture has already opened a state, so each case closes it and opens a new one.
        // Otherwise globals, or the metatable set on _G, would carry over into the next case. The
        // last state is closed by the regular TearDown.
        TearDown();
        scripts.clear();
        requests.clear();
        if (c.global) scripts["System.Global"] = c.global;
        if (c.main) scripts["System.Main"] = c.main;
        SetUp();
        try {
            mgr->Start();
            ADD_FAILURE() << "no exception for " << c.error;
        } catch (const bridge::LuaException& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.error));
        }
        // Start must drop its error value and anything half loaded before it throws.
        EXPECT_EQ(lua_gettop(L), 0) << c.error;
    }
}

TEST_F(ScriptStateManagerTest, ErrorsGetTheScriptTracebackOnceDefinedElseTheNativeOne) {
    scripts["broken"] = "local function inner() error('deep') end inner()";
    try {
        mgr->DoFile("broken");
        FAIL();
    } catch (const bridge::LuaException& e) {
        EXPECT_THAT(e.what(), HasSubstr("broken:1: deep"));
        EXPECT_THAT(e.what(), HasSubstr("stack traceback:"));
        // Naming the inner function is only possible if the traceback is taken at the point of the
        // error, before the stack unwinds.
        EXPECT_THAT(e.what(), HasSubstr("in function 'inner'"));
    }
    // The same manager and script are used again, so a traceback function defined later takes
    // effect without a restart.
    ASSERT_EQ(Run("function traceback(m) return 'script tb: ' .. m end"), "");
    try {
        mgr->DoFile("broken");
        FAIL();
    } catch (const bridge::LuaException& e) {
        EXPECT_THAT(e.what(), StartsWith("script tb: broken:1: deep"));
    }
}

TEST_F(ScriptStateManagerTest, RequireReadsThroughTheHookOnce) {
    scripts["ui.panel"] = "local name = ... return { name = name, n = 7 }";
    scripts["a.b.lua"] = "return 'dotted'";
    ASSERT_EQ(Run(R"(
        local p = require 'ui.panel'
        assert(p.name == 'ui.panel' and p.n == 7)
        assert(require 'ui.panel' == p)
        assert(require 'a.b.lua' == 'dotted')
    )"),
              "");
    // The second require of ui.panel is answered from package.loaded. Names reach the loader
    // unchanged: dots are not turned into slashes, and a .lua ending stays.
    EXPECT_THAT(requests, ElementsAre("ui.panel", "a.b.lua"));
}

TEST_F(ScriptStateManagerTest, RequireFailuresAreScriptErrors) {
    scripts["bad"] = "return {";
    // Takes the place of the fixture's loader until TearDown clears it. It covers a C++ exception,
    // a syntax error and a script that is not found, and all three must arrive in Lua as errors
    // that pcall can catch.
    bridge::ScriptStateManager::SetLoader([](std::string_view name) -> std::optional<std::vector<uint8_t>> {
        if (name == "throws") throw std::runtime_error("disk on fire");
        if (name == "bad") return std::vector<uint8_t>{'r', 'e', 't', 'u', 'r', 'n', ' ', '{'};
        return std::nullopt;
    });
    EXPECT_EQ(Run(R"(
        local ok, err = pcall(require, 'missing.mod')
        assert(not ok and err:find("no script for module 'missing.mod'", 1, true), err)
        ok, err = pcall(require, 'bad')
        assert(not ok and err:find("error loading module 'bad':", 1, true) and err:find('bad:1:', 1, true), err)
        ok, err = pcall(require, 'throws')
        assert(not ok and err == 'Loader : exception \ndisk on fire', err)
    )"),
              "");
}

TEST_F(ScriptStateManagerTest, PrintWritesOneLineToTheEngineLog) {
    std::vector<std::string> lines;
    // The hook writes to a local vector, so it must be removed before the test returns. Other log
    // types are skipped, since only plain log lines count here.
    const int hook = engine::Debug::AddLogHook([&](std::string_view text, std::string_view, engine::LogType type) {
        if (type == engine::LogType::Log) lines.emplace_back(text);
    });
    const std::string error =
        Run("print('a', 1, nil, true, setmetatable({}, { __tostring = function() return 'T' end}))");
    engine::Debug::RemoveLogHook(hook);
    EXPECT_EQ(error, "");
    // A single entry means one log call for the whole print. Values are joined by tabs, nil is
    // kept and __tostring is honoured.
    EXPECT_THAT(lines, ElementsAre("a\t1\tnil\ttrue\tT"));
}

// The plain cjson raises on bad input, while cjson.safe returns nil and a message, so both ways
// are checked.
TEST_F(ScriptStateManagerTest, JsonAndSocketLibrariesAreOpen) {
    EXPECT_EQ(Run(R"(
        local cjson = require 'cjson'
        assert(package.loaded.cjson == cjson and cjson.decode('{"a":[1,2]}').a[2] == 2)
        local ok, err = pcall(cjson.decode, '{bad')
        assert(ok == false and err:find('Expected object key string', 1, true), tostring(err))
        local v, msg = require('cjson.safe').decode('{bad')
        assert(v == nil and msg:find('Expected', 1, true))
        local core = require 'socket.core'
        assert(package.loaded['socket.core'] == core and type(core.gettime()) == 'number')
    )"),
              "");
}

TEST_F(ScriptStateManagerTest, ScriptErrorUnwindsCxxFramesOfANativeFunction) {
    // Static, because a lambda without captures is needed for a lua_CFunction and it can still
    // reach this counter. It is set to 0 below since it keeps its value when the test is repeated
    // in one process.
    static int released = 0;
    struct Guard {
        ~Guard() { ++released; }
    };
    released = 0;
    lua_pushcfunction(L, [](lua_State* S) -> int {
        Guard guard;
        // luaL_error adds no position for a C function, so the script sees the bare text. The
        // guard's destructor must run while the error passes through this frame; a plain longjmp
        // would skip it.
        return luaL_error(S, "raised with a guard");
    });
    lua_setglobal(L, "guarded");
    EXPECT_EQ(Run(R"(
        local ok, err = pcall(guarded)
        assert(not ok and err == 'raised with a guard', err)
        ok, err = pcall(require('cjson').decode, '[1,')   -- error raised inside cjson's C frames
        assert(not ok, err)
    )"),
              "");
    EXPECT_EQ(released, 1);
}

// Stock Lua calls the panic function and then exits the process when an error has no pcall around
// it. Here the C++ caller can catch it instead.
TEST_F(ScriptStateManagerTest, UnprotectedErrorBecomesAnExceptionInsteadOfExit) {
    lua_pushliteral(L, "outside any pcall");
    try {
        lua_error(L);
        FAIL();
    } catch (const bridge::LuaException& e) {
        EXPECT_THAT(e.what(), HasSubstr("outside any pcall"));
    }
    // TearDown expects an empty stack, so whatever the raised error left is cleared.
    lua_settop(L, 0);
}

int gSteps = 0;

TEST_F(ScriptStateManagerTest, FrameStepRunsTheInstalledStep) {
    mgr->Update();  // nothing installed: nothing happens
    gSteps = 0;
    bridge::ScriptStateManager::SetFrameStep([] { ++gSteps; });
    mgr->Update();
    mgr->Update();
    bridge::ScriptStateManager::SetFrameStep(nullptr);
    mgr->Update();
    // Of the four updates, only the two between installing and removing the step count.
    EXPECT_EQ(gSteps, 2);
}

int gWatchdogChecks = 0;

TEST_F(ScriptStateManagerTest, WatchdogEndsEndlessScriptsOnTheStateAndItsThreads) {
    EXPECT_EQ(lua_gethook(L), nullptr) << "no watchdog, no hook";
    // Quiet for a few checks, then over its limit until the test resets the count.
    bridge::ScriptStateManager::SetWatchdog([]() -> const char* {
        // Checks 1 to 3 return null and let the script run; from the fourth on, each check returns
        // the error text. It must keep doing so, or a script that catches the first error would
        // run on forever.
        return ++gWatchdogChecks > 3 ? "watchdog: past the limit" : nullptr;
    });
    // Declared before the second manager, so it is destroyed after it: the state closes first,
    // then the watchdog is removed, even if the test leaves early.
    struct Unset {
        ~Unset() { bridge::ScriptStateManager::SetWatchdog(nullptr); }
    } unset;
    bridge::ScriptStateManager watched;
    // In the last script coroutine.resume turns the error inside the coroutine into a return
    // value, so the outer loop goes on and must be stopped by a check of its own.
    const char* endless[] = {
        "while true do end",
        // A script that catches the error only runs into it again.
        "while true do pcall(function() while true do end end) end",
        "while true do coroutine.resume(coroutine.create(function() while true do end end)) end",
    };
    for (const char* code : endless) {
        SCOPED_TRACE(code);
        // Without this the count would already be past 3, and the next script would be stopped at
        // its first check.
        gWatchdogChecks = 0;
        EXPECT_THAT(testsupport::RunLua(watched.L(), code), HasSubstr("watchdog: past the limit"));
    }
}

TEST_F(ScriptStateManagerTest, BridgeMetatablesAndHandlersAreInTheRegistry) {
    for (const char* name : {bridge::ScriptStateManager::kArrayMetatable}) {
        lua_getfield(L, LUA_REGISTRYINDEX, name);
        EXPECT_TRUE(lua_istable(L, -1)) << name;
        lua_pop(L, 1);
    }
    // Metatables are built from these registry entries by name. A missing name gives nil, which
    // fails the type check as well.
    for (const char* name : {"bridge.index", "bridge.newindex", "bridge.call", "bridge.gc", "bridge.tostring"}) {
        lua_getfield(L, LUA_REGISTRYINDEX, name);
        EXPECT_TRUE(lua_iscfunction(L, -1)) << name;
        lua_pop(L, 1);
    }
}

}  // namespace
}  // namespace bridgetest
