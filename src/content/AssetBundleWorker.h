// The content loader: two background threads read package entries through the package
// library; once a frame, on the main thread, a bounded number of finished reads are
// finished into their results and the request pump advances the engine-side loads.
// Package reads happen off the main thread; engine objects are made only on it.
// One worker per process, on the scene object "AssetBundleWorker".
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "content/Lumo3AssetInfo.h"
#include "content/Request.h"
#include "engine/Behaviour.h"
#include "engine/Routine.h"

namespace quillon {

// A manual-reset event: stays set until reset; waiters return while it is set.
class ManualResetEvent {
public:
    void Set();
    void Reset();
    void Wait();
    bool IsSet();

private:
    std::mutex mLock;
    std::condition_variable mCond;
    bool mSet = false;
};

// A timing scope around one loader operation; reports slow ones while the device
// paths' warning switch is on.
struct Lumo3WorkFoo {
    const char* foo = nullptr;
    const char* reqName = nullptr;
    std::string name;
    int32_t tick = 0;
    Lumo3WorkFoo(std::string_view name_, const char* kind_);
    ~Lumo3WorkFoo();
    Lumo3WorkFoo(const Lumo3WorkFoo&) = delete;
    Lumo3WorkFoo& operator=(const Lumo3WorkFoo&) = delete;
};

class AssetBundleWorker final : public engine::Behaviour {
    ENGINE_TYPE(AssetBundleWorker, engine::Behaviour, "")
public:
    using DataRequest = quillon::DataRequest;
    using BundleRequest = quillon::BundleRequest;

    static constexpr int32_t cBudgetStarting = 100;
    static constexpr int32_t cBudgetRunning = 2;
    static constexpr size_t cCapacity = 50;
    // The loader threads' names, and the short ones the system's thread list shows
    // (it keeps 15 bytes on Linux, which would leave both as "Quillon Asset A").
    static constexpr std::string_view cThreadName = "Quillon Asset Async Load";
    static constexpr std::string_view cThreadName2 = "Quillon Asset Async Load2";
    static constexpr std::string_view cThreadSystemName = "Quillon Asset 1";
    static constexpr std::string_view cThreadSystemName2 = "Quillon Asset 2";

    static inline AssetBundleWorker* mInstance = nullptr;
    // The gate of the second loader thread.
    static inline std::atomic<bool> work2enabled{false};
    // Runs on the stepped clock set this: every finishing step first waits for the reads
    // posted before it, so a load completes on the same frame however fast the threads are.
    static inline bool mSettleReads = false;

    static void Init();
    void DoInit();
    static void PostDataRequest(DataRequest* req);
    static void PostBundleRequest(BundleRequest* req);
    static Request* FindRequest(const Lumo3AssetInfo* assetInfo);
    static void EnableWork2(bool enabled);
    // Up to `c` queued reads on the calling thread, then one finishing step.
    static void Flush(int32_t c);
    static void DoUpdateMain();
    static void Reset();
    void ResetResource();
    // Drops every queued, finished and active request (threads stopped).
    void DropRequests();
    void StartThread();
    void StopThread();
    void WorkProcessRequest(DataRequest* req);

    // Main thread only.
    std::unordered_map<const Lumo3AssetInfo*, Request*> activeRequests;
    std::vector<BundleRequest*> bundleRequests;

    // Threads and queue state, for tests.
    bool ThreadsRunning() const { return thread.joinable() && thread2.joinable() && !mIsStop.load(); }
    bool WorkSignalSet() { return workEvent.IsSet(); }
    bool GateSignalSet() { return work2Event.IsSet(); }
    size_t QueuedCount();
    size_t FinishedCount();
    // Passes of the second thread's loop, to show it parks rather than spins.
    uint64_t Work2Passes() const { return mWork2Passes.load(); }

    AssetBundleWorker();
    ~AssetBundleWorker() override;

protected:
    void OnDestroy() override;

private:
    static engine::Routine WorkUpdateProc();
    void ThreadProc1();
    void ThreadProc2();
    // Takes the oldest queued read, or null (resetting the work signal) when none.
    DataRequest* TakeWork(bool resetWhenEmpty);
    void DoUpdateMainImpl();
    // Does the queued reads on the calling thread and waits for those the threads hold.
    void SettleReads();

    std::atomic<bool> mIsStop{true};
    std::atomic<uint64_t> mWork2Passes{0};
    std::thread thread;
    std::thread thread2;
    ManualResetEvent workEvent;
    ManualResetEvent work2Event;
    std::mutex workLock;
    std::deque<DataRequest*> workRequests;
    int mReading = 0;  // reads taken from the queue and not yet finished; under workLock
    std::condition_variable readFinished;
    std::mutex mainLock;
    std::deque<DataRequest*> mainRequests;
};

}  // namespace quillon
