#include "app/TaskManager.h"

#include "app/CoroutineTool.h"
#include "engine/GameObject.h"

namespace quillon::Fenwold::Libs::Tasks {
namespace {
// However the wrapper ends (by itself, by an exception of the routine, or because the
// engine ended the manager's routines), the task no longer counts as running.
struct RunningGuard {
    explicit RunningGuard(bool& running) : flag(running) {}
    RunningGuard(const RunningGuard&) = delete;
    RunningGuard& operator=(const RunningGuard&) = delete;
    ~RunningGuard() { flag = false; }
    bool& flag;
};
}  // namespace

void TaskManager::Prepare() {
    if (mInstance) return;
    engine::GameObject* go = engine::GameObject::Create("TaskManager");
    mInstance = go->AddComponent<TaskManager>();
}

std::shared_ptr<TaskManager::TaskState> TaskManager::CreateTask(engine::Routine routine, float delay) {
    Prepare();
    return std::make_shared<TaskState>(std::move(routine), delay);
}

void TaskManager::TaskState::Start() {
    // The manager may have gone since the task was made.
    TaskManager::Prepare();
    mRunning = true;
    // A manager whose object is inactive hosts nothing; the task then never ran.
    if (!TaskManager::mInstance->StartCoroutine(CoCallWrapper(shared_from_this()))) mRunning = false;
}

void TaskManager::TaskState::Stop() {
    mRunning = false;
    mIsStopped = true;
}

int TaskManager::TaskState::AddFinished(FinishedHandler handler) {
    const int id = mNextHandlerId++;
    mEventOnFinished.emplace_back(id, std::move(handler));
    return id;
}

void TaskManager::TaskState::RemoveFinished(int id) {
    std::erase_if(mEventOnFinished, [id](const auto& h) { return h.first == id; });
}

engine::Routine TaskManager::TaskState::CoCallWrapper(std::shared_ptr<TaskState> self) {
    RunningGuard guard(self->mRunning);
    co_yield nullptr;  // the routine never runs in the frame the task was started in
    if (self->mDelayTime > 0) co_yield CoroutineTool::GetWaitForSeconds(self->mDelayTime);

    engine::Routine& routine = self->mCoroutine;
    for (;;) {
        if (!self->mRunning) {
            if (!self->mEventOnFinished.empty()) {
                // A handler may add or remove handlers, or drop the task's owner.
                const auto handlers = self->mEventOnFinished;
                const bool manual = self->mIsStopped;
                for (const auto& h : handlers) {
                    if (h.second) h.second(manual);
                }
            }
            co_return;
        }
        if (self->mIsPaused) {
            co_yield nullptr;
            continue;
        }
        if (routine.valid() && routine.MoveNext()) {
            co_yield std::move(routine.Current());
            continue;
        }
        self->mRunning = false;
    }
}

}  // namespace quillon::Fenwold::Libs::Tasks
