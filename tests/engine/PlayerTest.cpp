/*
 * Steps a Player by hand and checks what runs in each frame and in what order: behaviour
 * callbacks, fixed steps, coroutines, delayed calls, frame hooks, key input and the clock.
 * Recorder, Phases and several lambdas write words through Trace into the fixture's vector, so an
 * order of events is compared as a list of strings, often after clearing what the setup left
 * there. A test makes its Player before it creates objects or starts routines on them. The tests
 * that count allocations first run the same work uncounted, so that only the steady state is
 * measured.
 */
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Player.h"
#include "engine/Time.h"
#include "support/AllocationCounter.h"
#include "support/LogCapture.h"

namespace {

using engine::Behaviour;
using engine::GameObject;
using engine::Player;
using engine::Routine;

// Points at the running test's trace between SetUp and TearDown. It is null at other times, when
// Trace does nothing.
std::vector<std::string>* gTrace = nullptr;

void Trace(const std::string& s) {
    if (gTrace) gTrace->push_back(s);
}

class Recorder : public Behaviour {
public:
    void Awake() override { Trace("Awake"); }
    void OnEnable() override { Trace("OnEnable"); }
    void Start() override { Trace("Start"); }
    void FixedUpdate() override { Trace("FixedUpdate"); }
    void Update() override { Trace("Update"); }
    void LateUpdate() override { Trace("LateUpdate"); }
    void OnDisable() override { Trace("OnDisable"); }
    void OnDestroy() override { Trace("OnDestroy"); }
    void OnApplicationQuit() override { Trace("Quit"); }
};

// Passes through three kinds of wait in an endless loop. After "fixed" the loop goes straight
// round to "routine" in the same step, so those two words appear together.
Routine Phases() {
    // Yielded by address, so the wait objects must stay alive while a routine is suspended on
    // them.
    static engine::WaitForEndOfFrame endOfFrame;
    static engine::WaitForFixedUpdate fixed;
    for (;;) {
        Trace("routine");
        co_yield nullptr;
        co_yield &endOfFrame;
        Trace("endOfFrame");
        co_yield &fixed;
        Trace("fixed");
    }
}

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override { gTrace = &trace; }
    void TearDown() override { gTrace = nullptr; }
    std::vector<std::string> trace;
};

TEST_F(PlayerTest, FrameRunsItsPhasesInOrder) {
    Player player;
    GameObject* go = GameObject::Create("root");
    auto* r = go->AddComponent<Recorder>();
    // Both callbacks run inside AddComponent because the object is active; Start is held back
    // until the first frame.
    EXPECT_EQ(trace, (std::vector<std::string>{"Awake", "OnEnable"}));
    trace.clear();
    r->StartCoroutine(Phases());  // runs to its first yield at once
    EXPECT_EQ(trace, (std::vector<std::string>{"routine"}));
    trace.clear();

    player.Step(0.02f);  // one fixed step in this frame
    // Start comes ahead even of the fixed step. After Update the routine passes its null yield
    // without a trace and goes on to wait for the end of this same frame.
    EXPECT_EQ(trace, (std::vector<std::string>{"Start", "FixedUpdate", "Update", "LateUpdate", "endOfFrame"}));
    trace.clear();
    player.Step(0.02f);
    // The null yield made during the fixed step isn't resumed after this frame's Update. It waits
    // for the next frame, which is why no "endOfFrame" appears until the third list.
    EXPECT_EQ(trace, (std::vector<std::string>{"FixedUpdate", "fixed", "routine", "Update", "LateUpdate"}));
    trace.clear();
    player.Step(0.005f);  // no fixed step falls in this frame
    EXPECT_EQ(trace, (std::vector<std::string>{"Update", "LateUpdate", "endOfFrame"}));
}

