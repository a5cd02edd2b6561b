#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/GameObject.h"
#include "script/runtime/GlobalTimer.h"
#include "script/runtime/HostFixture.h"
#include "script/runtime/LuaRgsHelper.h"
#include "script/runtime/LuaToAddonMgr.h"
#include "support/LogCapture.h"

namespace hosttest {
namespace {

using quillon::GlobalTimer;
using quillon::LuaToAddonMgr;
using ::testing::HasSubstr;

class LuaToGameFuncTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        Write("lua/src/module.bytes", R"({"lua_core": {}, "counted": {"files": ["lua/src/counted"]}, "other": {}})");
        Write("lua/src/counted.bytes", "runs = (runs or 0) + 1");
        StartHost();
    }
};

TEST_F(LuaToGameFuncTest, ModulesLoadOnRequestRunAgainOnRetryAndReportEachLoad) {
    ASSERT_EQ(Run("loads = '' Quillon.AddonLoadCallback(function(name) loads = loads .. name .. ';' end)"), "");
    EXPECT_EQ(Eval("Quillon.AddonLoadRetry('unlisted')"), "false");
    EXPECT_EQ(Eval("Quillon.LoadModule('unlisted')"), "false");
    EXPECT_EQ(Eval("Quillon.AddonLoadRetry('counted')"), "true") << "a module not loaded yet loads";
    EXPECT_EQ(Eval("Quillon.LoadModule('counted') and counted.runs"), "1") << "loaded once";
    EXPECT_EQ(Eval("Quillon.AddonLoadRetry('counted') and counted.runs"), "2") << "a retry runs the files again";
    EXPECT_EQ(Eval("Quillon.LoadModule('other')"), "true");
    EXPECT_EQ(Eval("loads"), "counted;counted;other;");
    ASSERT_EQ(Run("Quillon.AddonLoadCallback(nil)"), "");
    EXPECT_EQ(Eval("Quillon.AddonLoadRetry('counted') and loads"), "counted;counted;other;");
    EXPECT_THAT(Run("Quillon.AddonLoadCallback(5)"), HasSubstr("Converter : bad function"));
}

TEST_F(LuaToGameFuncTest, FileRunsGiveTheirResultsOrNothing) {
    Write("lua/src/sum.bytes", "local a, b = ... result = 'set' return 1 + 2, 'two'");
    Write("lua/src/raise.bytes", "error('file broke')");
    testsupport::LogCapture log;
    EXPECT_EQ(Eval("select('#', Quillon.PCallLuaFile('lua/src/sum'))"), "2");
    EXPECT_EQ(Eval("table.concat({Quillon.PCallLuaFile('lua/src/sum')}, ',')"), "3,two");
    ASSERT_EQ(Run("env = {} Quillon.PCallLuaFile('lua/src/sum', nil, env)"), "");
    EXPECT_EQ(Eval("env.result"), "set");
    EXPECT_EQ(Eval("select('#', Quillon.PCallLuaFile('lua/src/missing'))"), "0");
    EXPECT_EQ(log.Count("AssetBundleManager.ABLoadRaw : failed open file lua/src/missing"), 1) << log.Dump();
    EXPECT_EQ(Eval("select('#', 'x', Quillon.PCallLuaFile('lua/src/raise'))"), "1");
    EXPECT_EQ(log.Count("[CallLuaFile] failed call file lua/src/raise, err [string \"raise.bytes\"]:1: file broke"), 1)
        << log.Dump();
    EXPECT_EQ(log.Count("stack traceback"), 1);
}

TEST_F(LuaToGameFuncTest, TimersTickCountsAndCollectionSettings) {
    EXPECT_THAT(Run("Quillon._Internal_CreateTimer(nil, 'x', 0)"), HasSubstr("bad timer update function"));
    ASSERT_EQ(Run("late = 0 Quillon._Internal_CreateTimer(function() late = late + 1 return true end, 'late', 1)"), "");
    player->StepFrames(3);
    EXPECT_EQ(Eval("late .. ' ' .. Quillon.GetUpdateTickCount()"), "3 3");
    EXPECT_EQ(Eval("type(Quillon.GetTickCount())"), "number");

    struct Case {
        const char* call;
        const char* answer;
    };
    const Case cases[] = {
        {"'trigger', 50", "100"},    {"'trigger', 20000", "10000"},
        {"'trigger', 2500", "2500"}, {"'step', 9999", "4096"},
        {"'step', 1", "2"},          {"'log', 1", "1"},
        {"'other', 7", "7"},         {"nil, 7", "nil"},
    };
    for (const Case& c : cases) EXPECT_EQ(Eval(std::string("Quillon.LuaGcSet(") + c.call + ")"), c.answer) << c.call;
    const GlobalTimer* timer = GlobalTimer::instance.get();
    EXPECT_EQ(timer->luaGCTrigger, 2500);
    EXPECT_EQ(timer->luaGCStep, 2);
    EXPECT_TRUE(timer->luaGCLogEnable);
}

TEST_F(LuaToGameFuncTest, TimerQueueIsOnePerSceneObject) {
    engine::GameObject* go = engine::GameObject::Create("queued");
    LuaToAddonMgr::PushObject(go);
    lua_setglobal(L, "go");
    LuaToAddonMgr::PushObject(static_cast<engine::Object*>(go->transform()));
    lua_setglobal(L, "part");
    EXPECT_EQ(Eval("Quillon._Internal_GetTimerQueue(go) == Quillon._Internal_GetTimerQueue(part)"), "true");
    EXPECT_EQ(Eval("type(Quillon._Internal_GetTimerQueue(go))"), "table");

    testsupport::LogCapture log;
    EXPECT_EQ(Eval("select('#', Quillon._Internal_GetTimerQueue(nil))"), "0");
    EXPECT_EQ(log.Count("timer queue self pointer is null"), 1) << log.Dump();
    quillon::LuaRgsHelper::Put<const engine::Type*>(&engine::GameObject::StaticType());
    lua_setglobal(L, "typeObject");
    EXPECT_EQ(Eval("select('#', Quillon._Internal_GetTimerQueue(typeObject))"), "0");
    EXPECT_EQ(log.Count("timer queue self pointer is bad type : System.Type = Engine.GameObject"), 1) << log.Dump();
}

}  // namespace
}  // namespace hosttest
