/*
 * Runs script functions from the host through LuaRgsHelper and checks what reaches the script,
 * what comes back and where a failure ends up. The fixture's script defines Record, which stores
 * its arguments in the global `got`, so a test calls from C++ and then reads `got` with Eval.
 * Protected and typed calls log a script error, while a plain VCall throws it. The later tests go
 * the other way, with script code that assigns an event-list property or calls a registered
 * function. Stack heights are checked throughout, since a leftover value would shift the slots of
 * later reads.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "HostFixture.h"
#include "bridge/LuaException.h"
#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "script/runtime/LuaRgsHelper.h"
#include "script/runtime/LuaToAddonMgr.h"
#include "support/LogCapture.h"
#include "toolkit/EventList.h"

namespace hosttest {

// A widget stand-in with one event list.
class Clickable : public engine::Behaviour {
    ENGINE_TYPE(Clickable, engine::Behaviour, "Test")
public:
    toolkit::EventList onClick;
};

namespace {

using quillon::LuaRgsHelper;
using quillon::LuaToAddonMgr;
using quillon::ScriptFunctionPtr;
using quillon::VarObject;
using ::testing::HasSubstr;
using ::testing::StartsWith;

class LuaRgsHelperCallTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        StartHost();
        // Record takes its count from select('#', ...), which includes nils, so Record(x, nil)
        // leaves got.n at 2. The length of the table could not show a trailing nil.
        ASSERT_EQ(Run(R"(
            function Fail(x) error('failed with ' .. tostring(x)) end
            function Nothing() end
            function Text() return 'yes' end
            function Record(...) got = {n = select('#', ...), ...} end
        )"),
                  "");
    }

    ScriptFunctionPtr Function(const char* name) {
        lua_getglobal(L, name);
        // The conversion has to come before the pop, while slot -1 still holds the global. The
        // returned pointer is used after the pop, so it does not depend on the stack slot.
        ScriptFunctionPtr fn = LuaRgsHelper::Get<ScriptFunctionPtr>(-1);
        lua_pop(L, 1);
        return fn;
    }
};

TEST_F(LuaRgsHelperCallTest, ProtectedCallsLogScriptErrorsWithTheTracebackAndGiveNils) {
    testsupport::LogCapture log;
    lua_pushliteral(L, "below");
    // The returned 1 is the height before the call was set up, with just "below" on the stack.
    // PCall needs it to put the results right above that: one argument goes in, two results are
    // asked for, and the height ends at 1 + 2 = 3 even though Fail raised.
    const int top = LuaRgsHelper::PCallCreate(L, Function("Fail"));
    EXPECT_EQ(top, 1);
    lua_pushinteger(L, 7);
    LuaRgsHelper::PCall(L, top, 1, 2);
    ASSERT_EQ(lua_gettop(L), top + 2);
    EXPECT_TRUE(lua_isnil(L, -1) && lua_isnil(L, -2));
    ASSERT_EQ(log.Count("[PCall error]"), 1) << log.Dump();
    EXPECT_THAT(log.lines().back().text, StartsWith("[PCall error]test:2: failed with 7"));
    EXPECT_THAT(log.lines().back().text, HasSubstr("stack traceback"));
    lua_settop(L, 0);

    // Tolerant one-result reads: nothing and errors are false, any other value true.
    EXPECT_FALSE(LuaRgsHelper::RCall<bool>(Function("Nothing")));
    EXPECT_TRUE(LuaRgsHelper::RCall<bool>(Function("Text")));
    EXPECT_FALSE(LuaRgsHelper::RCall<bool>(Function("Fail")));
    EXPECT_FALSE(LuaRgsHelper::RCall<bool>(nullptr)) << "no function is a failed call";
    EXPECT_EQ(LuaRgsHelper::RCall<std::string>(Function("Text")), "yes");
    EXPECT_EQ(lua_gettop(L), 0);

    engine::GameObject* go = engine::GameObject::Create("box");
    // An empty VarObject travels as a real nil argument and is not dropped, hence the count of 2.
    LuaRgsHelper::RCall<bool>(Function("Record"), VarObject::Box(go), VarObject());
    EXPECT_EQ(Eval("got.n .. ' ' .. tostring(got[2])"), "2 nil");
    LuaToAddonMgr::PushObject(go);
    lua_getglobal(L, "got");
    lua_rawgeti(L, -1, 1);
    EXPECT_EQ(LuaRgsHelper::GetGameObject(-1), go);
    lua_settop(L, 0);
}

TEST_F(LuaRgsHelperCallTest, PlainVCallThrowsToItsInvokerWhileTypedFormsLog) {
    testsupport::LogCapture log;
    try {
        // Fail gets no argument here, so its x is nil and the message ends in "nil".
        LuaRgsHelper::VCall(Function("Fail"));
        ADD_FAILURE() << "no exception";
    } catch (const bridge::LuaException& e) {
        EXPECT_THAT(e.what(), HasSubstr("failed with nil"));
    }
    EXPECT_EQ(log.Count("[PCall error]"), 0);
    EXPECT_EQ(lua_gettop(L), 0);

    LuaRgsHelper::VCall<int32_t, std::string>(Function("Fail"), 3, "x");
    EXPECT_EQ(log.Count("[PCall error]"), 1);
    // The expected text is the count 3 followed by the three arguments 3, x and true.
    LuaRgsHelper::VCall<int32_t, std::string, bool>(Function("Record"), 3, "x", true);
    EXPECT_EQ(Eval("got.n .. got[1] .. got[2] .. tostring(got[3])"), "33xtrue");
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaRgsHelperCallTest, DelegatesPassTheirArgumentsAndAVectorAsTwoNumbers) {
    EXPECT_EQ(LuaRgsHelper::MakeDelegateV<int32_t>(nullptr), nullptr);
    engine::GameObject* go = engine::GameObject::Create("dragged");
    auto drag = LuaRgsHelper::MakeDelegateV<engine::GameObject*, engine::Vector2>(Function("Record"));
    // Record sees three arguments, the object and then 3 and 4, because the vector is spread into
    // its x and y.
    drag->InvokeVector2(go, engine::Vector2{3, 4});
    EXPECT_EQ(Eval("got.n .. ' ' .. got[2] .. ' ' .. got[3]"), "3 3 4");
    EXPECT_EQ(Eval("tostring(got[1]) == tostring(got[1]) and type(got[1])"), "userdata");

    auto page = LuaRgsHelper::MakeDelegateV<int32_t>(Function("Record"));
    page->Invoke(5);
    EXPECT_EQ(Eval("got.n .. got[1]"), "15");
    // A thread's state: the call and its arguments go onto that thread's stack.
    lua_State* thread = lua_newthread(L);
    // The new thread stays on the stack of L during the call, which keeps it from being collected
    // until the pop below.
    page->InvokeL(thread, 6);
    EXPECT_EQ(lua_gettop(thread), 0);
    EXPECT_EQ(LuaToAddonMgr::m_L, L) << "the current state is restored";
    lua_pop(L, 1);
    EXPECT_EQ(Eval("got[1]"), "6");

    quillon::LuaRgsHelper::ConvertionDelegateV<> unset;
    EXPECT_NO_THROW(unset.Invoke()) << "a wrapper without a function does nothing";
}

TEST_F(LuaRgsHelperCallTest, EventListPropertyKeepsOneScriptEntry) {
    {
        LuaRgsHelper::RgsObject cls = LuaRgsHelper::RgsClass<engine::GameObject, engine::Object>("Engine.GameObject");
        // Getter and setter share this delegate. Each lambda holds its own shared_ptr, so it
        // outlives the block for as long as the registered functions exist.
        auto prop = std::make_shared<LuaRgsHelper::ConvertionEventDelegate<Clickable>>(
            [](Clickable& c) -> toolkit::EventList& { return c.onClick; });
        LuaRgsHelper::PropertyX(
            "onClick", [prop](lua_State* s) { return prop->Get(s); }, [prop](lua_State* s) { return prop->Set(s); });
    }
    engine::GameObject* go = engine::GameObject::Create("button");
    auto* button = go->AddComponent<Clickable>();
    int natives = 0;
    // A native entry sits in the list first, so the sizes below show that script assignments leave
    // it alone.
    button->onClick.Add(std::make_shared<toolkit::EventEntry>([&] { ++natives; }));
    LuaToAddonMgr::PushObject(go);
    lua_setglobal(L, "go");

    ASSERT_EQ(Run("go.onClick = nil"), "");
    EXPECT_EQ(button->onClick.size(), 1u) << "nil on a list without a script entry changes nothing";
    ASSERT_EQ(Run("clicks = '' go.onClick = function() clicks = clicks .. 'a' end"), "");
    // The second assignment replaces the first function. The list stays at two entries, one native
    // and one script, and Execute appends 'b' but no 'a'.
    ASSERT_EQ(Run("go.onClick = function() clicks = clicks .. 'b' end"), "");
    ASSERT_EQ(button->onClick.size(), 2u);
    button->onClick.Execute();
    EXPECT_EQ(Eval("clicks"), "b");
    EXPECT_EQ(natives, 1);
    EXPECT_EQ(Eval("type(go.onClick)"), "userdata");
    EXPECT_EQ(button->onClick.size(), 2u) << "reading finds the entry";

    // A failing script entry throws into the toolkit's dispatch, which reports it.
    testsupport::LogCapture log(false);
    ASSERT_EQ(Run("go.onClick = function() error('click handler broke') end"), "");
    // The failure stays inside Execute: the native entry has run again, which brings its counter
    // to 2.
    button->onClick.Execute();
    EXPECT_EQ(log.Count("click handler broke"), 1) << log.Dump();
    EXPECT_EQ(natives, 2);

    ASSERT_EQ(Run("go.onClick = nil"), "");
    EXPECT_EQ(button->onClick.size(), 1u);
    EXPECT_THAT(Run("go.onClick = 5"), HasSubstr("Converter : bad function"));
    engine::GameObject* bare = engine::GameObject::Create("bare");
    LuaToAddonMgr::PushObject(bare);
    lua_setglobal(L, "bare");
    EXPECT_EQ(Eval("bare.onClick"), "nil") << "no such component: nil";
}

TEST_F(LuaRgsHelperCallTest, ArgumentCheckWantsTheExactCount) {
    {
        LuaRgsHelper::RgsModule lib = LuaRgsHelper::RgsM("T");
        LuaRgsHelper::FunctionX("Two", [](lua_State* s) {
            // The check returns the argument count when it is exactly 2 and raises the usage text
            // otherwise, so the lines below can rely on two slots.
            const int n = LuaRgsHelper::luaL_argcheck(s, 2, "Usage: Two(a, b)");
            // Slot 2 holds a passed nil and slot 3 was not passed at all; IsNil tells the two
            // apart.
            const bool shape = LuaRgsHelper::IsArg(2) && LuaRgsHelper::IsNil(2) && !LuaRgsHelper::IsNil(3) &&
                               LuaRgsHelper::CheckTypes(1, quillon::TypeOf<int32_t>());
            // A failed condition would turn the 2 into -2 and show in the test. The value returned
            // by Put is the number of results that Lua expects from a native function.
            return LuaRgsHelper::Put<int32_t>(shape ? n : -n);
        });
    }
    EXPECT_EQ(Eval("T.Two(1, nil)"), "2");
    EXPECT_EQ(Eval("select(2, pcall(T.Two, 1, 2, 3))"), "Usage: Two(a, b)") << "raised unchanged";
    EXPECT_EQ(Eval("select(2, pcall(T.Two))"), "Usage: Two(a, b)");
}

}  // namespace
}  // namespace hosttest