TEST_F(PlayerTest, SteppedClockGivesExactTimes) {
    Player::Options options;
    options.tickBase = 0xFFFFFF00u;  // close to the wrap
    Player player(options);
    player.Step(0.1f);
    player.Step(0.15f);
    EXPECT_EQ(engine::Time::frameCount(), 2);
    EXPECT_FLOAT_EQ(engine::Time::time(), 0.25f);
    EXPECT_FLOAT_EQ(engine::Time::deltaTime(), 0.15f);
    EXPECT_EQ(engine::Time::TickCount() - 0xFFFFFF00u, 250u);  // wrapping subtraction stays exact

    // At half speed a step of 0.2 s adds 0.1 s to the scaled time, 0.25 to 0.35, while unscaled
    // time and the tick count take the full 0.2 s.
    engine::Time::setTimeScale(0.5f);
    player.Step(0.2f);
    EXPECT_FLOAT_EQ(engine::Time::time(), 0.35f);
    EXPECT_FLOAT_EQ(engine::Time::unscaledTime(), 0.45f);
    // The base lies 256 ms below the wrap, so after 450 ms the count itself has fallen to 194.
    // Unsigned subtraction of the base still gives 450.
    EXPECT_EQ(engine::Time::TickCount() - 0xFFFFFF00u, 450u);
}

// One 64-bit tick; the 32-bit count is its low half, so it wraps where the tick carries on.
TEST_F(PlayerTest, TheTickIsSixtyFourBitMillisecondsAndTheCountItsLowHalf) {
    struct Case {
        uint64_t base;
        uint32_t count;  // after 250 ms
    };
    // The second base is 100 ms short of the 32-bit wrap, so 250 ms later the low half reads 150
    // while the full tick stands at 2^32 + 150. The third has a zero low half, so its count is
    // simply 250.
    const Case cases[] = {{0, 250}, {(uint64_t{1} << 32) - 100, 150}, {uint64_t{1} << 40, 250}};
    for (const Case& c : cases) {
        // A base may come with the options or be set once the Player exists; both ways must read
        // the same.
        for (const bool byOption : {true, false}) {
            Player::Options options;
            if (byOption) options.tickBase = c.base;
            Player player(options);
            if (!byOption) engine::Time::SetTickBase(c.base);
            EXPECT_EQ(engine::Time::tickMs(), c.base);
            player.StepFrames(10, 0.025f);
            EXPECT_EQ(engine::Time::tickMs(), c.base + 250) << c.base << (byOption ? " option" : " setter");
            EXPECT_EQ(engine::Time::TickCount(), c.count) << c.base;
        }
    }

    // On the real clock both read the monotonic clock: the later read is at most the time between them later.
    Player::Options real;
    real.steppedClock = false;
    real.tickBase = (uint64_t{1} << 32) - 1;
    Player player(real);
    player.Step(0.01f);
    const auto before = std::chrono::steady_clock::now();
    // The count is read before the tick, so the tick can only be equal or later. The base is 1 ms
    // below the wrap, and subtracting in 32 bits keeps the difference right whichever side of it
    // the reads fall on.
    const uint32_t count = engine::Time::TickCount();
    const uint64_t tick = engine::Time::tickMs();
    const auto between = std::chrono::steady_clock::now() - before;
    // The bound is rounded up to whole milliseconds, because two reads a few microseconds apart
    // can still fall either side of a millisecond and differ by 1.
    EXPECT_LE(static_cast<uint32_t>(tick) - count,
              static_cast<uint32_t>(std::chrono::ceil<std::chrono::milliseconds>(between).count()));
    EXPECT_GE(tick, real.tickBase);
}

TEST_F(PlayerTest, WaitForSecondsUsesScaledTime) {
    Player player;
    auto* host = GameObject::Create("host")->AddComponent<Behaviour>();
    int resumedFrame = 0;
    // The lambda captures nothing and gets its target as an argument. The closure is a temporary
    // that is gone before the routine resumes, whereas parameters are kept in the coroutine frame.
    host->StartCoroutine([](int& out) -> Routine {
        co_yield engine::WaitForSeconds(0.1f);
        out = engine::Time::frameCount();
    }(resumedFrame));
    // Four frames of 0.025 s make up the 0.1 s wait. The limit of 10 lets a routine that never
    // resumes fail the test instead of hanging it.
    for (int i = 0; i < 10 && resumedFrame == 0; ++i) player.Step(0.025f);
    EXPECT_EQ(resumedFrame, 4);
}

