/*
 * Drives the script host's global timer one player step at a time and reads the outcome mostly
 * from a script-side log string. Scripts make timers through T.Timer, which the fixture registers,
 * and callbacks built by mark append their tag, so the log shows which timers ran and in what
 * order. Other tests cover unloading, collection steps set off by the count of pushed objects,
 * allocations, posted actions and the handler of a timer queue component. The host has to be
 * started first, because the Lua state that scripts run on is null until then.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostFixture.h"
#include "app/GameGlobal.h"
#include "engine/GameObject.h"
#include "script/runtime/GlobalTimer.h"
#include "script/runtime/LuaRgsHelper.h"
#include "script/runtime/LuaRgsTableX.h"
#include "script/runtime/LuaTimerQueue.h"
#include "script/runtime/LuaToAddonMgr.h"
#include "support/AllocationCounter.h"
#include "support/LogCapture.h"

namespace hosttest {
namespace {

using quillon::GlobalTimer;
using quillon::LuaRgsHelper;
using quillon::LuaToAddonMgr;
using TimerType = quillon::GlobalTimer::TimerType;

constexpr float kFrame = 0.02f;  // one fixed step per frame

class GlobalTimerTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        StartHost();
        timer = GlobalTimer::instance.get();
        ASSERT_NE(timer, nullptr);
        // Scripts make timers here the way the game library does.
        LuaRgsHelper::RgsModule lib = LuaRgsHelper::RgsM("T");
        // The script side passes function, name and kind; the tests use kind 0 for the frame
        // update, 1 for the late update and 2 for the fixed update.
        LuaRgsHelper::FunctionX("Timer", [](lua_State*) {
            GlobalTimer::instance->CreateTimer(LuaRgsHelper::Get<quillon::ScriptFunctionPtr>(1),
                                               LuaRgsHelper::Get<std::string>(2),
                                               static_cast<TimerType>(LuaRgsHelper::Get<int32_t>(3)));
            return 0;
        });
        lib.Dispose();
        // The second argument of mark is what the callback returns: true keeps the timer for the
        // next frame, nil drops it after one run.
        ASSERT_EQ(Run(R"(
            log = ''
            function mark(tag, answer) return function() log = log .. tag return answer end end
        )"),
                  "");
    }

    // Ids in stored order, oldest first, which is the reverse of the order the timers run in.
    std::vector<int> Ids() const {
        std::vector<int> ids;
        for (const auto& t : timer->timerUpdaters) ids.push_back(t.id);
        return ids;
    }

    GlobalTimer* timer = nullptr;
};

TEST_F(GlobalTimerTest, NewestTimerRunsFirstAndEachKindAtItsPointOfTheFrame) {
    ASSERT_EQ(Run(R"(
        T.Timer(mark('F', true), 'fixed', 2)
        T.Timer(mark('A', true), 'a', 0)
        T.Timer(mark('B', true), 'b', 0)
        local made = false
        T.Timer(function()
            log = log .. 'C'
            if not made then made = true T.Timer(mark('n', true), 'new', 0) end
            return true
        end, 'c', 0)
        T.Timer(mark('L', true), 'late', 1)
    )"),
              "");
    player->Step(kFrame);
    // The fixed timer comes first, then the frame timers from newest to oldest, then the late one.
    // The timer C makes during the walk has not run yet, so there is no n.
    EXPECT_EQ(Eval("log"), "FCBAL");
    ASSERT_EQ(Run("log = ''"), "");
    player->Step(kFrame);
    EXPECT_EQ(Eval("log"), "FnCBAL") << "a timer made during a walk runs first at the next one";
    EXPECT_EQ(timer->tickUpdate, 2);
    EXPECT_EQ(timer->tickLateUpdate, 2);
    EXPECT_EQ(timer->tickFixedUpdate, 2);
}

TEST_F(GlobalTimerTest, TimersStayWhileTheyAnswerTrueAndIdsAreNeverReused) {
    testsupport::LogCapture log;
    ASSERT_EQ(Run("T.Timer(mark('o', nil), 'once', 0)"), "");
    player->Step(kFrame);
    ASSERT_EQ(Run(R"(
        T.Timer(mark('k', true), 'kept', 0)
        T.Timer(function() log = log .. 'x' error('timer broke') end, 'broken', 0)
    )"),
              "");
    // The finished timer had id 1, and its number is not handed out again.
    EXPECT_EQ(Ids(), (std::vector<int>{2, 3}));
    player->StepFrames(3, kFrame);
    // The o is from the first frame. In the next one the newer, broken timer adds x before it
    // raises, then kept adds k; two more frames add only k, so o + xk + k + k.
    EXPECT_EQ(Eval("log"), "oxkkk");
    EXPECT_EQ(Ids(), (std::vector<int>{2}));
    // An error counts as not answering true: the timer is dropped, so three frames log one
    // failure, not three.
    EXPECT_EQ(log.Count("[PCall error]"), 1) << log.Dump();
    EXPECT_EQ(log.Count("timer broke"), 1);
}

TEST_F(GlobalTimerTest, UnloadStopsEverythingAndLetsTheTimerFunctionsGo) {
    // The weak keys of held do not keep f alive and the local ends with the chunk, so only the
    // timer's reference can hold the function.
    ASSERT_EQ(Run(R"(
        held = setmetatable({}, {__mode = 'k'})
        local f = mark('t', true)
        held[f] = true
        T.Timer(f, 'watched', 0)
    )"),
              "");
    player->Step(kFrame);
    ASSERT_EQ(Run("collectgarbage('collect')"), "");
    EXPECT_EQ(Eval("next(held) ~= nil"), "true") << "the timer holds its function";

    GlobalTimer::Unload();
    // The tick counters stay at 1 through these frames, so the walks themselves have stopped, not
    // just the callbacks. The timer object is still read here, so Unload has to leave it alive.
    player->StepFrames(2, kFrame);
    EXPECT_EQ(Eval("log"), "t");
    EXPECT_EQ(timer->tickUpdate, 1);
    EXPECT_EQ(timer->tickLateUpdate, 1);
    EXPECT_EQ(timer->tickFixedUpdate, 1);
    ASSERT_EQ(Run("collectgarbage('collect')"), "");
    EXPECT_EQ(Eval("next(held)"), "nil") << "no reference is left in the registry";
}

TEST_F(GlobalTimerTest, CollectionStepsStartPastTheTriggerAndRunUntilACycleEnds) {
    ASSERT_EQ(Run("live = {} for i = 1, 20000 do live[i] = {} end"), "");  // work for several steps
    testsupport::LogCapture log;
    // The steps are counted by their log lines, so logging has to be on.
    timer->luaGCLogEnable = true;
    // A reference to the bridge's own counter: zeroing it leaves out pushes made during start-up,
    // and its return to 0 marks the end of a cycle.
    int& pushes = LuaToAddonMgr::Weak::TypeInfo_Weak::weakPush;
    pushes = 0;
    engine::GameObject* go = engine::GameObject::Create("pushed");
    auto push = [&](int n) {
        for (int i = 0; i < n; ++i) {
            LuaToAddonMgr::PushObject(go);
            lua_pop(L, 1);
        }
    };
    push(GlobalTimer::kDefaultGCTrigger);
    player->Step(kFrame);
    EXPECT_EQ(log.Count("Weak force GC diff : "), 0) << "the trigger is not passed";

    // Exactly kDefaultGCTrigger pushes start nothing; this one more goes past the limit.
    push(1);
    int frames = 0;
    // The frame limit turns a cycle that never ends into a failed assertion below instead of a
    // hang.
    while (pushes != 0 && frames < 10000) {
        player->Step(kFrame);
        ++frames;
        ASSERT_EQ(log.Count("Weak force GC diff : "), frames) << "one step after every frame";
    }
    ASSERT_EQ(pushes, 0) << "a cycle finished";
    EXPECT_GT(frames, 1) << "the default step is incremental";
    player->StepFrames(2, kFrame);
    EXPECT_EQ(log.Count("Weak force GC diff : "), frames) << "no step once the cycle finished";
    EXPECT_EQ(log.Count("Perf [Weak force GC]"), frames);
}

TEST_F(GlobalTimerTest, WarmFrameOfTimersAllocatesNothing) {
    // The callback keep builds no strings, unlike mark, so the scripts add no allocations of their
    // own.
    ASSERT_EQ(Run("function keep() return true end T.Timer(keep, 'f', 0) T.Timer(keep, 'l', 1) T.Timer(keep, 'x', 2)"),
              "");
    // Frames run before the counter exists, so whatever the first ones allocate is not counted.
    player->StepFrames(3, kFrame);
    testsupport::AllocationCounter counter;
    player->StepFrames(10, kFrame);
    EXPECT_EQ(counter.count(), 0u);
    EXPECT_EQ(timer->timerUpdaters.size(), 3u);
}

TEST_F(GlobalTimerTest, PostedActionsRunInTheFrameStepIncludingThoseTheyPost) {
    std::string ran;
    GlobalTimer::Post([&] {
        ran += 'a';
        GlobalTimer::Post([&] { ran += 'b'; });
    });
    EXPECT_EQ(ran, "");
    // Both actions run in this one step, unlike a timer made during a walk, which waits for the
    // next frame. They capture ran by reference, so they must run before the test returns.
    player->Step(kFrame);
    EXPECT_EQ(ran, "ab");
}

TEST_F(GlobalTimerTest, TimerQueueHandlerRunsWithItsTableWhenTheObjectGoes) {
    testsupport::LogCapture log;
    // Makes an object whose queue table has the handler at index 1 and the object's name under
    // name, which the handler reads back from its argument.
    auto queueOn = [&](const char* name, const char* handler) {
        engine::GameObject* go = engine::GameObject::Create(name);
        auto* queue = go->AddComponent<quillon::LuaTimerQueue>();
        queue->table->Push();
        lua_setglobal(L, "q");
        EXPECT_EQ(Run(std::string("q[1] = ") + handler + " q.name = '" + name + "'"), "");
        return go;
    };
    engine::Object::Destroy(queueOn("first", "function(t) gone = t.name end"));
    player->Step(kFrame);
    EXPECT_EQ(Eval("gone"), "first");

    // A number cannot be called, so destroying this object logs a failure and leaves gone as it
    // was.
    engine::Object::Destroy(queueOn("bad", "5"));
    player->Step(kFrame);
    EXPECT_EQ(log.Count("failed call lua function : "), 1) << log.Dump();

    engine::Object::Destroy(queueOn("exit", "function(t) gone = t.name end"));
    quillon::GameGlobal::IsAppExit = true;
    player->Step(kFrame);
    // The flag is static and outlives the test, so it is put back right after the step; otherwise
    // later tests would run as if the application were exiting.
    quillon::GameGlobal::IsAppExit = false;
    EXPECT_EQ(Eval("gone"), "first") << "not during the application's exit";
}

}  // namespace
}  // namespace hosttest
