/*
 * Keeps a shared list of running operations and advances each once per tick, holding a reference
 * until it is done.
 */
#include "engine/AsyncOperation.h"

#include <vector>

namespace engine {
namespace {
std::vector<std::shared_ptr<AsyncOperation>>& Tracked() {
    static std::vector<std::shared_ptr<AsyncOperation>> list;
    return list;
}
std::vector<std::shared_ptr<AsyncOperation>>& Batch() {
    static std::vector<std::shared_ptr<AsyncOperation>> list;
    return list;
}
}  // namespace

void AsyncOperation::Track(const std::shared_ptr<AsyncOperation>& op) {
    if (op && !op->mDone) Tracked().push_back(op);
}

void AsyncOperation::Complete() {
    if (mDone) return;
    mDone = true;
    mProgress = 1;
    if (completed) {
        // The callback is moved out and the done flag set first, so a nested Complete returns at
        // once and the callback runs once.
        auto cb = std::move(completed);
        completed = nullptr;
        cb(*this);
    }
}

void AsyncOperation::TickAll() {
    auto& tracked = Tracked();
    if (tracked.empty()) return;
    auto& batch = Batch();
    batch.swap(tracked);  // operations started while ticking wait for the next frame
    for (auto& op : batch) {
        if (!op->mDone && op->Advance()) op->Complete();
        // Unfinished operations go back on the list; one completed by another's callback is
        // dropped here without being advanced.
        if (!op->mDone) tracked.push_back(std::move(op));
    }
    batch.clear();
}

size_t AsyncOperation::InFlight() { return Tracked().size(); }

void AsyncOperation::ClearAll() { Tracked().clear(); }

}  // namespace engine