TEST_F(PlayerTest, DestroyIsDeferredAndRefsReadNull) {
    Player player;
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child", parent);
    child->AddComponent<Recorder>();
    engine::Ref<GameObject> parentRef(parent), childRef(child);
    trace.clear();

    engine::Object::Destroy(parent);
    EXPECT_TRUE(parentRef);  // still there until the end of the frame
    EXPECT_EQ(GameObject::Find("parent/child"), child);
    player.Step(0.01f);
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);  // children go with their parent
    EXPECT_TRUE(childRef.expired());
    EXPECT_EQ(GameObject::Find("parent"), nullptr);
    // The Recorder sits on the child, so this shows that destroying the parent runs the callbacks
    // of its children's components.
    EXPECT_EQ(trace.back(), "OnDestroy");
}

TEST_F(PlayerTest, RoutinesEndWithTheirBehaviourOrItsObject) {
    Player player;
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    auto* ha = a->AddComponent<Behaviour>();
    auto* hb = b->AddComponent<Behaviour>();
    int ticksA = 0, ticksB = 0;
    auto counter = [](int& n) -> Routine {
        for (;;) {
            ++n;
            co_yield nullptr;
        }
    };
    ha->StartCoroutine(counter(ticksA));
    hb->StartCoroutine(counter(ticksB));
    player.Step(0.01f);
    // One step ran inside StartCoroutine and one in the frame.
    EXPECT_EQ(ticksA, 2);
    engine::Object::Destroy(ha);
    b->SetActive(false);
    player.StepFrames(3);
    EXPECT_EQ(ticksA, 3);  // the frame of the Destroy still stepped it
    // Deactivation ends the routine without another step, unlike Destroy, which leaves the
    // component in place until the end of the frame.
    EXPECT_EQ(ticksB, 2);
    EXPECT_EQ(player.ActiveRoutineCount(), 0u);
}

// A routine that counts its steps in `steps` until it is stopped.
Routine Counting(int& steps) {
    // The first lap runs inside StartCoroutine, so after n frames the count is n + 1.
    for (;;) {
        ++steps;
        co_yield nullptr;
    }
}

TEST_F(PlayerTest, RoutinesByNameRunSideBySideAndStopTogether) {
    Player player;
    auto* host = GameObject::Create("puzzle")->AddComponent<Behaviour>();
    auto* other = GameObject::Create("other")->AddComponent<Behaviour>();
    int first = 0, second = 0, wheel = 0, elsewhere = 0;
    bool sawFirst = false;
    host->StartCoroutine("CoPump", Counting(first));
    host->StartCoroutine("CoPump", [](Behaviour* h, int& steps, bool& saw) -> Routine {
        saw = h->IsCoroutineRunning("CoPump");
        for (;;) {
            ++steps;
            co_yield nullptr;
        }
    }(host, second, sawFirst));
    host->StartCoroutine("CoRotaryWheelPump", Counting(wheel));
    other->StartCoroutine("CoPump", Counting(elsewhere));
    EXPECT_TRUE(sawFirst) << "a named start stops nothing";
    player.StepFrames(2);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(second, 3);

    host->StopCoroutine("CoPump");
    EXPECT_FALSE(host->IsCoroutineRunning("CoPump"));
    EXPECT_TRUE(host->IsCoroutineRunning("CoRotaryWheelPump"));
    EXPECT_TRUE(other->IsCoroutineRunning("CoPump")) << "another behaviour's routine of that name";
    player.StepFrames(2);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(second, 3);
    EXPECT_EQ(wheel, 5);
    // One step at the start and 2 + 2 frames make 5; stopping the name on host took nothing from
    // it.
    EXPECT_EQ(elsewhere, 5);
    EXPECT_FALSE(host->IsCoroutineRunning("")) << "an empty name names nothing";

    // A restart by name is a stop by name, then a start: the new one's first step runs in the call.
    int restarted = 0;
    host->StopCoroutine("CoRotaryWheelPump");
    host->StartCoroutine("CoRotaryWheelPump", Counting(restarted));
    EXPECT_EQ(restarted, 1);
    player.Step(0.01f);
    EXPECT_EQ(wheel, 5);
    EXPECT_EQ(restarted, 2);

    // Both the stop of everything and a deactivation end named routines too.
    host->StopAllCoroutines();
    EXPECT_FALSE(host->IsCoroutineRunning("CoRotaryWheelPump"));
    other->gameObject()->SetActive(false);
    EXPECT_FALSE(other->IsCoroutineRunning("CoPump"));
    player.StepFrames(2);
    EXPECT_EQ(restarted, 2);
    // The 5 steps from before plus the single frame of the restart check. The last two frames add
    // none.
    EXPECT_EQ(elsewhere, 6) << "stepped up to the deactivation";
    EXPECT_EQ(player.ActiveRoutineCount(), 0u);
}

