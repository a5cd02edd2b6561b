/*
 * Runs coroutines as tasks on a manager object and checks when they are stepped and what they
 * report at the end. A TaskCoroutine starts its routine at once, but the first step comes with the
 * next frame, so frame numbers begin at 1. Stop and Pause only set the state; the task acts on it
 * when the player steps again. The finished event carries whether the end was manual, and a handle
 * raises it at most once. The handle and the running task have separate lifetimes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "app/TaskCoroutine.h"
#include "app/TaskManager.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Time.h"
#include "support/LogCapture.h"

namespace {

using quillon::Fenwold::Libs::Tasks::TaskCoroutine;
using quillon::Fenwold::Libs::Tasks::TaskManager;

constexpr float kFrame = 0.02f;

// Counts its steps and the frames they ran in; ends after `length` steps (never when negative).
engine::Routine Steps(std::vector<int>& frames, int length) {
    for (int i = 0; length < 0 || i < length; ++i) {
        frames.push_back(engine::Time::frameCount());
        co_yield nullptr;
    }
}

engine::Routine EndsAtOnce(std::vector<int>& frames) {
    frames.push_back(engine::Time::frameCount());
    co_return;
}

engine::Routine Throws(std::vector<int>& frames) {
    frames.push_back(engine::Time::frameCount());
    co_yield nullptr;
    throw std::runtime_error("flight path lost");
}

struct Finish {
    int frame;
    bool manual;
};

class TaskManagerTest : public ::testing::Test {
protected:
    // Records every finished event of `task`, checking that it names the handle.
    void Watch(TaskCoroutine& task) {
        // The handler keeps the address of the handle, so a watched handle must stay where it is
        // while its events can still fire.
        task.AddOnFinishedEvents([this, &task](bool manual, TaskCoroutine& t) {
            EXPECT_EQ(&t, &task);
            finishes.push_back({engine::Time::frameCount(), manual});
        });
    }

    engine::Player player;
    std::vector<int> steps;
    std::vector<Finish> finishes;
};

TEST_F(TaskManagerTest, RoutineThatEndsAtOnceFinishesInTheFrameAfterStart) {
    TaskCoroutine task(EndsAtOnce(steps), 0.0f);
    Watch(task);
    EXPECT_TRUE(task.GetIsRunning());
    EXPECT_TRUE(steps.empty()) << "nothing runs in the starting frame";
    // Steps further than needed, so that a second run or a second event would be noticed.
    player.StepFrames(3, kFrame);
    EXPECT_EQ(steps, std::vector<int>{1});
    ASSERT_EQ(finishes.size(), 1u);
    EXPECT_EQ(finishes[0].frame, 1);
    EXPECT_FALSE(finishes[0].manual);
    EXPECT_FALSE(task.GetIsRunning());
}

TEST_F(TaskManagerTest, StopTakesEffectAtTheWrappersNextStep) {
    TaskCoroutine task(Steps(steps, -1), 0.0f);
    Watch(task);
    player.Step(kFrame);
    EXPECT_EQ(steps, std::vector<int>{1});
    task.Stop();
    // The handle reports the stop immediately, while the event waits for frame 2, when the task
    // next gets its turn and finds itself stopped.
    EXPECT_FALSE(task.GetIsRunning());
    EXPECT_TRUE(finishes.empty());
    player.StepFrames(3, kFrame);
    EXPECT_EQ(steps, std::vector<int>{1}) << "the routine is not stepped again";
    ASSERT_EQ(finishes.size(), 1u);
    EXPECT_EQ(finishes[0].frame, 2);
    EXPECT_TRUE(finishes[0].manual);
}

TEST_F(TaskManagerTest, PausedTaskIsNotSteppedAndResumesWhereItStopped) {
    TaskCoroutine task(Steps(steps, 3), 0.0f);
    Watch(task);
    player.Step(kFrame);
    task.Pause();
    EXPECT_TRUE(task.GetIsPaused());
    player.StepFrames(3, kFrame);
    EXPECT_EQ(steps, std::vector<int>{1});
    task.Unpause();
    player.StepFrames(4, kFrame);
    // Frames 2 to 4 pass while paused, so the second and third steps fall in 5 and 6. The routine
    // finds its loop finished in frame 7, which is the frame of the event.
    EXPECT_EQ(steps, (std::vector<int>{1, 5, 6}));
    ASSERT_EQ(finishes.size(), 1u);
    EXPECT_EQ(finishes[0].frame, 7);
    EXPECT_FALSE(finishes[0].manual);
}

TEST_F(TaskManagerTest, DelayRunsAfterTheFirstFrame) {
    // This task is not watched, so `finishes` later holds only the end of the one that is stopped.
    TaskCoroutine task(Steps(steps, 1), 0.3f);
    player.StepFrames(2, 0.25f);  // the wait starts at 0.25 s and ends at 0.55 s
    EXPECT_TRUE(steps.empty());
    player.Step(0.25f);
    EXPECT_EQ(steps, std::vector<int>{3});

    // Stopped during its delay: ends after the delay without a step.
    std::vector<int> none;
    TaskCoroutine stopped(Steps(none, -1), 0.3f);
    Watch(stopped);
    // The clock goes from 0.75 s to 1.0 s, where the 0.3 s wait begins. It ends at 1.3 s, so the
    // step to 1.25 s still shows nothing and the step to 1.5 s brings the event.
    player.Step(0.25f);
    stopped.Stop();
    player.Step(0.25f);
    EXPECT_TRUE(finishes.empty()) << "the wait is not cut short";
    player.Step(0.25f);
    EXPECT_TRUE(none.empty());
    ASSERT_EQ(finishes.size(), 1u);
    EXPECT_TRUE(finishes[0].manual);
}

TEST_F(TaskManagerTest, HandleRaisesItsEventAtMostOnce) {
    TaskCoroutine early(Steps(steps, 2), 0.0f);
    Watch(early);
    // Calling OnComplete by hand counts as a manual end and uses up the handle's one event. The
    // routine goes on to its second step and its natural end stays silent.
    early.OnComplete();
    ASSERT_EQ(finishes.size(), 1u);
    EXPECT_TRUE(finishes[0].manual);
    player.StepFrames(4, kFrame);
    EXPECT_EQ(finishes.size(), 1u) << "the later end raises nothing";
    EXPECT_EQ(steps.size(), 2u) << "OnComplete does not stop the task";

    finishes.clear();
    std::vector<int> other;
    TaskCoroutine late(EndsAtOnce(other), 0.0f);
    Watch(late);
    player.Step(kFrame);
    ASSERT_EQ(finishes.size(), 1u);
    // The same rule in the other order: once the natural end has been reported, neither call may
    // add an event.
    late.OnComplete();
    late.Stop();
    player.StepFrames(2, kFrame);
    EXPECT_EQ(finishes.size(), 1u);
}

TEST_F(TaskManagerTest, TaskStateRaisesFinishedOnceAndNotBeforeStart) {
    auto task = TaskManager::CreateTask(Steps(steps, -1), 0.0f);
    std::vector<bool> ended;
    // Both handlers are identical, so if RemoveFinished had no effect `ended` would hold two
    // entries instead of one.
    const int id = task->AddFinished([&](bool manual) { ended.push_back(manual); });
    task->AddFinished([&](bool manual) { ended.push_back(manual); });
    task->RemoveFinished(id);
    EXPECT_FALSE(task->mIsRunning());
    player.StepFrames(2, kFrame);
    EXPECT_TRUE(steps.empty()) << "CreateTask does not start it";

    task->Start();
    player.StepFrames(2, kFrame);
    task->Stop();
    player.StepFrames(3, kFrame);
    EXPECT_EQ(steps.size(), 2u);
    EXPECT_EQ(ended, std::vector<bool>{true});
}

TEST_F(TaskManagerTest, TasksOutliveTheirStarterAndStopWithTheManager) {
    engine::GameObject* starter = engine::GameObject::Create("PaperPlane");
    auto task = std::make_unique<TaskCoroutine>(Steps(steps, -1), 0.0f);
    Watch(*task);
    engine::Object::Destroy(starter);
    player.StepFrames(2, kFrame);
    // The task lives on the manager's object, not on whichever object existed when it was started,
    // so destroying the starter changes nothing.
    EXPECT_EQ(steps.size(), 2u);

    engine::GameObject* manager = engine::GameObject::Find("TaskManager");
    ASSERT_NE(manager, nullptr);
    // Destruction takes effect at the end of the next frame, which is why one more step is counted
    // before the task goes silent.
    engine::Object::Destroy(manager);
    player.StepFrames(2, kFrame);
    EXPECT_EQ(steps.size(), 3u) << "stepped in the frame of the destroy, then never again";
    EXPECT_TRUE(finishes.empty()) << "destroying the manager raises nothing";
    EXPECT_FALSE(task->GetIsRunning()) << "a task whose host is gone does not run";

    std::vector<int> next;
    // Starting a task when the manager is gone must create a new one, or no task could run again
    // after this point.
    TaskCoroutine again(Steps(next, 1), 0.0f);
    EXPECT_NE(engine::GameObject::Find("TaskManager"), nullptr);
    EXPECT_TRUE(TaskManager::mInstance);
    player.StepFrames(2, kFrame);
    EXPECT_EQ(next.size(), 1u);
}

TEST_F(TaskManagerTest, ThrowingRoutineEndsTheTaskWithoutEvents) {
    testsupport::LogCapture log;
    TaskCoroutine task(Throws(steps), 0.0f);
    Watch(task);
    // The first frame records a step and the second throws. The error is logged, and the remaining
    // frames show that the player carries on.
    player.StepFrames(4, kFrame);
    EXPECT_EQ(steps.size(), 1u);
    EXPECT_TRUE(finishes.empty());
    EXPECT_FALSE(task.GetIsRunning());
    EXPECT_TRUE(log.Has("flight path lost")) << log.Dump();
}

TEST_F(TaskManagerTest, DroppedHandleIsNotCalledWhenItsTaskEnds) {
    bool called = false;
    auto task = std::make_unique<TaskCoroutine>(Steps(steps, 2), 0.0f);
    task->AddOnFinishedEvents([&](bool, TaskCoroutine&) { called = true; });
    // Only the handle goes away. The task must not call back into it when the routine ends in
    // frame 3.
    task.reset();
    player.StepFrames(4, kFrame);
    EXPECT_EQ(steps.size(), 2u) << "the task runs on without its handle";
    EXPECT_FALSE(called);
}

TEST_F(TaskManagerTest, HandlerThatDestroysItsHandleEndsTheEvent) {
    auto task = std::make_unique<TaskCoroutine>(EndsAtOnce(steps), 0.0f);
    int later = 0;
    task->AddOnFinishedEvents([&](bool, TaskCoroutine&) { task.reset(); });
    // Adds 1 or 2 depending on the state, never 0, so any call at all is visible in the result.
    task->AddOnFinishedEvents([&](bool, TaskCoroutine& t) { later += t.GetIsRunning() ? 2 : 1; });
    player.StepFrames(3, kFrame);
    EXPECT_EQ(task, nullptr);
    EXPECT_EQ(later, 0) << "a destroyed handle is not passed on, as for a handle dropped earlier";
}

}  // namespace
