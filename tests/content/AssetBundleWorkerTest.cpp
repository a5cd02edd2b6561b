/*
 * Follows asset requests from posting to completion. A request is queued, read on one of two
 * loader threads or by Flush on the calling thread, and then finished on the main thread by
 * DoUpdateMain, which is when IsDone turns true. Tests therefore wait for the finished count
 * before they step the main thread, and release each request they hold. The second thread stays
 * behind a gate until EnableWork2 opens it, and both threads share one work signal, whose raising
 * and resetting several tests pin down.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "ContentFixture.h"
#include "app/GameGlobal.h"
#include "content/AssetBundleManager.h"
#include "content/AssetBundleWorker.h"
#include "content/RawAsset.h"
#include "engine/Player.h"
#include "support/AllocationCounter.h"

namespace {

using namespace contenttest;
using quillon::AssetBundleManager;
using quillon::AssetBundleWorker;
using quillon::Request;

// Must exceed 102, the 100 finished by the starting step plus the 2 of the next, so that both
// budgets are seen to cut a step short. With 105, three requests are left for later steps.
constexpr int kEntries = 105;

// A package of kEntries small texts "n/<i>" in the update folder, the catalogue and the worker.
class AssetBundleWorkerTest : public ContentFixture {
protected:
    // The package is written and signed before the manager starts, and the player exists before
    // the worker, because resetting the player is what destroys the worker. A false IsAppStarted
    // selects the large finishing budget.
    void SetUp() override {
        ContentFixture::SetUp();
        TrustTestKey();
        std::vector<PackageEntry> entries;
        for (int i = 0; i < kEntries; ++i) entries.push_back({"n/" + std::to_string(i), "text " + std::to_string(i)});
        WritePackage(update() / "p.lumo3", entries);
        Sign(update() / "p.lumo3");
        player = std::make_unique<engine::Player>();
        AssetBundleManager::Init();
        AssetBundleWorker::Init();
        worker = AssetBundleWorker::mInstance;
        ASSERT_NE(worker, nullptr);
        quillon::GameGlobal::IsAppStarted = false;
    }
    // The player goes first so that no loader thread is still running when the base fixture tears
    // down. The flag is static and would otherwise carry over into the next test.
    void TearDown() override {
        player.reset();  // destroys the worker, which stops its threads
        quillon::GameGlobal::IsAppStarted = false;
        ContentFixture::TearDown();
    }

    // Waits, bounded, until `n` reads have finished on the threads.
    bool WaitFinished(size_t n) {
        // A steady clock is not moved by changes to the system time. Giving up after ten seconds
        // turns a stuck thread into a failed assertion instead of a hang.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (worker->FinishedCount() < n) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::yield();
        }
        return true;
    }

    std::unique_ptr<engine::Player> player;
    // Not owned; it stops being valid when the player or the worker's game object is destroyed.
    AssetBundleWorker* worker = nullptr;
};

TEST_F(AssetBundleWorkerTest, FinishingBudgetIs100WhileStartingAnd2After) {
    std::vector<Request*> reqs;
    for (int i = 0; i < kEntries; ++i) reqs.push_back(AssetBundleManager::LoadAsync("n/" + std::to_string(i)));
    ASSERT_TRUE(WaitFinished(kEntries));
    EXPECT_EQ(AssetBundleManager::RequestCount(), kEntries);
    AssetBundleWorker::DoUpdateMain();
    int done = 0;
    for (Request* r : reqs) done += r->IsDone() ? 1 : 0;
    EXPECT_EQ(done, 100);
    quillon::GameGlobal::IsAppStarted = true;
    AssetBundleWorker::DoUpdateMain();
    done = 0;
    for (Request* r : reqs) done += r->IsDone() ? 1 : 0;
    EXPECT_EQ(done, 102);
    auto* text = dynamic_cast<quillon::RawAsset*>(reqs[0]->data());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(*text->source(), "text 0");
    EXPECT_EQ(reqs[0]->asset(), nullptr) << "a raw holder is no engine object of its own";
    // Three requests remain at a budget of two, so the steps finish 2, then 1, then none.
    for (int i = 0; i < 3; ++i) AssetBundleWorker::DoUpdateMain();
    for (Request* r : reqs) {
        EXPECT_TRUE(r->IsDone());
        r->Release();
    }
    EXPECT_EQ(AssetBundleManager::RequestCount(), 0);
}

TEST_F(AssetBundleWorkerTest, SettledReadsFinishOnTheStepThatFollowsTheirPost) {
    // However fast or slow the threads are, each finishing step completes exactly the
    // budget's worth of the reads posted before it.
    AssetBundleWorker::mSettleReads = true;
    quillon::GameGlobal::IsAppStarted = true;
    std::vector<Request*> reqs;
    for (int i = 0; i < 5; ++i) reqs.push_back(AssetBundleManager::LoadAsync("n/" + std::to_string(i)));
    // There is no wait for the threads here, because with mSettleReads on the step itself must
    // wait for the posted reads. The budget of 2 gives 2, 4 and then 5 done, capped by the number
    // of requests.
    for (int step = 1; step <= 3; ++step) {
        AssetBundleWorker::DoUpdateMain();
        int done = 0;
        for (Request* r : reqs) done += r->IsDone() ? 1 : 0;
        EXPECT_EQ(done, std::min(5, 2 * step)) << "step " << step;
    }
    // The switch is static, so it is turned off before other tests rely on unsettled steps.
    AssetBundleWorker::mSettleReads = false;
    for (Request* r : reqs) r->Release();
}

TEST_F(AssetBundleWorkerTest, FlushReadsOnTheCallingThreadAndLeavesTheSignal) {
    // With the threads stopped, nothing but Flush can take from the queue, which makes the exact
    // counts below dependable.
    worker->StopThread();
    EXPECT_FALSE(worker->WorkSignalSet());
    Request* a = AssetBundleManager::LoadAsync("n/1");
    EXPECT_TRUE(worker->WorkSignalSet()) << "posting to an empty queue raises the signal";
    AssetBundleWorker::Flush(0);
    EXPECT_EQ(worker->QueuedCount(), 1u) << "Flush(0) reads nothing";
    EXPECT_FALSE(a->IsDone());
    AssetBundleWorker::Flush(-3);
    EXPECT_EQ(worker->QueuedCount(), 1u);
    // One call both reads and finishes the request: it is done without any DoUpdateMain.
    AssetBundleWorker::Flush(1);
    EXPECT_TRUE(a->IsDone());
    EXPECT_TRUE(worker->WorkSignalSet()) << "Flush neither sets nor resets the signal";
    a->Release();
    worker->StartThread();
}

TEST_F(AssetBundleWorkerTest, ResetResourceLeavesThreadsRunningAndQueuesEmpty) {
    // Stopping the threads first guarantees that both requests are still queued when the reset
    // drops them. ResetResource then has to start the threads again by itself.
    worker->StopThread();
    Request* a = AssetBundleManager::LoadAsync("n/2");
    Request* b = AssetBundleManager::LoadAsync("png/missing");
    worker->ResetResource();
    EXPECT_TRUE(worker->ThreadsRunning());
    EXPECT_EQ(worker->QueuedCount(), 0u);
    EXPECT_EQ(worker->FinishedCount(), 0u);
    EXPECT_EQ(AssetBundleManager::RequestCount(), 0);
    EXPECT_FALSE(AssetBundleWorker::work2enabled);
    EXPECT_FALSE(a->IsDone());
    // Dropped requests never become done; their holders' releases free them.
    a->Release();
    b->Release();
    // The threads still serve new reads.
    Request* c = AssetBundleManager::LoadAsync("n/3");
    ASSERT_TRUE(WaitFinished(1));
    AssetBundleWorker::DoUpdateMain();
    EXPECT_TRUE(c->IsDone());
    c->Release();
}

// Threads of this process whose name, as the system lists it, is `name`.
int ThreadsNamed(std::string_view name) {
    int n = 0;
    std::error_code ec;
    // Linux lists each thread of the process as a folder here. If the listing cannot be opened,
    // the error code form yields an empty range and the result is 0 instead of an exception.
    for (const auto& task : fs::directory_iterator("/proc/self/task", ec)) {
        std::string comm = ReadText(task.path() / "comm");
        // The system ends the name with a newline, which would defeat the comparison.
        if (!comm.empty() && comm.back() == '\n') comm.pop_back();
        n += comm == name ? 1 : 0;
    }
    return n;
}

// Linux keeps at most 15 characters of a thread name, and these names are exactly 15 long, so a
// longer prefix would cut off the digit that tells them apart. The second pass also shows that a
// restart leaves no old thread behind, since each name must still occur exactly once.
TEST_F(AssetBundleWorkerTest, LoaderThreadsAreNamedApartInTheSystemsThreadList) {
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "started" : "restarted");
        EXPECT_EQ(ThreadsNamed("Quillon Asset 1"), 1);
        EXPECT_EQ(ThreadsNamed("Quillon Asset 2"), 1);
        worker->ResetResource();
    }
}

TEST_F(AssetBundleWorkerTest, ThreadsStopWhenTheWorkerIsDestroyed) {
    // Opening the gate first means that destruction has to stop the second thread in its enabled
    // state too.
    AssetBundleWorker::EnableWork2(true);
    EXPECT_TRUE(worker->GateSignalSet());
    Request* a = AssetBundleManager::LoadAsync("n/4");
    ASSERT_TRUE(WaitFinished(1));
    AssetBundleWorker::DoUpdateMain();
    a->Release();
    engine::Object::DestroyImmediate(worker->gameObject());
    EXPECT_EQ(AssetBundleWorker::mInstance, nullptr);
}

TEST_F(AssetBundleWorkerTest, RequestReleasedBeforeItIsDoneIsDisposedWhenItFinishesUnlessJoined) {
    Request* a = AssetBundleManager::LoadAsync("n/5");
    a->Release();
    Request* b = AssetBundleManager::LoadAsync("n/6");
    b->Release();
    // The request cannot be disposed between its release and this load, because finishing happens
    // in DoUpdateMain on this same thread. Joining gives it a holder again, and the two loads of
    // n/6 share one read, which is why two finished reads are awaited and not three.
    Request* joined = AssetBundleManager::LoadAsync("n/6");
    EXPECT_EQ(joined, b) << "a later load joins the request still in flight";
    ASSERT_TRUE(WaitFinished(2));
    AssetBundleWorker::DoUpdateMain();
    EXPECT_EQ(a->mAssetInfo, nullptr) << "nobody held it: disposed and back in its pool";
    ASSERT_TRUE(joined->IsDone());
    ASSERT_NE(joined->data(), nullptr);
    joined->Release();
    EXPECT_EQ(AssetBundleManager::RequestCount(), 0);

    // CacheAsync keeps nothing of its own request.
    ASSERT_TRUE(AssetBundleManager::CacheAsync("n/7"));
    ASSERT_TRUE(WaitFinished(1));
    AssetBundleWorker::DoUpdateMain();
    EXPECT_EQ(AssetBundleManager::RequestCount(), 0);
    EXPECT_NE(AssetBundleManager::GetAsset("n/7"), nullptr) << "cached: held strongly";
}

// The read does nothing and succeeds, so the failure comes from the main-thread half alone.
struct ThrowingRequest : quillon::DataRequest {
    void OnWork() override {}
    void OnMain() override { throw std::runtime_error("finish failed"); }
};

TEST_F(AssetBundleWorkerTest, FinishThatThrowsEndsTheRequestWithNothing) {
    testsupport::LogCapture log;
    ThrowingRequest req;
    req.mAssetInfo = AssetBundleManager::GetAssetInfo("n/8");
    // Stands for a holder. At zero the worker would dispose of the request on finishing, but this
    // one lives on the stack and is inspected afterwards.
    req.RefCount = 1;
    AssetBundleWorker::PostDataRequest(&req);
    ASSERT_TRUE(WaitFinished(1));
    AssetBundleWorker::DoUpdateMain();
    EXPECT_TRUE(req.IsDone()) << "no holder waits for ever";
    EXPECT_EQ(req.data(), nullptr);
    EXPECT_TRUE(req.mAssetInfo->failed());
    EXPECT_TRUE(log.Has("finish failed")) << log.Dump();
    EXPECT_EQ(AssetBundleManager::RequestCount(), 0);
}

// A read that holds its loader thread until the test lets it go (bounded).
struct BlockingRequest : quillon::DataRequest {
    // Both flags cross threads, hence atomic: the loader sets started, and the test sets release.
    std::atomic<bool> started{false};
    std::atomic<bool> release{false};
    void OnWork() override {
        started = true;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!release.load() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    }
};

// The condition is tested before the deadline, so one that already holds returns true at once.
template <class Pred>
bool WaitUntil(Pred pred) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

TEST_F(AssetBundleWorkerTest, SecondThreadParksWhileTheQueueIsEmptyAndTheFirstIsBusy) {
    // The gate is closed: only thread 1 can take the blocking read.
    BlockingRequest busy;
    busy.mAssetInfo = AssetBundleManager::GetAssetInfo("n/9");
    busy.RefCount = 1;
    AssetBundleWorker::PostDataRequest(&busy);
    ASSERT_TRUE(WaitUntil([&] { return busy.started.load(); }));
    EXPECT_TRUE(worker->WorkSignalSet()) << "thread 1 found work, so it left the signal set";
    AssetBundleWorker::EnableWork2(true);
    // Thread 2 finds the queue empty and resets the shared signal itself.
    EXPECT_TRUE(WaitUntil([&] { return !worker->WorkSignalSet(); })) << "thread 2 spins on a set signal";
    // Sampled once the signal is seen to be reset. The yields below give a spinning thread ample
    // chance to raise the count, and the bound of 2 also limits the passes made before this
    // sample.
    const uint64_t passes = worker->Work2Passes();
    for (int i = 0; i < 20000; ++i) std::this_thread::yield();
    EXPECT_EQ(worker->Work2Passes(), passes) << "thread 2 loops while nothing is queued";
    EXPECT_LE(passes, 2u);
    // It still wakes for the next read.
    Request* next = AssetBundleManager::LoadAsync("n/10");
    // Thread 1 is still held, so this first finished read can only come from thread 2, woken by
    // the post to the empty queue. Letting the blocking read go brings the count to two.
    ASSERT_TRUE(WaitFinished(1));
    busy.release = true;
    ASSERT_TRUE(WaitFinished(2));
    AssetBundleWorker::DoUpdateMain();
    EXPECT_TRUE(next->IsDone());
    EXPECT_TRUE(busy.IsDone());
    next->Release();
}

TEST_F(AssetBundleWorkerTest, PostingToANonEmptyQueueLeavesTheSignalAlone) {
    // Stop the threads with reads still queued: the signal ends reset, the queue not empty.
    BlockingRequest busy;
    busy.mAssetInfo = AssetBundleManager::GetAssetInfo("n/11");
    busy.RefCount = 1;
    AssetBundleWorker::PostDataRequest(&busy);
    ASSERT_TRUE(WaitUntil([&] { return busy.started.load(); }));
    Request* y = AssetBundleManager::LoadAsync("n/12");
    Request* z = AssetBundleManager::LoadAsync("n/13");
    // StopThread waits for thread 1, which is held by the blocking read, so it runs on a helper
    // while this thread stays free to let that read go.
    std::thread stopper([this] { worker->StopThread(); });
    // The stop has to be under way before the read is let go; otherwise thread 1 could carry on
    // and empty the queue.
    const bool stopping = WaitUntil([&] { return !worker->ThreadsRunning(); });
    busy.release = true;
    stopper.join();
    // Checked after the join, because leaving the test with a joinable std::thread would terminate
    // the program.
    ASSERT_TRUE(stopping);
    ASSERT_GE(worker->QueuedCount(), 1u) << "thread 2 takes at most one read on its way out";
    ASSERT_FALSE(worker->WorkSignalSet());
    Request* w = AssetBundleManager::LoadAsync("n/14");
    EXPECT_FALSE(worker->WorkSignalSet()) << "a post to a non-empty queue must not raise the signal";
    // Ten is more than can be queued here, at most y, z and w. The step after it finishes what the
    // threads had already read, including the blocking request.
    AssetBundleWorker::Flush(10);
    AssetBundleWorker::DoUpdateMain();
    for (Request* r : {y, z, w}) {
        EXPECT_TRUE(r->IsDone());
        r->Release();
    }
    EXPECT_TRUE(busy.IsDone());
    worker->StartThread();
}

TEST_F(AssetBundleWorkerTest, IdleFrameAllocatesNothingOnceWarm) {
    quillon::GameGlobal::IsAppStarted = true;
    // Allocations made on first use happen in these frames, before the counter exists. The ten
    // frames after it must then add none.
    player->StepFrames(5);
    testsupport::AllocationCounter counter;
    player->StepFrames(10);
    EXPECT_EQ(counter.count(), 0u);
}

}  // namespace
