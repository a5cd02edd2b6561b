// Host of tasks: frame-stepped routines that their starter can pause, resume and
// stop from outside and that report once how they ended. Every task runs on the
// one shared "TaskManager" object, so it outlives the component that started it;
// owners that must not outlive their task stop it themselves.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Routine.h"

namespace quillon::Fenwold::Libs::Tasks {

class TaskManager : public engine::Behaviour {
    ENGINE_TYPE(TaskManager, engine::Behaviour, "Fenwold.Libs.Tasks")
public:
    // The state of one task and its wrapper routine.
    class TaskState : public std::enable_shared_from_this<TaskState> {
    public:
        using FinishedHandler = std::function<void(bool manual)>;

        TaskState(engine::Routine c, float delay) : mCoroutine(std::move(c)), mDelayTime(delay) {}
        TaskState(const TaskState&) = delete;
        TaskState& operator=(const TaskState&) = delete;

        engine::Routine mCoroutine;
        bool mIsPaused = false;
        bool mIsStopped = false;  // the end was asked for from outside
        float mDelayTime = 0;     // seconds before the routine's first step

        bool mIsRunning() const { return mRunning; }
        bool Paused() const { return mIsPaused; }

        // Starts the wrapper on the manager; the routine's first step comes in a later frame.
        void Start();
        // Takes effect at the wrapper's next step, never in the middle of one.
        void Stop();
        void Pause() { mIsPaused = true; }
        void Unpause() { mIsPaused = false; }

        // The event raised once when the wrapper ends, with whether it was stopped.
        int AddFinished(FinishedHandler handler);
        void RemoveFinished(int id);

    private:
        static engine::Routine CoCallWrapper(std::shared_ptr<TaskState> self);

        bool mRunning = false;
        std::vector<std::pair<int, FinishedHandler>> mEventOnFinished;
        int mNextHandlerId = 1;
    };

    // The manager; reads null once its object is gone.
    static inline engine::Ref<TaskManager> mInstance;

    // Makes the manager object when there is none (never made, or destroyed).
    static void Prepare();
    // A new task over `routine`, neither started nor paused.
    static std::shared_ptr<TaskState> CreateTask(engine::Routine routine, float delay);
};

}  // namespace quillon::Fenwold::Libs::Tasks
