/*
 * Tests the C++ handle on a Lua function: its calls, its errors and the moment its registry
 * reference is freed. Function makes a handle from a global, and RefIsLive looks into the registry
 * slot behind it. A reference is freed by Dispose, by a drop on the state's thread, or, with a
 * deferred release installed, by whoever empties the queue. That release function is set
 * statically, so a test that installs one must set it back to null.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "BridgeFixture.h"
#include "bridge/LuaException.h"
#include "bridge/ScriptFunction.h"

namespace bridgetest {
namespace {

using ::testing::HasSubstr;

class ScriptFunctionTest : public BridgeTest {
protected:
    // A handle on the global function `name`.
    std::unique_ptr<bridge::ScriptFunction> Function(const char* name) {
        lua_getglobal(L, name);
        // FromStack leaves the value on the stack, so it is popped here; the handle keeps the
        // function through its own registry reference.
        auto fn = bridge::ScriptFunction::FromStack(mgr->MainState(), L, -1);
        lua_pop(L, 1);
        return fn;
    }

    // luaL_unref overwrites a freed slot with its free-list link, which is no function. Ask before
    // another luaL_ref can reuse the slot, or a new function there would look like the old one.
    bool RefIsLive(int reference) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, reference);
        const bool live = lua_isfunction(L, -1);
        lua_pop(L, 1);
        return live;
    }
};

TEST_F(ScriptFunctionTest, PCallReplacesArgumentsByAllResults) {
    ASSERT_EQ(Run("function sum(a, b) return a + b, 'done' end function none() end"), "");
    auto fn = Function("sum");
    ASSERT_TRUE(fn);
    lua_pushliteral(L, "below");
    lua_pushinteger(L, 2);
    lua_pushinteger(L, 3);
    // The two arguments are replaced by 5 and 'done', and the return value counts them. The string
    // below shows that PCall touches nothing under its arguments.
    ASSERT_EQ(fn->PCall(2), 2);
    ASSERT_EQ(lua_gettop(L), 3);
    EXPECT_STREQ(lua_tostring(L, 1), "below");
    EXPECT_EQ(lua_tointeger(L, 2), 5);
    EXPECT_STREQ(lua_tostring(L, 3), "done");
    lua_settop(L, 0);
    EXPECT_EQ(Function("none")->PCall(), 0);
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_EQ(bridge::ScriptFunction::FromStack(mgr->MainState(), L, 1), nullptr);  // none there
}

TEST_F(ScriptFunctionTest, ScriptErrorThrowsAndRestoresTheStack) {
    ASSERT_EQ(Run(R"(
        function fails(x) error('bad ' .. x) end
        function failsWithTable() error({}) end
        function failsWithNil() error() end
    )"),
              "");
    struct Case {
        const char* fn;
        const char* text;
    };
    for (const Case& c : {Case{"fails", "test:2: bad arg"}, Case{"failsWithTable", "Unknown Lua Error"},
                          Case{"failsWithNil", "Unknown Lua Error"}}) {
        auto fn = Function(c.fn);
        lua_pushliteral(L, "kept");
        lua_pushliteral(L, "arg");
        try {
            fn->PCall(1);
            ADD_FAILURE() << c.fn;
        } catch (const bridge::LuaException& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.text));
        }
        // The argument is gone and no error value is left behind, even though PCall threw.
        ASSERT_EQ(lua_gettop(L), 1) << c.fn;
        EXPECT_STREQ(lua_tostring(L, 1), "kept");
        lua_settop(L, 0);
    }
}

TEST_F(ScriptFunctionTest, ErrorTextCarriesTheScriptTraceback) {
    ASSERT_EQ(Run("function traceback(m) return 'TB<' .. m .. '>' end function boom() error('x', 0) end"), "");
    try {
        Function("boom")->PCall();
        FAIL();
    } catch (const bridge::LuaException& e) {
        EXPECT_STREQ(e.what(), "TB<x>");
    }
}

TEST_F(ScriptFunctionTest, DisposeFreesTheReferenceOnceAndReleasedHandlesDoNotRun) {
    ASSERT_EQ(Run("function f() return 1 end"), "");
    auto fn = Function("f");
    // Read before Dispose, to look at the same slot afterwards.
    const int reference = fn->Reference();
    ASSERT_TRUE(RefIsLive(reference));
    fn->Dispose();
    EXPECT_FALSE(RefIsLive(reference));
    EXPECT_TRUE(fn->IsDisposed());
    // A second luaL_unref of one slot would corrupt the free list and could hand the slot to two
    // owners later.
    fn->Dispose();
    EXPECT_THROW(fn->PCall(), bridge::LuaException);
    fn->Push(L);
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 1);
}

std::mutex gQueuedLock;
std::vector<std::pair<std::shared_ptr<bridge::ScriptState>, int>> gQueued;

// Runs on the thread that drops the handle, so it only records the reference under the lock and
// does not touch the Lua state.
void Queue(std::shared_ptr<bridge::ScriptState> state, int reference) {
    std::lock_guard<std::mutex> guard(gQueuedLock);
    gQueued.emplace_back(std::move(state), reference);
}

TEST_F(ScriptFunctionTest, DroppedHandlesGoToTheDeferredReleaseFromAnyThread) {
    ASSERT_EQ(Run("function f() end"), "");
    gQueued.clear();
    bridge::ScriptHandle::SetDeferredRelease(Queue);
    auto here = Function("f");
    auto there = Function("f");
    auto disposed = Function("f");
    const int hereRef = here->Reference();
    const int thereRef = there->Reference();
    disposed->Dispose();
    here.reset();
    disposed.reset();  // already disposed: nothing queued
    // Joining before the queue is read fixes the order, with here first and there second, and lets
    // the checks below go without the lock.
    std::thread([h = std::move(there)]() mutable { h.reset(); }).join();
    bridge::ScriptHandle::SetDeferredRelease(nullptr);

    ASSERT_EQ(gQueued.size(), 2u);
    EXPECT_EQ(gQueued[0].first, mgr->MainState());
    EXPECT_EQ(gQueued[0].second, hereRef);
    EXPECT_EQ(gQueued[1].second, thereRef);
    // Queued references stay until the host frees them.
    EXPECT_TRUE(RefIsLive(hereRef));
    EXPECT_TRUE(RefIsLive(thereRef));
    for (auto& [state, reference] : gQueued) luaL_unref(state->L(), LUA_REGISTRYINDEX, reference);
    gQueued.clear();
}

TEST_F(ScriptFunctionTest, WithoutDeferredReleaseADropOnTheStateThreadFreesAtOnce) {
    ASSERT_EQ(Run("function f() end"), "");
    auto fn = Function("f");
    const int reference = fn->Reference();
    fn.reset();
    EXPECT_FALSE(RefIsLive(reference));
}

TEST_F(ScriptFunctionTest, HandleOfAClosedStateQueuesNothing) {
    ASSERT_EQ(Run("function f() end"), "");
    gQueued.clear();
    bridge::ScriptHandle::SetDeferredRelease(Queue);
    auto fn = Function("f");
    // The state closes while the handle lives on. A call must then throw, and the drop must queue
    // nothing, since its reference went with the state. TearDown skips its stack check because mgr
    // is null.
    mgr.reset();
    EXPECT_THROW(fn->PCall(), bridge::LuaException);
    fn.reset();
    bridge::ScriptHandle::SetDeferredRelease(nullptr);
    EXPECT_TRUE(gQueued.empty());
}

}  // namespace
}  // namespace bridgetest
