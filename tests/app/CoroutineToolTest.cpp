/*
 * Drives coroutines on a player that is stepped by hand and checks in which frame each part runs,
 * where an exception ends and what is allocated. The fixture's Start gives a routine to the
 * boosted runner on the host component, and the routines write to a shared trace that the tests
 * compare after stepping the player. The runner follows nested routines itself and passes other
 * yielded values on to the engine; some tests call MoveNext directly to see those values. The
 * posted-unload flag is static, so the fixture clears it before and after each test.
 */
#include "app/CoroutineTool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/CoroutineToolX.h"
#include "content/AssetBundleManager.h"
#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Time.h"
#include "support/AllocationCounter.h"
#include "support/LogCapture.h"

namespace {

using engine::Routine;
using quillon::CoroutineTool;
using quillon::CoroutineToolX;
using testsupport::LogCapture;

// Each routine step leaves "<label>@<frame>" in the trace.
class CoroutineToolTest : public ::testing::Test {
public:
    void SetUp() override {
        host = engine::GameObject::Create("host")->AddComponent<engine::Behaviour>();
        quillon::AssetBundleManager::mPostUnloadUnusedAssets = false;
    }
    void TearDown() override { quillon::AssetBundleManager::mPostUnloadUnusedAssets = false; }

    void Mark(const char* label) { trace.push_back(std::string(label) + "@" + std::to_string(engine::Time::frameCount())); }
    // The routine is moved into the runner and runs up to its first real wait before this returns,
    // so marks can be in the trace before any step.
    void Start(const char* name, Routine fn) { CoroutineToolX::X_StartBoostCoroutine(host, name, std::move(fn)); }

    // The co_return is what makes this a coroutine. It ends in its first step without yielding,
    // the case in which a runner could easily lose a frame.
    Routine Leaf(const char* label) {
        Mark(label);
        co_return;
    }
    Routine OneFrame(const char* before, const char* after) {
        Mark(before);
        co_yield nullptr;
        Mark(after);
    }
    // With framesFirst 0 the exception leaves the very first step, inside the call that starts the
    // chain; with 1 it comes a frame later, out of a resumed routine.
    Routine Throwing(const char* label, int framesFirst) {
        Mark(label);
        for (int i = 0; i < framesFirst; ++i) co_yield nullptr;
        throw std::runtime_error(std::string("boom in ") + label);
    }