TEST_F(PlayerTest, RoutinesResumeInTheOrderTheyStartedWhicheverSlotTheyReused) {
    Player player;
    auto* host = GameObject::Create("host")->AddComponent<Behaviour>();
    // Takes the name by value so that the coroutine frame owns it. A reference would dangle after
    // the first yield, when the temporary string made for the call is gone.
    const auto tracing = [](std::string name) -> Routine {
        for (;;) {
            co_yield nullptr;
            Trace(name);
        }
    };
    host->StartCoroutine(tracing("a"));
    const engine::Coroutine b = host->StartCoroutine(tracing("b"));
    host->StartCoroutine(tracing("c"));
    player.Step(0.01f);
    EXPECT_EQ(trace, (std::vector<std::string>{"a", "b", "c"}));
    // "d" takes the slot "b" left, before the one of "c", and still comes after "c".
    host->StopCoroutine(b);
    player.Step(0.01f);
    host->StartCoroutine(tracing("d"));
    trace.clear();
    player.Step(0.01f);
    EXPECT_EQ(trace, (std::vector<std::string>{"a", "c", "d"}));
}

TEST_F(PlayerTest, ARoutineThatStopsItsOwnNameEndsWhenItsStepReturns) {
    Player player;
    auto* host = GameObject::Create("host")->AddComponent<Behaviour>();
    std::vector<std::string> steps;
    // Stops itself inside a nested routine too, so the routine that waits for it goes as well.
    host->StartCoroutine("CoClearAnimation", [](Behaviour* h, std::vector<std::string>& out) -> Routine {
        out.push_back("start");
        co_yield nullptr;
        co_yield [](Behaviour* h2, std::vector<std::string>& out2) -> Routine {
            out2.push_back("nested");
            // Stopping doesn't cut off the step that is running: "after stop" is still written,
            // and the routine is dropped at the next yield.
            h2->StopCoroutine("CoClearAnimation");
            out2.push_back("after stop");
            co_yield nullptr;
            out2.push_back("never");
        }(h, out);
        out.push_back("never");
    }(host, steps));
    // The nested routine first runs in the second frame, which leaves two more in which a routine
    // that survived the stop would write "never".
    player.StepFrames(4);
    EXPECT_EQ(steps, (std::vector<std::string>{"start", "nested", "after stop"}));
    EXPECT_EQ(player.ActiveRoutineCount(), 0u);
}

// Routine frames come from the thread's free lists: a warm start allocates nothing, even
// with a name longer than any short-string buffer, and a nested routine neither.
TEST_F(PlayerTest, StartingAndFinishingARoutineAllocatesNothingOnceWarm) {
    Player player;
    auto* host = GameObject::Create("puzzle")->AddComponent<Behaviour>();
    static constexpr std::string_view kName = "CoAnimationMatch";
    int steps = 0;
    auto match = [](int& n) -> Routine {
        ++n;
        co_yield nullptr;
        co_yield [](int& m) -> Routine {
            ++m;
            co_yield nullptr;
        }(n);
    };
    // Four frames see one run through to its end: the parent resumes and yields the nested
    // routine, that one starts, it resumes and finishes, and the parent finishes. Each run adds 2
    // to steps.
    auto run = [&] {
        host->StartCoroutine(kName, match(steps));
        player.StepFrames(4);
    };
    run();
    run();
    // Made after two warm-up runs, so it sees only the third.
    testsupport::AllocationCounter counter;
    run();
    EXPECT_EQ(counter.count(), 0u);
    EXPECT_EQ(steps, 6);
    EXPECT_EQ(player.ActiveRoutineCount(), 0u);

    // A frame beyond the largest class comes from the heap, and runs as any other.
    host->StartCoroutine([](int& n) -> Routine {
        // Used again after the co_yield, so the array has to live in the coroutine frame and
        // pushes its size past 8 KB.
        std::array<char, 8192> scratch{};
        scratch[0] = 1;
        co_yield nullptr;
        n += scratch[0];
    }(steps));
    player.StepFrames(2);
    EXPECT_EQ(steps, 7);
}

