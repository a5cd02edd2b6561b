/*
 * Carries each package read from the main thread to a loader thread and back. PostDataRequest
 * enters a request in activeRequests and queues it; a thread takes it with TakeWork, runs OnWork
 * and puts it in mainRequests; the per-frame routine then runs OnMain, commits the result and
 * releases the request. Bundle requests skip the threads and wait in a main-thread list. workLock
 * guards the queue and the count of running reads, and mainLock guards the finished list. The
 * threads must be stopped before requests are dropped.
 */
#include "content/AssetBundleWorker.h"

#include <pthread.h>

#include <exception>
#include <functional>
#include <string>

#include "app/FWDebugUtil.h"
#include "app/GameApp.h"
#include "content/AssetBundleManager.h"
#include "content/AssetBundleUri.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"

namespace quillon {
namespace {

// Linux keeps 15 bytes of a thread's name, and refuses a longer one.
void SetThreadName(std::thread& t, std::string_view name) {
    constexpr size_t kMax = 15;
    const std::string shortName(name.substr(0, kMax));
    pthread_setname_np(t.native_handle(), shortName.c_str());
}

}  // namespace

// --- ManualResetEvent

void ManualResetEvent::Set() {
    {
        std::lock_guard<std::mutex> lock(mLock);
        mSet = true;
    }
    // Both loader threads can be waiting on the same event, so all are woken.
    mCond.notify_all();
}

void ManualResetEvent::Reset() {
    std::lock_guard<std::mutex> lock(mLock);
    mSet = false;
}

void ManualResetEvent::Wait() {
    std::unique_lock<std::mutex> lock(mLock);
    // The condition lets a wait on a set event return at once, and sends a spurious wake-up back
    // to sleep.
    mCond.wait(lock, [this] { return mSet; });
}

bool ManualResetEvent::IsSet() {
    std::lock_guard<std::mutex> lock(mLock);
    return mSet;
}

// --- Lumo3WorkFoo

Lumo3WorkFoo::Lumo3WorkFoo(std::string_view name_, const char* kind_) {
    // With the switch off, `foo` stays null, so the destructor reports nothing even if the switch
    // is turned on in between.
    if (!AssetBundleUri::mIsWarnEnable) return;
    foo = kind_;
    name = name_;
    // Points into this object's own string, which holds because the type cannot be copied.
    reqName = name.c_str();
    tick = GameApp::GetTickCount();
}

Lumo3WorkFoo::~Lumo3WorkFoo() {
    if (!AssetBundleUri::mIsWarnEnable || !foo) return;
    FWDebugUtil::LogNote("Big Package Request : {0}ms, {1}, {2}", GameApp::GetTickCount() - tick, std::string(foo), name);
}

// --- AssetBundleWorker

AssetBundleWorker::AssetBundleWorker() {
    activeRequests.reserve(cCapacity);
    bundleRequests.reserve(cCapacity);
}

AssetBundleWorker::~AssetBundleWorker() {
    // The threads use this object's members, and destroying a std::thread that is still joinable
    // ends the process, so they are joined first.
    StopThread();
    if (mInstance == this) mInstance = nullptr;
}

void AssetBundleWorker::OnDestroy() {
    StopThread();
    DropRequests();
    if (mInstance == this) mInstance = nullptr;
}

void AssetBundleWorker::Init() {
    // A worker that is destroyed or about to be counts as none, and a new one is made.
    if (mInstance && !mInstance->destroyed() && !mInstance->destroyPending()) return;
    engine::GameObject* go = engine::GameObject::Create("AssetBundleWorker");
    mInstance = go->AddComponent<AssetBundleWorker>();
    mInstance->DoInit();
}

void AssetBundleWorker::DoInit() {
    StartThread();
    StartCoroutine(WorkUpdateProc());
}

engine::Routine AssetBundleWorker::WorkUpdateProc() {
    for (;;) {
        co_yield nullptr;
        // Finished reads are committed before the pump runs, so the pump sees their results in the
        // same frame.
        DoUpdateMain();
        AssetBundleManager::DoUpdateRequests();
    }
}

void AssetBundleWorker::PostDataRequest(DataRequest* req) {
    // A load posted before the load sequence made the worker would never finish.
    if (!mInstance) Init();
    AssetBundleWorker* w = mInstance;
    if (!w || !req) return;
    // Registered before it is queued, so FindRequest can return it at once. The table has no lock
    // and belongs to the main thread.
    w->activeRequests[req->mAssetInfo.get()] = req;
    std::lock_guard<std::mutex> lock(w->workLock);
    // TakeWork resets the signal only on an empty queue and under this lock, so a queue that
    // already has entries needs no second Set.
    if (w->workRequests.empty()) w->workEvent.Set();
    w->workRequests.push_back(req);
}

void AssetBundleWorker::PostBundleRequest(BundleRequest* req) {
    if (!mInstance) Init();
    AssetBundleWorker* w = mInstance;
    if (!w || !req) return;
    w->activeRequests[req->mAssetInfo.get()] = req;
    w->bundleRequests.push_back(req);
}

Request* AssetBundleWorker::FindRequest(const Lumo3AssetInfo* assetInfo) {
    AssetBundleWorker* w = mInstance;
    if (!w || !assetInfo) return nullptr;
    auto it = w->activeRequests.find(assetInfo);
    return it == w->activeRequests.end() ? nullptr : it->second;
}

// Closing the gate does not interrupt a read: the second thread finishes it and parks on its next
// pass.
void AssetBundleWorker::EnableWork2(bool enabled) {
    work2enabled = enabled;
    AssetBundleWorker* w = mInstance;
    if (!w) return;
    if (enabled) {
        w->work2Event.Set();
    } else {
        w->work2Event.Reset();
    }
}

size_t AssetBundleWorker::QueuedCount() {
    std::lock_guard<std::mutex> lock(workLock);
    return workRequests.size();
}

size_t AssetBundleWorker::FinishedCount() {
    std::lock_guard<std::mutex> lock(mainLock);
    return mainRequests.size();
}

AssetBundleWorker::DataRequest* AssetBundleWorker::TakeWork(bool resetWhenEmpty) {
    std::lock_guard<std::mutex> lock(workLock);
    if (workRequests.empty()) {
        // Reset under the queue's lock: a poster sets the signal under the same lock,
        // so a read posted after this check still wakes the threads.
        // A stop sets the signal under this lock too; it is never undone here.
        if (resetWhenEmpty && !mIsStop.load()) workEvent.Reset();
        return nullptr;
    }
    DataRequest* req = workRequests.front();
    workRequests.pop_front();
    // Counted under the same lock as the removal, so SettleReads cannot find the queue empty and
    // the count zero while a read is between the two.
    ++mReading;
    return req;
}

void AssetBundleWorker::Flush(int32_t c) {
    AssetBundleWorker* w = mInstance;
    if (!w) return;
    for (int32_t i = 0; i < c; ++i) {
        DataRequest* req = w->TakeWork(false);
        if (!req) break;
        w->WorkProcessRequest(req);
    }
    // The finishing step keeps its own budget, so Flush(10) may read ten requests and finish just
    // two of them when nothing is loading.
    DoUpdateMain();
}

void AssetBundleWorker::WorkProcessRequest(DataRequest* req) {
    // The mask clears the top bit, so the hash fits a non-negative int32. It is a label; two
    // threads could share a value.
    req->mThreadId = static_cast<int32_t>(std::hash<std::thread::id>()(std::this_thread::get_id()) & 0x7FFFFFFF);
    try {
        // An exception that left a thread function would end the process. It is logged here, and
        // the request still goes on to the finished list.
        req->OnWork();
    } catch (const std::exception& e) {
        engine::Debug::LogError(e.what());
    } catch (...) {
        engine::Debug::LogError("unknown exception");
    }
    {
        std::lock_guard<std::mutex> lock(mainLock);
        // The request is listed before the count drops, so once SettleReads sees zero, all those
        // reads are in mainRequests.
        mainRequests.push_back(req);
    }
    {
        std::lock_guard<std::mutex> lock(workLock);
        --mReading;
    }
    readFinished.notify_all();
}

void AssetBundleWorker::SettleReads() {
    while (DataRequest* req = TakeWork(false)) WorkProcessRequest(req);
    std::unique_lock<std::mutex> lock(workLock);
    readFinished.wait(lock, [this] { return mReading == 0; });
}

void AssetBundleWorker::ThreadProc1() {
    // Sleeps until the first post or a stop. A stop leaves queued reads in the queue for
    // DropRequests.
    workEvent.Wait();
    while (!mIsStop.load()) {
        if (DataRequest* req = TakeWork(true)) {
            WorkProcessRequest(req);
        } else {
            workEvent.Wait();
        }
    }
}

void AssetBundleWorker::ThreadProc2() {
    if (mIsStop.load()) return;
    do {
        mWork2Passes.fetch_add(1, std::memory_order_relaxed);
        // The second thread can be parked here or on the work signal below. After a stop it may
        // still take one queued read before it tests the flag.
        if (!work2enabled.load()) work2Event.Wait();
        // Thread 2 also resets the signal when it finds nothing, so it parks instead
        // of spinning while thread 1 is busy with a long read.
        if (DataRequest* req = TakeWork(true)) {
            WorkProcessRequest(req);
        } else {
            workEvent.Wait();
        }
    } while (!mIsStop.load());
}

void AssetBundleWorker::StartThread() {
    // mIsStop also means "not running", so a second start does nothing.
    if (!mIsStop.load()) return;
    mIsStop = false;
    workEvent.Reset();
    thread = std::thread(&AssetBundleWorker::ThreadProc1, this);
    SetThreadName(thread, cThreadSystemName);
    // The gate is closed before the thread exists, so an EnableWork2(true) from before the start
    // has no effect.
    work2enabled = false;
    work2Event.Reset();
    thread2 = std::thread(&AssetBundleWorker::ThreadProc2, this);
    SetThreadName(thread2, cThreadSystemName2);
}

void AssetBundleWorker::StopThread() {
    if (mIsStop.load()) return;
    {
        std::lock_guard<std::mutex> lock(workLock);
        // The flag and the signal change under the queue's lock, where TakeWork tests the flag.
        // Otherwise its Reset could land after this Set, and the join below would wait for ever.
        mIsStop = true;
        workEvent.Set();
    }
    // Both signals are needed, because the second thread may be waiting on either.
    work2Event.Set();
    if (thread.joinable()) thread.join();
    if (thread2.joinable()) thread2.join();
    workEvent.Reset();
    work2Event.Reset();
    work2enabled = false;
}

void AssetBundleWorker::Reset() {
    if (mInstance) mInstance->ResetResource();
}

void AssetBundleWorker::ResetResource() {
    // Stopping first lets a read in progress finish into mainRequests, so DropRequests finds it
    // there and no thread still uses it.
    StopThread();
    DropRequests();
    StartThread();
}

void AssetBundleWorker::DropRequests() {
    // Dependency records point at loads this drops: they go first.
    AssetBundleManager::ClearAssetRefRequests();
    {
        std::lock_guard<std::mutex> lock(workLock);
        workRequests.clear();
    }
    std::deque<DataRequest*> finished;
    {
        std::lock_guard<std::mutex> lock(mainLock);
        // Swapped out so that Free runs without the lock held.
        finished.swap(mainRequests);
    }
    for (DataRequest* req : finished) req->Free();
    for (BundleRequest* req : bundleRequests) {
        const bool opening =
            req->mIsState == BundleRequest::State::BundleCreate || req->mIsState == BundleRequest::State::BundleLoad;
        // Only a bundle whose request is still creating or loading is unloaded; requests in other
        // states are left alone.
        if (opening && req->mBundleReq) {
            if (engine::AssetBundle* bundle = req->mBundleReq->assetBundle()) bundle->Unload(true);
        }
    }
    bundleRequests.clear();
    // Dropped requests never become done and never return to a pool: free the unheld
    // ones now, and let the last holder of each other one free it on release.
    for (auto& [info, req] : activeRequests) {
        req->mDropped = true;
        if (req->RefCount <= 0) delete req;
    }
    activeRequests.clear();
}

void AssetBundleWorker::DoUpdateMain() {
    if (AssetBundleWorker* w = mInstance) w->DoUpdateMainImpl();
}

void AssetBundleWorker::DoUpdateMainImpl() {
    if (mSettleReads) SettleReads();
    // Five finished reads take three frames when nothing is loading (2, 2 and 1), but one frame
    // during loading, where the budget is 100.
    const int32_t budget = AssetBundleManager::IsAnyLoading() ? cBudgetStarting : cBudgetRunning;
    for (int32_t i = 0; i < budget; ++i) {
        DataRequest* req = nullptr;
        {
            std::lock_guard<std::mutex> lock(mainLock);
            if (mainRequests.empty()) return;
            req = mainRequests.front();
            mainRequests.pop_front();
        }
        // A share of its own keeps the record alive through the steps below, whatever OnMain does
        // to the request.
        const std::shared_ptr<Lumo3AssetInfo> info = req->mAssetInfo;
        bool committed = false;
        try {
            // Removed before OnMain, so a lookup made from inside it does not return a request
            // that is already finishing.
            activeRequests.erase(info.get());
            Lumo3WorkFoo scope(info ? std::string_view(info->name) : std::string_view(), "OnMain");
            req->OnMain();
            req->mReqIsDone = true;
            // Set before Commit is called: if Commit itself throws, the handler below must not
            // commit a second time.
            committed = true;
            engine::Object* result = req->mObjResult.get();
            // Holders get the object Commit returns, which need not be the one the request made.
            req->mObjResult = info ? info->Commit(result) : result;
        } catch (...) {
            FWDebugUtil::LogError("{0}", FWDebugUtil::ExceptionText(std::current_exception()));
            // A finish that failed still ends the load, with nothing, so no holder waits for ever.
            req->mObjResult = nullptr;
            req->mReqIsDone = true;
            if (!committed && info) {
                try {
                    // Tells the record that the load ended with nothing. A further exception is
                    // swallowed so that the release below still happens.
                    info->Commit(nullptr);
                } catch (...) {
                }
            }
        }
        req->Free();
        // This comes last, and the request must not be touched after it.
        req->DisposeIfUnheld();
    }
}

}  // namespace quillon
