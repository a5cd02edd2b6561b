/*
 * Keeps the object pools tidy through two coroutines that Init starts. CheckIdle visits the pools
 * in turn and lets each destroy what has been parked too long, while CheckAsync commits finished
 * template loads within a small budget per frame. A pool queues a load by filling a record from
 * TakeRequest and appending it to `requests`; once CommitRequests has served it, PutRequest makes
 * the record reusable.
 */
#include "content/PrefabManager.h"

#include <algorithm>

#include "content/PrefabPool_ObjectsPool.h"
#include "content/SceneLoad.h"
#include "engine/GameObject.h"
#include "engine/ObjectTemplate.h"
#include "engine/Time.h"

namespace quillon {
namespace {
// Instantiations a frame by the number of pending asynchronous loads: 1 below 10, one
// more for every further 10, at most 5.
int32_t CommitBudget(size_t pending) { return static_cast<int32_t>(std::min<size_t>(pending / 10 + 1, 5)); }
}  // namespace

PrefabManager::PrefabManager() {
    pools.reserve(kPoolCapacity);
    requests.reserve(kRequestCapacity);
    freeRequests.reserve(kRequestCapacity);
}

PrefabManager::~PrefabManager() = default;

void PrefabManager::Init() {
    if (mInstance) return;
    engine::GameObject* go = engine::GameObject::Create("PrefabManager");
    PrefabManager* mgr = go->AddComponent<PrefabManager>();
    mInstance = mgr;
    // Set before the shared pool is built below, because the PrefabPool constructor reads ownerMgr
    // to join `pools` and to place its section.
    PrefabPool::ownerMgr = mgr;
    mgr->StartCoroutine(mgr->CheckIdle());
    mgr->StartCoroutine(mgr->CheckAsync());
    mgr->mObjectsPool = std::make_unique<PrefabPool_ObjectsPool>();
    objectsPool = mgr->mObjectsPool.get();
}

void PrefabManager::Clear() {
    PrefabManager* mgr = mInstance.get();
    if (!mgr) return;
    for (PrefabPool* pool : mgr->pools) pool->Clear();
}

void PrefabManager::RetryPrefabPool() {
    PrefabManager* mgr = mInstance.get();
    if (!mgr) return;
    for (PrefabPool* pool : mgr->pools) pool->RetrySection();
    // RetrySection has just deleted the entries these records point to, so none of them may reach
    // CommitRequests again.
    for (CacheRequest* record : mgr->requests) mgr->PutRequest(record);
    mgr->requests.clear();
    mgr->freeRequests.clear();
}

void PrefabManager::OnDestroy() {
    for (CacheRequest* record : requests) {
        if (record->request) record->request->Release();
    }
    requests.clear();
    if (objectsPool == mObjectsPool.get()) objectsPool = nullptr;
    // The pool's destructor takes itself off `pools` through ownerMgr, so it has to run before
    // that reference is reset below.
    mObjectsPool.reset();
    if (mInstance.get() == this) mInstance.reset();
    if (PrefabPool::ownerMgr.get() == this) PrefabPool::ownerMgr.reset();
}

PrefabManager::CacheRequest* PrefabManager::TakeRequest() {
    if (!freeRequests.empty()) {
        CacheRequest* record = freeRequests.back();
        freeRequests.pop_back();
        return record;
    }
    // Each record is allocated on its own, so pointers held in `requests` stay valid when the
    // store grows.
    mRequestStore.push_back(std::make_unique<CacheRequest>());
    return mRequestStore.back().get();
}

void PrefabManager::PutRequest(CacheRequest* record) {
    // The record's own reference on its load goes with it.
    if (record->request) record->request->Release();
    *record = CacheRequest{};
    freeRequests.push_back(record);
}

engine::Routine PrefabManager::CheckIdle() {
    while (pools.empty()) co_yield engine::WaitForSeconds(kNoPoolWait);
    size_t poolIndex = 0;
    for (;;) {
        if (poolIndex >= pools.size()) poolIndex = 0;
        int32_t index = 0;
        while (!SceneLoad::IsAssetUnsafe() && poolIndex < pools.size()) {
            index = pools[poolIndex]->CheckCacheIdle(index);
            if (index < 0) break;
            // The sweep destroys at most one instance a frame and then resumes at the entry index
            // it was given back.
            co_yield nullptr;
        }
        const size_t count = std::max<size_t>(pools.size(), 1);
        if (!mPoolWait || count != mPoolWaitCount) {
            // One pool gives 60 / 1, capped to 10 s; 12 pools give 5 s per step; 100 pools give
            // 0.6, raised to 1 s.
            mPoolWait.emplace(std::clamp(kSweepSpread / static_cast<float>(count), kMinPoolWait, kMaxPoolWait));
            mPoolWaitCount = count;
        }
        co_yield *mPoolWait;
        ++poolIndex;
    }
}

engine::Routine PrefabManager::CheckAsync() {
    for (;;) {
        try {
            CommitRequests();
        } catch (...) {
            // A failing commit is tried again next frame.
        }
        co_yield nullptr;
    }
}

void PrefabManager::CommitRequests() {
    if (requests.empty()) return;
    int32_t budget = CommitBudget(requests.size());
    size_t i = 0;
    while (i < requests.size()) {
        CacheRequest* record = requests[i];
        // A load still running is stepped over, so later records that are ready need not wait for
        // it.
        if (record->request && !record->request->IsDone()) {
            ++i;
            continue;
        }
        PrefabPool::Cache* cache = record->cache;
        if (record->request) {
            engine::Object* asset = record->request->asset();
            cache->asset = asset && asset->GetType().IsAssignableTo(engine::ObjectTemplate::StaticType())
                               ? static_cast<engine::ObjectTemplate*>(asset)
                               : nullptr;
        }
        budget = record->pool->CheckCommit(cache, budget);
        // With the budget spent the record stays queued and is taken up again next frame. One
        // entry with three waiting items and a budget of 1 takes three frames to fill, and a
        // fourth, which leaves the budget unspent, to retire the record.
        if (budget <= 0) return;
        requests.erase(requests.begin() + static_cast<std::ptrdiff_t>(i));
        // PutRequest blanks the record, so the lines after it work on the local `cache`.
        PutRequest(record);
        cache->state = PrefabPool::CacheState::Done;
        cache->tick = static_cast<int32_t>(engine::Time::TickCount());
    }
}

}  // namespace quillon
