// The handle that game code holds on a task: start, stop, pause and resume it, read
// its flags, and hear once how it ended. The handle stays where it was made (its
// callback on the task points at it) and unhooks itself when it goes.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/TaskManager.h"
#include "engine/Routine.h"

namespace quillon::Fenwold::Libs::Tasks {

class TaskCoroutine {
public:
    using FinishedHandler = std::function<void(bool manual, TaskCoroutine& task)>;

    TaskCoroutine(engine::Routine c, bool autoStart, float delay);
    TaskCoroutine(engine::Routine c, bool autoStart, std::string name, float delay);
    // Always started; the form the game uses.
    TaskCoroutine(engine::Routine c, float delay);
    ~TaskCoroutine();
    TaskCoroutine(const TaskCoroutine&) = delete;
    TaskCoroutine& operator=(const TaskCoroutine&) = delete;

    std::shared_ptr<TaskManager::TaskState> mTask;
    std::string mTaskName;  // kept for whoever debugs a task
    bool mIsFinishCalled = false;

    void Start() { mTask->Start(); }
    void Stop() { mTask->Stop(); }
    void Pause() { mTask->Pause(); }
    void Unpause() { mTask->Unpause(); }
    bool GetIsRunning() const { return mTask->mIsRunning(); }
    bool GetIsPaused() const { return mTask->Paused(); }

    // The handle's finished event, raised at most once.
    int AddOnFinishedEvents(FinishedHandler handler);
    void RemoveOnFinishedEvents(int id);

    // Raises the finished event as a manual end, unless it has been raised already.
    void OnComplete();

private:
    void TaskFinished(bool manual);

    int mTaskHandler = 0;
    // Cleared when the handle goes, so an event being raised stops at a handler that
    // destroyed the handle instead of passing it on to the next.
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
    std::vector<std::pair<int, FinishedHandler>> mEventOnFinished;
    int mNextHandlerId = 1;
};

}  // namespace quillon::Fenwold::Libs::Tasks
