#include "app/TaskCoroutine.h"

namespace quillon::Fenwold::Libs::Tasks {

TaskCoroutine::TaskCoroutine(engine::Routine c, bool autoStart, float delay)
    : mTask(TaskManager::CreateTask(std::move(c), delay)) {
    mTaskHandler = mTask->AddFinished([this](bool manual) { TaskFinished(manual); });
    if (autoStart) mTask->Start();
}

TaskCoroutine::TaskCoroutine(engine::Routine c, bool autoStart, std::string name, float delay)
    : TaskCoroutine(std::move(c), autoStart, delay) {
    mTaskName = std::move(name);
}

TaskCoroutine::TaskCoroutine(engine::Routine c, float delay) : TaskCoroutine(std::move(c), true, delay) {}

TaskCoroutine::~TaskCoroutine() {
    *mAlive = false;
    // The task may run on after its handle; it must not call back into it.
    mTask->RemoveFinished(mTaskHandler);
}

int TaskCoroutine::AddOnFinishedEvents(FinishedHandler handler) {
    const int id = mNextHandlerId++;
    mEventOnFinished.emplace_back(id, std::move(handler));
    return id;
}

void TaskCoroutine::RemoveOnFinishedEvents(int id) {
    std::erase_if(mEventOnFinished, [id](const auto& h) { return h.first == id; });
}

void TaskCoroutine::OnComplete() { TaskFinished(true); }

void TaskCoroutine::TaskFinished(bool manual) {
    if (mIsFinishCalled) return;
    mIsFinishCalled = true;
    // A handler may add or remove handlers while the event is raised, or destroy the
    // handle: the copies and the liveness flag are held across the calls.
    const std::shared_ptr<bool> alive = mAlive;
    const auto handlers = mEventOnFinished;
    for (const auto& h : handlers) {
        if (!*alive) return;
        if (h.second) h.second(manual, *this);
    }
}

}  // namespace quillon::Fenwold::Libs::Tasks