// Delayed calls run on scaled time, survive an inactive object and go with their behaviour.
TEST_F(PlayerTest, DelayedCallsRunOnceWhenDueAndEndWithTheirBehaviour) {
    Player player;
    GameObject* go = GameObject::Create("host");
    auto* host = go->AddComponent<Behaviour>();
    auto* doomed = go->AddComponent<Behaviour>();
    std::vector<int> frames;
    int doomedCalls = 0;
    host->Invoke([&] { frames.push_back(engine::Time::frameCount()); }, 0.1f);
    host->Invoke([&] {
        frames.push_back(-engine::Time::frameCount());
        host->Invoke([&] { frames.push_back(100 + engine::Time::frameCount()); }, 0);  // waits for the next frame
    }, 0);
    doomed->Invoke([&] { ++doomedCalls; }, 0.05f);
    EXPECT_TRUE(host->IsInvoking());
    go->SetActive(false);
    // Takes effect at the end of the first frame, 0.025 s in, so the call due at 0.05 s never gets
    // its turn.
    engine::Object::Destroy(doomed);
    for (int i = 0; i < 6; ++i) player.Step(0.025f);
    // The sign and the added 100 tell the calls apart: -1 is the outer call with no delay in frame
    // 1, 102 the one it scheduled, in frame 2, and 4 the call due after 4 * 0.025 s.
    EXPECT_EQ(frames, (std::vector<int>{-1, 102, 4}));
    EXPECT_EQ(doomedCalls, 0);
    EXPECT_FALSE(host->IsInvoking());

    host->Invoke([&] { frames.push_back(0); }, 0.01f);
    host->CancelInvoke();
    player.Step(0.025f);
    // Still the three entries from before, so the cancelled call, already due in this frame,
    // didn't run.
    EXPECT_EQ(frames.size(), 3u);
}

TEST_F(PlayerTest, AThrowingDelayedCallIsLoggedAndTheOthersStillRun) {
    testsupport::LogCapture log;
    Player player;
    auto* host = GameObject::Create("host")->AddComponent<Behaviour>();
    int calls = 0;
    // Scheduled first, so an exception that got out of the loop over the due calls would cost the
    // second one its turn.
    host->Invoke([] { throw std::runtime_error("boom"); }, 0);
    host->Invoke([&] { ++calls; }, 0);
    player.Step(0.01f);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(log.Has("Delayed call exception: boom"));
    EXPECT_FALSE(host->IsInvoking());
    host->Invoke([&] { ++calls; }, 0);
    host->CancelInvoke();  // cancelled calls leave the list once no call runs
    player.Step(0.01f);
    EXPECT_EQ(calls, 1);
}

TEST_F(PlayerTest, YieldedRoutineCostsAFrameAtEachSeam) {
    Player player;
    auto* host = GameObject::Create("host")->AddComponent<Behaviour>();
    std::vector<int> frames;
    auto child = [](std::vector<int>& f) -> Routine {
        f.push_back(engine::Time::frameCount());
        co_return;
    };
    // Captures child by reference, and a coroutine reaches its captures through the closure
    // object. Both lambdas therefore have to be named locals that outlive the frames stepped
    // below.
    auto parent = [&](std::vector<int>& f) -> Routine {
        f.push_back(engine::Time::frameCount());
        co_yield child(f);
        f.push_back(engine::Time::frameCount());
    };
    host->StartCoroutine(parent(frames));
    player.StepFrames(4);
    // The parent starts inside StartCoroutine at frame 0. The child starts a frame later, and
    // although it ends without waiting, the parent goes on only in the frame after that.
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 2}));
}

