/*
 * Checks the script handlers that host code calls by event id. Scripts set one with
 * Quillon._Internal_InsertEvent, CallEvent hands it C++ arguments as Lua values, and Unload
 * empties the table. The tests look at what a handler received, which failures reach the log and,
 * through a weak table, when a handler's reference is let go.
 */
#include <gtest/gtest.h>

#include <string>

#include "HostFixture.h"
#include "script/runtime/LuaGlobalEvent.h"
#include "support/LogCapture.h"

namespace hosttest {
namespace {

using quillon::LuaGlobalEvent;

class LuaGlobalEventTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        StartHost();
    }

    // Whether the function that `weak[1]` held was collected: nothing else keeps it.
    std::string Collected() {
        EXPECT_EQ(Run("collectgarbage('collect') collectgarbage('collect')"), "");
        return Eval("weak[1] == nil");
    }
};

TEST_F(LuaGlobalEventTest, TheLastHandlerOfAnIdGetsTypedArguments) {
    ASSERT_EQ(Run(R"(
        Quillon._Internal_InsertEvent(7, function() first = true end)
        Quillon._Internal_InsertEvent(7, function(a, b) got = type(a) .. ' ' .. a .. ' ' .. type(b) .. ' ' .. b end)
    )"),
              "");
    LuaGlobalEvent::CallEvent(7, 42, std::string("x"));
    EXPECT_EQ(Eval("got"), "number 42 string x");
    EXPECT_EQ(Eval("first"), "nil");

    LuaGlobalEvent::CallEvent(8, 1);  // no handler
    ASSERT_EQ(Run("Quillon._Internal_InsertEvent(9, function(...) n = select('#', ...) end)"), "");
    LuaGlobalEvent::CallEvent(9, 1, 2.5, true, "four", 5u, std::string("six"));
    EXPECT_EQ(Eval("n"), "6");
}

TEST_F(LuaGlobalEventTest, FailingHandlersAreLoggedOnce) {
    testsupport::LogCapture log;
    // Inserting the number 5 raises no error; it fails only when the event is called.
    ASSERT_EQ(Run(R"(
        Quillon._Internal_InsertEvent(1, function() error('handler broke') end)
        Quillon._Internal_InsertEvent(2, 5)
    )"),
              "");
    LuaGlobalEvent::CallEvent(1);
    LuaGlobalEvent::CallEvent(2, 1);
    EXPECT_EQ(log.Count("failed call lua function : "), 2) << log.Dump();
    // Both calls log the failure line, but only the first handler has an error text of its own.
    EXPECT_EQ(log.Count("handler broke"), 1) << log.Dump();
}

TEST_F(LuaGlobalEventTest, ReplacedAndUnloadedHandlersAreReleased) {
    // The local f ends with the chunk and weak values keep nothing alive, so the event's reference
    // alone decides whether the function survives a collection.
    ASSERT_EQ(Run(R"(
        weak = setmetatable({}, { __mode = 'v' })
        local f = function() end
        weak[1] = f
        Quillon._Internal_InsertEvent(3, f)
    )"),
              "");
    EXPECT_EQ(Collected(), "false") << "the table keeps its handler";
    ASSERT_EQ(Run("Quillon._Internal_InsertEvent(3, function() replaced = true end)"), "");
    EXPECT_EQ(Collected(), "true") << "a replaced handler's reference is released";

    ASSERT_EQ(Run("local f = function() end weak[1] = f Quillon._Internal_InsertEvent(4, f)"), "");
    LuaGlobalEvent::Unload();
    EXPECT_EQ(Collected(), "true") << "Unload releases what it drops";
    EXPECT_FALSE(LuaGlobalEvent::CheckFn(3));
    EXPECT_FALSE(LuaGlobalEvent::CheckFn(4));
    LuaGlobalEvent::CallEvent(3);
    EXPECT_EQ(Eval("replaced"), "nil");
}

TEST_F(LuaGlobalEventTest, HandlersOfAClosedStateAreForgotten) {
    ASSERT_EQ(Run("Quillon._Internal_InsertEvent(5, function() end)"), "");
    ASSERT_TRUE(LuaGlobalEvent::CheckFn(5));
    // A CheckFn that finds its handler leaves two values on the stack, to be popped here; one that
    // finds none leaves nothing.
    lua_pop(L, 2);
    // A new start: the old references belong to a registry that is gone.
    quillon::LuaToAddonMgr::Reset();
    // Should the restart fail, TearDown sees null and does not ask a closed state for its stack
    // top.
    L = nullptr;
    StartHost();
    EXPECT_FALSE(LuaGlobalEvent::CheckFn(5));
    ASSERT_EQ(Run("Quillon._Internal_InsertEvent(5, function() again = true end)"), "");
    LuaGlobalEvent::CallEvent(5);
    EXPECT_EQ(Eval("again"), "true");
}

}  // namespace
}  // namespace hosttest
