#include "content/Request.h"

#include <algorithm>
#include <vector>

namespace quillon {
namespace {
// Requests in flight, oldest first; main thread only.
std::vector<PendingRequest*>& InFlight() {
    static std::vector<PendingRequest*> list;
    return list;
}
}  // namespace

void Request::Release() {
    if (--RefCount > 0) return;
    if (IsDone()) OnDispose();
}

PendingRequest* PendingRequest::New(std::string_view name) {
    auto* r = new PendingRequest(name);
    r->RefCount = 1;
    InFlight().push_back(r);
    return r;
}

PendingRequest* PendingRequest::Find(std::string_view name) {
    for (PendingRequest* r : InFlight()) {
        if (r->mName == name) return r;
    }
    return nullptr;
}

size_t PendingRequest::PendingCount() { return InFlight().size(); }

void PendingRequest::ResetAll() {
    std::vector<PendingRequest*> list;
    list.swap(InFlight());
    for (PendingRequest* r : list) delete r;
}

void PendingRequest::Finish(engine::Object* obj) {
    if (mDone) return;
    mDone = true;
    mAsset = obj;
    auto& list = InFlight();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // Nobody waits for it any more: nothing else would dispose it.
    if (RefCount <= 0) OnDispose();
}

void PendingRequest::OnDispose() { delete this; }

}  // namespace quillon