TEST_F(PlayerTest, UnguardedExceptionEndsOnlyThatRoutine) {
    Player player;
    auto* host = GameObject::Create("host")->AddComponent<Behaviour>();
    std::vector<std::string> logs;
    const int hook = engine::Debug::AddLogHook([&](std::string_view t, std::string_view, engine::LogType) { logs.emplace_back(t); });
    int ticks = 0;
    host->StartCoroutine([]() -> Routine {
        co_yield nullptr;
        throw std::runtime_error("boom");
    }());
    host->StartCoroutine([](int& n) -> Routine {
        for (;;) {
            ++n;
            co_yield nullptr;
        }
    }(ticks));
    player.StepFrames(3);
    // Removed before the assertions, because the hook writes to a local vector and a failing
    // ASSERT_EQ leaves the test at once.
    engine::Debug::RemoveLogHook(hook);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find("boom"), std::string::npos);
    // One step at the start and one in each of three frames, including the frame in which the
    // other routine threw.
    EXPECT_EQ(ticks, 4);
}

TEST_F(PlayerTest, QuitCallsQuitThenDestroysTheScene) {
    Player player;
    GameObject::Create("root")->AddComponent<Recorder>();
    player.Step(0.01f);
    trace.clear();
    player.Quit();
    // A second Quit must do nothing: the trace below holds each callback once.
    player.Quit();
    EXPECT_EQ(trace, (std::vector<std::string>{"Quit", "OnDisable", "OnDestroy"}));
    // Quit leaves no engine object alive, even though the Player itself still exists here.
    EXPECT_EQ(engine::Object::LiveCount(), 0u);
}

TEST_F(PlayerTest, KeysCountForTheNextFrameOnly) {
    Player player;
    engine::Input::InjectKeyDown(engine::KeyCode::Escape);
    // An injected key isn't visible until the next frame begins, and it is gone again one frame
    // later.
    EXPECT_FALSE(engine::Input::GetKeyDown(engine::KeyCode::Escape));
    player.Step(0.01f);
    EXPECT_TRUE(engine::Input::GetKeyDown(engine::KeyCode::Escape));
    player.Step(0.01f);
    EXPECT_FALSE(engine::Input::GetKeyDown(engine::KeyCode::Escape));
}

TEST_F(PlayerTest, FrameHooksRunAtTheirPointsInOrder) {
    using engine::FramePoint;
    Player player;
    auto* r = GameObject::Create("root")->AddComponent<Recorder>();
    r->StartCoroutine(Phases());  // waits for the end of the first frame
    r->StartCoroutine([]() -> Routine {
        for (;;) {
            co_yield nullptr;
            Trace("next frame");
        }
    }());
    // Added out of frame order; two at one point keep the order they were added in.
    player.AddFrameHook(FramePoint::Render, [] { Trace("render"); });
    player.AddFrameHook(FramePoint::AfterLateUpdate, [] { Trace("refill"); });
    player.AddFrameService([] { Trace("service"); });
    player.AddFrameHook(FramePoint::Animation, [] { Trace("animators"); });
    player.AddFrameHook(FramePoint::AfterUpdate, [] { Trace("tweens"); });
    player.AddFrameHook(FramePoint::AfterUpdate, [] { Trace("tweens 2"); });
    player.AddFrameHook(FramePoint::BeforeUpdate, [] { Trace("notify"); });
    // Drops Awake, OnEnable and the first "routine", which were traced during setup.
    trace.clear();

    player.Step(0.01f);
    // Besides the order of the hooks, this pins down where routines resume: those waiting for the
    // next frame between the Animation hooks and the services, those waiting for the end of the
    // frame after Render. A step of 0.01 s is too short for a fixed step, so there is no
    // FixedUpdate.
    EXPECT_EQ(trace,
              (std::vector<std::string>{"Start", "notify", "Update", "tweens", "tweens 2", "animators", "next frame",
                                        "service", "LateUpdate", "refill", "render", "endOfFrame"}));
}