    // The expected traces count frames from 0 at the start of a test, and nothing moves on until
    // the player is stepped.
    engine::Player player;
    engine::Behaviour* host = nullptr;
    std::vector<std::string> trace;
    using Trace = std::vector<std::string>;
};

TEST_F(CoroutineToolTest, GetWaitForSecondsSharesWaitsByDuration) {
    // Anything not known to be at least 0.05 gets the shared shortest wait. NaN is in the list
    // because each ordered comparison with it is false, and because it never equals itself, it
    // would be useless as a key of the memo.
    for (float secs : {0.0f, -1.0f, 0.01f, 0.049f, std::nanf("")}) {
        EXPECT_EQ(CoroutineTool::GetWaitForSeconds(secs), CoroutineTool::waitForSeconds_0_05) << secs;
    }
    // 0.05 itself already goes to the memo, which makes its own object even where a fixed field
    // has the same length. Asking twice must give the same pointer, since callers share it.
    for (float secs : {0.05f, 0.5f, 1.7f}) {
        engine::WaitForSeconds* first = CoroutineTool::GetWaitForSeconds(secs);
        EXPECT_NE(first, CoroutineTool::waitForSeconds_0_05);
        EXPECT_NE(first, CoroutineTool::waitForSeconds_0_5);  // the memo never hands out a fixed field
        EXPECT_EQ(first->seconds(), secs);
        EXPECT_EQ(CoroutineTool::GetWaitForSeconds(secs), first);
        EXPECT_EQ(CoroutineTool::waitForSecondsMap().at(secs), first);
    }
    EXPECT_EQ(CoroutineTool::waitForSeconds_0_42->seconds(), 0.42f);
    EXPECT_EQ(CoroutineTool::waitForSeconds_60->seconds(), 60.0f);
    EXPECT_EQ(CoroutineTool::waitForEndOfFrame->kind(), engine::YieldInstruction::Kind::EndOfFrame);
    EXPECT_EQ(CoroutineTool::waitForFixedUpdate->kind(), engine::YieldInstruction::Kind::FixedUpdate);
}

TEST_F(CoroutineToolTest, NestedRoutinesCostNoFrameAtEitherSeam) {
    // The fixture is passed as a parameter and not captured. Parameters are copied into the
    // coroutine's frame, while captures stay in the lambda object, a temporary that is gone by the
    // time the routine is resumed.
    Start("Seams", [](CoroutineToolTest* t) -> Routine {
        t->Mark("parent1");
        co_yield t->OneFrame("child1", "child2");  // starts at once; the parent resumes as it ends
        t->Mark("parent2");
        co_yield t->Leaf("leaf");  // ends without yielding: no frame at all
        t->Mark("parent3");
        co_yield nullptr;
        t->Mark("parent4");
    }(this));
    EXPECT_EQ(trace, (Trace{"parent1@0", "child1@0"}));
    player.Step(0.02f);
    // One frame carries the chain through both seams: the child ends, the parent goes on, the leaf
    // runs whole, and only the parent's own empty yield stops it.
    EXPECT_EQ(trace, (Trace{"parent1@0", "child1@0", "child2@1", "parent2@1", "leaf@1", "parent3@1"}));
    EXPECT_EQ(player.ActiveRoutineCount(), 1u);  // one engine routine for the whole chain
    player.Step(0.02f);
    EXPECT_EQ(trace.back(), "parent4@2");
    EXPECT_EQ(player.ActiveRoutineCount(), 0u);
}

TEST_F(CoroutineToolTest, RunnerHandsTheEngineOnlyNonRoutineValues) {
    // Stepped by hand, the runner's own yields are what the engine would see.
    Routine runner = CoroutineTool::BoostCoroutine("Manual", [](CoroutineToolTest* t) -> Routine {
        co_yield t->Leaf("a");
        co_yield CoroutineTool::waitForSeconds_0_1;
        co_yield [](CoroutineToolTest* t2) -> Routine {
            co_yield t2->Leaf("b");
            co_yield CoroutineTool::waitForEndOfFrame;
        }(t);
    }(this));
    // This one step runs the leaf to its end and goes on to the first value that is not a routine.
    ASSERT_TRUE(runner.MoveNext());
    EXPECT_EQ(runner.Current().instruction(), CoroutineTool::waitForSeconds_0_1);
    // The nested routine and the leaf inside it are entered without showing; only the wait yielded
    // at the bottom comes out.
    ASSERT_TRUE(runner.MoveNext());
    EXPECT_EQ(runner.Current().instruction(), CoroutineTool::waitForEndOfFrame);
    // The inner and the outer routine both end within this step, with no empty step between them.
    EXPECT_FALSE(runner.MoveNext());

    Routine empty = CoroutineTool::BoostCoroutine("Empty", Leaf("only"));
    EXPECT_FALSE(empty.MoveNext());  // ends in its first step
    EXPECT_EQ(trace.back(), "only@0");
}

TEST_F(CoroutineToolTest, AnExceptionEndsTheWholeChainWithOneLine) {
    struct Case {
        const char* name;
        bool standard;
    };
    // The first case throws a standard exception with a text. The second throws an int, which has
    // no text to report, so the line says unknown instead.
    for (const Case c : {Case{"Outer", true}, Case{"Odd", false}}) {
        LogCapture capture;
        trace.clear();
        const bool standard = c.standard;
        // The player is shared by both cases and the first one uses up four frames, so the
        // expected marks are built from the current frame.
        const int startFrame = engine::Time::frameCount();
        Start(c.name, [](CoroutineToolTest* t, bool standardThrow) -> Routine {
            t->Mark("outer1");
            co_yield [](CoroutineToolTest* t2, bool s) -> Routine {
                t2->Mark("middle1");
                if (s) {
                    co_yield t2->Throwing("inner", 1);
                } else {
                    co_yield [](CoroutineToolTest* t3) -> Routine {
                        t3->Mark("inner");
                        co_yield nullptr;
                        throw 42;
                    }(t2);
                }
                t2->Mark("middle2");
            }(t, standardThrow);
            t->Mark("outer2");
        }(this, standard));
        // The exception comes in the first of these frames. The others would show middle2 or
        // outer2 if a parent were resumed after all.
        for (int i = 0; i < 4; ++i) player.Step(0.02f);
        const std::string at = "@" + std::to_string(startFrame);
        EXPECT_EQ(trace, (Trace{"outer1" + at, "middle1" + at, "inner" + at}));
        ASSERT_EQ(capture.lines().size(), 1u) << capture.Dump();
        const auto& line = capture.lines()[0];
        EXPECT_EQ(line.type, engine::LogType::Error);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // check.
        EXPECT_EQ(line.text.rfind(std::string("BoostCoroutine ") + c.name + " Error : ", 0), 0u) << line.text;
        EXPECT_NE(line.text.find(standard ? "boom in inner" : "unknown"), std::string::npos) << line.text;
        EXPECT_EQ(player.ActiveRoutineCount(), 0u);
    }
}

TEST_F(CoroutineToolTest, AThrowingGuardedStageEndsOnlyThatStage) {
    LogCapture capture;
    Start("SceneLoadWrap", [](CoroutineToolTest* t) -> Routine {
        t->Mark("stage0");
        // The guard turns the exception into one log line and a normal end, so the parent goes on
        // in the same frame: stage1 fails in frame 1, and stage2 and stage3a are marked there.
        co_yield CoroutineTool::SafeCoroutine("SceneLoadInfo", t->Throwing("stage1", 1));
        t->Mark("stage2");
        co_yield CoroutineTool::SafeCoroutine("Fine", t->OneFrame("stage3a", "stage3b"));
        t->Mark("stage4");
    }(this));
    player.Step(0.02f);
    player.Step(0.02f);
    EXPECT_EQ(trace, (Trace{"stage0@0", "stage1@0", "stage2@1", "stage3a@1", "stage3b@2", "stage4@2"}));
    ASSERT_EQ(capture.lines().size(), 1u) << capture.Dump();
    EXPECT_EQ(capture.lines()[0].type, engine::LogType::Error);
    EXPECT_EQ(capture.lines()[0].text.rfind("SafeCoroutine SceneLoadInfo Error : ", 0), 0u) << capture.lines()[0].text;
    EXPECT_NE(capture.lines()[0].text.find("boom in stage1"), std::string::npos);
}

TEST_F(CoroutineToolTest, AGuardDoesNotCoverTheRoutinesItsStageYields) {
    LogCapture capture;
    Start("Chain", [](CoroutineToolTest* t) -> Routine {
        co_yield CoroutineTool::SafeCoroutine("Stage", [](CoroutineToolTest* t2) -> Routine {
            // The guard covers only the steps of its own stage. A routine yielded by that stage is
            // passed out to the runner, which steps it outside the guard, so this exception ends
            // the whole chain. To survive it, the yielded routine needs a guard of its own.
            co_yield t2->Throwing("sibling", 0);
            t2->Mark("stage-after");
        }(t));
        t->Mark("parent-after");
    }(this));
    player.Step(0.02f);
    EXPECT_EQ(trace, (Trace{"sibling@0"}));
    EXPECT_EQ(capture.Count("BoostCoroutine Chain Error : "), 1) << capture.Dump();
    EXPECT_EQ(capture.Count("SafeCoroutine"), 0);
}

TEST_F(CoroutineToolTest, SafeCoroutineForwardsYieldsUnchanged) {
    Routine guard = CoroutineTool::SafeCoroutine("Forward", []() -> Routine {
        co_yield CoroutineTool::waitForSeconds_0_2;
        co_yield CoroutineTool::waitForFixedUpdate;
    }());
    ASSERT_TRUE(guard.MoveNext());
    EXPECT_EQ(guard.Current().instruction(), CoroutineTool::waitForSeconds_0_2);
    ASSERT_TRUE(guard.MoveNext());
    EXPECT_EQ(guard.Current().instruction(), CoroutineTool::waitForFixedUpdate);
    EXPECT_FALSE(guard.MoveNext());
}

TEST_F(CoroutineToolTest, WaitForUnloadEndsAtOnceWhenNothingIsPosted) {
    LogCapture capture;
    Routine wait = CoroutineTool::WaitForUnloadUnusedAssets();
    EXPECT_FALSE(wait.MoveNext());
    EXPECT_TRUE(capture.lines().empty()) << capture.Dump();
}

TEST_F(CoroutineToolTest, WaitForUnloadLogsAboutEveryFiveSeconds) {
    LogCapture capture;
    quillon::AssetBundleManager::mPostUnloadUnusedAssets = true;
    int endedFrame = 0;
    // The result goes out through a reference parameter, so endedFrame has to outlive the routine;
    // it does, as the player is stepped only within this test.
    Start("Unload", [](int& ended) -> Routine {
        co_yield CoroutineTool::WaitForUnloadUnusedAssets();
        ended = engine::Time::frameCount();
    }(endedFrame));
    EXPECT_EQ(capture.Count("[CoroutineTool]Waiting for UnloadUnusedAssets"), 1);

    std::vector<uint32_t> longLineTicks;
    for (int frame = 1; frame <= 130 && endedFrame == 0; ++frame) {
        // Cleared before the step of frame 121, so the wait sees it in that frame, well ahead of a
        // third line.
        if (frame == 121) quillon::AssetBundleManager::mPostUnloadUnusedAssets = false;  // the unload took 12 s
        const int before = capture.Count("long time");
        player.Step(0.1f);
        if (capture.Count("long time") > before) longLineTicks.push_back(engine::Time::TickCount());
    }
    EXPECT_EQ(endedFrame, 121);  // at the end of the frame that found the flag cleared
    // The wait looks once a frame, every 100 ms. At exactly 5000 ms the limit is not yet passed,
    // so the line comes at 5100, the count starts again from there, and the next one comes at
    // 10200.
    EXPECT_EQ(longLineTicks, (std::vector<uint32_t>{5100, 10200}));
    EXPECT_EQ(capture.Count("Waiting for UnloadUnusedAssets long time : activeRequests.Count=0"), 2) << capture.Dump();
    EXPECT_EQ(capture.Count("[CoroutineTool]Waiting for UnloadUnusedAssets"), 1);
    for (const auto& line : capture.lines()) EXPECT_EQ(line.type, engine::LogType::Log);
}

TEST_F(CoroutineToolTest, UpdateCoroutineStepsAndClears) {
    CoroutineTool tool;
    Routine fn = OneFrame("first", "second");
    // Each call takes one step and the last one empties the reference, which is how the caller
    // learns that the routine has ended. The player is never stepped, so both marks carry frame 0.
    tool.UpdateCoroutine(fn);
    EXPECT_TRUE(fn.valid());
    tool.UpdateCoroutine(fn);
    EXPECT_FALSE(fn.valid());
    tool.UpdateCoroutine(fn);  // an empty reference is left alone
    EXPECT_EQ(trace, (Trace{"first@0", "second@0"}));
}

TEST_F(CoroutineToolTest, AWarmChainAllocatesNothingPerFrame) {
    Start("Warm", []() -> Routine {
        co_yield []() -> Routine {
            for (;;) {
                co_yield nullptr;
                co_yield CoroutineTool::waitForEndOfFrame;
                // 0.04 is below the smallest duration, so this gives the fixed field and adds
                // nothing to the memo.
                co_yield CoroutineTool::GetWaitForSeconds(0.04f);
            }
        }();
    }());
    // These frames let the engine's lists grow to their working size before the counting starts.
    player.StepFrames(5, 0.02f);
    testsupport::AllocationCounter counter;
    player.StepFrames(30, 0.02f);
    EXPECT_EQ(counter.count(), 0u);
    EXPECT_EQ(player.ActiveRoutineCount(), 1u);
}

// The routine, its nested routine and the runner's frame come from the frame lists.
TEST_F(CoroutineToolTest, AWarmStartOfANestingChainAllocatesNothing) {
    int steps = 0;
    auto start = [&] {
        CoroutineToolX::X_StartBoostCoroutine(host, "BubbleWidget.CoPopAnimation", [](int& n) -> Routine {
            ++n;
            co_yield [](int& m) -> Routine {
                ++m;
                co_yield nullptr;
                ++m;
            }(n);
            co_yield nullptr;
        }(steps));
        // Three frames are enough for both routines to end, so their memory has been handed back
        // before the next start takes it again.
        player.StepFrames(3, 0.02f);
    };
    start();
    start();
    testsupport::AllocationCounter counter;
    start();
    EXPECT_EQ(counter.count(), 0u);
    // Each start adds three, one from the outer routine and two from the nested one, so three
    // starts give 9 and show that the counted run was complete.
    EXPECT_EQ(steps, 9);
    EXPECT_EQ(player.ActiveRoutineCount(), 0u);
}

// The starter's name labels the log only: a stop by that name does not find the routine.
TEST_F(CoroutineToolTest, AStopByNameLeavesABoostedRoutineRunning) {
    Start("CoPump", OneFrame("first", "second"));
    // The routine is running at this point, but the host does not know it under this name, so the
    // stop that follows finds nothing.
    EXPECT_FALSE(host->IsCoroutineRunning("CoPump"));
    host->StopCoroutine("CoPump");
    player.Step(0.02f);
    EXPECT_EQ(trace, (Trace{"first@0", "second@1"}));
}

}  // namespace