TEST_F(PlayerTest, RemovedHooksStopAtOnceAndAddedOnesWaitForTheirPoint) {
    using engine::FramePoint;
    Player player;
    testsupport::LogCapture log;
    int late = 0, self = 0, added = 0, render = 0;
    int lateId = player.AddFrameHook(FramePoint::Render, [&] { ++late; });
    // Declared before the hook and captured by reference, because the id is known only once
    // AddFrameHook has returned.
    int selfId = 0;
    selfId = player.AddFrameHook(FramePoint::BeforeUpdate, [&] {
        ++self;
        player.RemoveFrameHook(selfId);  // removes the hook that is running
        player.RemoveFrameHook(lateId);  // later in this frame
        player.AddFrameHook(FramePoint::BeforeUpdate, [&] { ++added; });
        player.AddFrameHook(FramePoint::Render, [&] { ++render; });
        // Thrown after the removals and additions, which stand all the same. The next hook at this
        // point still runs and the exception ends up in the log.
        throw std::runtime_error("boom");
    });
    player.AddFrameHook(FramePoint::BeforeUpdate, [&] { Trace("after the throw"); });
    // An empty callback is refused with id 0.
    EXPECT_EQ(player.AddFrameHook(FramePoint::Render, nullptr), 0);

    player.Step(0.01f);
    EXPECT_EQ(self, 1);
    EXPECT_EQ(late, 0);
    EXPECT_EQ(added, 0) << "added while its point ran: from the next frame";
    EXPECT_EQ(render, 1) << "added before its point came";
    EXPECT_EQ(trace, (std::vector<std::string>{"after the throw"}));
    EXPECT_TRUE(log.Has("Frame hook exception: boom"));
    player.StepFrames(2, 0.01f);
    EXPECT_EQ(self, 1);
    // The hook that adds this one ran only once, so there is a single copy, counted in the second
    // and third frames. The render hook also ran in the first, which makes 3.
    EXPECT_EQ(added, 2);
    EXPECT_EQ(render, 3);
}

class Idle : public Behaviour {
public:
    void Update() override { ++updates; }
    int updates = 0;
};

TEST_F(PlayerTest, WarmFrameAllocatesNothing) {
    Player player;
    static engine::WaitForEndOfFrame endOfFrame;
    // One object shared by all 50 routines. They reach this wait in the first frame and never get
    // past it, so the counted frames measure routines that are waiting, not routines that resume.
    static engine::WaitForSeconds longWait(1000.0f);
    for (int i = 0; i < 50; ++i) {
        auto* b = GameObject::Create("idle")->AddComponent<Idle>();
        b->StartCoroutine([]() -> Routine {
            for (;;) {
                co_yield nullptr;
                co_yield &endOfFrame;
                co_yield &longWait;
            }
        }());
    }
    int hooks = 0;
    // Relies on the points being numbered from 0 without gaps and on Render being the last.
    for (size_t point = 0; point <= static_cast<size_t>(engine::FramePoint::Render); ++point) {
        player.AddFrameHook(static_cast<engine::FramePoint>(point), [&hooks] { ++hooks; });
    }
    const int removed = player.AddFrameHook(engine::FramePoint::Render, [&hooks] { ++hooks; });
    player.StepFrames(5);
    // Removed before the counter exists, with one uncounted frame in between, so whatever the
    // removal costs isn't charged to the warm frames.
    player.RemoveFrameHook(removed);
    player.StepFrames(1);
    testsupport::AllocationCounter counter;
    player.StepFrames(10);
    EXPECT_EQ(counter.count(), 0u);
    // Six points with one hook each, plus the extra one at Render, give 7 calls in each of 5
    // frames, then 6 in each of 1 + 10: 35 + 66 = 101.
    EXPECT_EQ(hooks, 5 * 7 + 11 * 6) << "the removed hook ran only in the first five frames";
}

}  // namespace
