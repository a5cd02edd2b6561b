/*
 * Runs the application's start sequence frame by frame on a test player, with small script files
 * written to a temporary directory. StartLoad creates the sequence, the first three frames do the
 * set-up steps, and from the fourth on a ticker, if one is set, is called once a frame until its
 * last result is true or it fails. The sequence then marks the application as started and drops
 * its instance. Scripts and tests post asset requests to it and poll for them in posting order.
 * Much of this state is static, so the fixture resets it around each test, and the player must go
 * before the state its routine uses.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <lua.hpp>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "app/GameAppLoad.h"
#include "app/GameGlobal.h"
#include "content/AssetBundleManager.h"
#include "content/AssetBundleWorker.h"
#include "content/Request.h"
#include "data/MBLoadAssistor.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Time.h"
#include "host/HostActivity.h"
#include "host/SocialSdk.h"
#include "script/runtime/LuaRgsHelper.h"
#include "script/runtime/LuaToAddonMgr.h"
#include "support/LogCapture.h"

namespace {

using quillon::AssetBundleManager;
using quillon::AssetBundleWorker;
using quillon::GameApp;
using quillon::GameAppLoad;
using quillon::GameGlobal;
using quillon::IAppLoadTicker;
using quillon::LuaToAddonMgr;

// Seconds per frame. The times in the logs follow from it: four frames make 80ms.
constexpr float kFrame = 0.02f;

// Stands in for the script's ticker: one scripted list of result truths per call (the
// last list repeats), or an error.
class FakeTicker : public IAppLoadTicker {
public:
    // Needs at least one list, since Call takes the last index as the size minus one.
    explicit FakeTicker(std::vector<std::vector<bool>> answers) : mAnswers(std::move(answers)) {}
    void Call(std::vector<bool>& results) override {
        // Recorded before the error is thrown, so a failing call counts as well.
        calls.push_back(engine::Time::frameCount());
        if (!error.empty()) throw std::runtime_error(error);
        // With two lists the first call reads index 0, the second index 1, and a third min(2, 1) =
        // 1 again.
        const size_t i = std::min(calls.size() - 1, mAnswers.size() - 1);
        results.insert(results.end(), mAnswers[i].begin(), mAnswers[i].end());
    }
    std::vector<int> calls;  // frame of each call
    std::string error;

private:
    std::vector<std::vector<bool>> mAnswers;
};

// Gives each test a new player, resource directory and root object. The script host starts only in
// tests that switch the root's mode to Develop; the others leave it in Browse and drive the
// sequence from C++.
class GameAppLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameGlobal::Reset();
        host::HostActivity::Reset();
        host::SocialSdk::Reset();
        // Starts out false so that a test can see the sequence switch it on in its last step.
        AssetBundleWorker::work2enabled = false;
        player = std::make_unique<engine::Player>();
        // The process id separates test processes running at the same time, and the serial
        // separates set-ups within one process, also when a test calls SetUp again itself.
        static std::atomic<int> serial{0};
        dir = std::filesystem::temp_directory_path() /
              ("quillon-appload-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        engine::Application::set_resourcesPath(dir.string());
        // The smallest script tree the start gets through: the two base scripts, the module list
        // and an `appload` module that counts its loads. A test that needs other behaviour
        // overwrites a file before the script host starts in the second frame.
        Write("lua/base/System/Global.bytes", "function traceback(msg) return debug.traceback(msg, 2) end");
        Write("lua/base/System/Main.bytes", "function Main() end");
        Write("lua/src/module.bytes", R"({"lua_core": {"files": []}, "appload": {"files": ["lua/src/appload"]}})");
        Write("lua/src/appload.bytes", "function Load() loadCount = (loadCount or 0) + 1 end");
        root = engine::GameObject::Create("GameApp");
        app = root->AddComponent<GameApp>();
        app->gamePlay = quillon::GameChoose::Browse;  // the test starts the sequence itself
    }

    void TearDown() override {
        player.reset();  // ends the sequence's routine before its state goes
        GameAppLoad::Reset();
        AssetBundleManager::Free();
        AssetBundleManager::mPkgAssetInfosDic.reset();
        AssetBundleManager::mResAssetInfos.reset();
        LuaToAddonMgr::Reset();
        host::SocialSdk::Reset();
        GameGlobal::Reset();
        // With an error code the removal does not throw, so a leftover directory cannot fail a
        // test.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    void Write(const std::string& name, const std::string& text) {
        const std::filesystem::path file = dir / name;
        // Creates the missing parent directories first, because opening the stream would not.
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }

    // Built-in materials "png/a" and "png/c".
    void WriteMaterialsAC() {
        Write("png/a.mat", R"({"shader": "a"})");
        Write("png/c.mat", R"({"shader": "c"})");
    }

    // The first frame has run the root object's start in Browse mode; from here on the
    // script host starts when the sequence reaches it.
    void StepFirstFrameThenEnableScripts() {
        player->Step(kFrame);
        app->gamePlay = quillon::GameChoose::Develop;
    }

    // A global of the main state as a number (0 when it is none).
    double ScriptNumber(const char* name) {
        lua_State* L = LuaToAddonMgr::m_L;
        // There is no state before the script host has started, so asking early is allowed and
        // gives 0.
        if (!L) return 0;
        lua_getglobal(L, name);
        const double v = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return v;
    }

    // Runs frames until the application has started; the number of frames run.
    int StepUntilStarted(int limit = 20) {
        // The flag is read after each frame, so the result is at least 1 even if it was set
        // beforehand. Running out of frames gives -1. Frames stepped before the call are not
        // included.
        for (int i = 1; i <= limit; ++i) {
            player->Step(kFrame);
            if (GameGlobal::IsAppStarted) return i;
        }
        return -1;
    }

    std::unique_ptr<engine::Player> player;
    std::filesystem::path dir;
    engine::GameObject* root = nullptr;
    GameApp* app = nullptr;
};

// Follows the sequence through its four frames and checks after each that its own step has run and
// the next has not.
TEST_F(GameAppLoadTest, StepsRunOneAFrameAndFinishInTheFrameOfStep4WithoutTicker) {
    testsupport::LogCapture log;
    GameAppLoad::StartLoad();
    ASSERT_NE(GameAppLoad::mInstance, nullptr);
    EXPECT_FALSE(log.Has("[GameAppLoad] basic init done"));

    StepFirstFrameThenEnableScripts();
    EXPECT_TRUE(log.Has("[GameAppLoad] basic init done"));
    EXPECT_EQ(engine::QualitySettings::vSyncCount(), 1);
    EXPECT_EQ(LuaToAddonMgr::mScriptMgr, nullptr);

    player->Step(kFrame);
    ASSERT_NE(LuaToAddonMgr::mScriptMgr, nullptr) << "the script host starts in step 2";
    // The module is registered in step 2 but not loaded until step 3.
    EXPECT_EQ(LuaToAddonMgr::mAddons->at("appload")->m_LoadState, LuaToAddonMgr::AddonStruct::State::None);

    player->Step(kFrame);
    EXPECT_EQ(ScriptNumber("loadCount"), 0) << "Load runs in the module's own table";
    EXPECT_EQ(LuaToAddonMgr::GetModule(LuaToAddonMgr::m_L, "appload")->m_LoadState,
              LuaToAddonMgr::AddonStruct::State::Loaded);
    lua_State* L = LuaToAddonMgr::m_L;
    lua_getglobal(L, "appload");
    lua_getfield(L, -1, "loadCount");
    EXPECT_EQ(lua_tonumber(L, -1), 1) << "appload.Load ran in step 3";
    // Takes the module table and the field off again; the check at the end expects the script
    // stack to be empty.
    lua_pop(L, 2);
    EXPECT_FALSE(AssetBundleWorker::work2enabled);
    EXPECT_FALSE(GameGlobal::IsAppStarted);

    player->Step(kFrame);
    EXPECT_TRUE(AssetBundleWorker::work2enabled);
    EXPECT_TRUE(GameGlobal::IsAppStarted);
    EXPECT_EQ(GameAppLoad::mInstance, nullptr);
    // Four frames of 20ms since StartLoad.
    EXPECT_EQ(log.Count("GameAppLoad: total time : 80ms"), 1) << log.Dump();
    EXPECT_EQ(log.Count("[GameAppLoad] basic init done"), 1);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(GameAppLoadTest, ScriptTickerIsCalledUntilItAnswersTrue) {
    testsupport::LogCapture log;
    // Only the last result decides. The first two calls end in false, though they begin with true;
    // the third ends in a string, which counts as true in Lua although false and nil precede it.
    Write("lua/src/appload.bytes", R"(
        calls = 0
        function Load()
            Quillon.AppLoad_SetTicker(function()
                calls = calls + 1
                if calls < 3 then return true, false end
                return false, nil, 'done'
            end)
        end
    )");
    GameAppLoad::StartLoad();
    StepFirstFrameThenEnableScripts();
    // The first frame has already run, so five more reach frame 6, the third tick.
    EXPECT_EQ(StepUntilStarted(), 5) << "ticked in frames 4, 5 and 6";
    lua_State* L = LuaToAddonMgr::m_L;
    lua_getglobal(L, "appload");
    lua_getfield(L, -1, "calls");
    EXPECT_EQ(lua_tonumber(L, -1), 3);
    lua_pop(L, 2);
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_FALSE(log.Has("[GameAppLoad] error"));
}

TEST_F(GameAppLoadTest, ScriptTickerErrorIsLoggedWithTheScriptsText) {
    testsupport::LogCapture log;
    Write("lua/src/appload.bytes", R"(
        function Load()
            Quillon.AppLoad_SetTicker(function() error('ticker broke') end)
        end
    )");
    GameAppLoad::StartLoad();
    StepFirstFrameThenEnableScripts();
    // Frame 4 is the first tick. Its error ends the wait at once instead of being repeated every
    // frame.
    EXPECT_EQ(StepUntilStarted(), 3);
    EXPECT_EQ(log.Count("[GameAppLoad] error "), 1) << log.Dump();
    EXPECT_TRUE(log.Has("ticker broke"));
    EXPECT_EQ(lua_gettop(LuaToAddonMgr::m_L), 0);
}

TEST_F(GameAppLoadTest, TickerIsCalledEveryFrameUntilItsLastResultIsTrue) {
    struct Case {
        const char* what;
        std::vector<std::vector<bool>> answers;
        int calls;  // frames 4, 5, ... after StartLoad
    };
    // Each inner list is the answer to one call. An answer with no value counts as finished, so a
    // ticker that returns nothing does not hold up the start.
    const Case cases[] = {
        {"true at once", {{true}}, 1},
        {"false then true in one answer", {{false, true}}, 1},
        {"no value", {{}}, 1},
        {"true then false in one answer", {{true, false}, {true}}, 2},
        {"false twice", {{false}, {false}, {true}}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case needs a new player and sequence, so the fixture is taken down and set up
        // again within the test.
        TearDown();
        SetUp();
        const int startFrame = engine::Time::frameCount();
        GameAppLoad::StartLoad();
        auto ticker = std::make_shared<FakeTicker>(c.answers);
        GameAppLoad::AppLoad_SetTicker(ticker);

        // Three set-up frames and then one frame for each call. The case "false twice" makes 3
        // calls and starts in frame 6, with its calls in frames 4, 5 and 6 after StartLoad.
        EXPECT_EQ(StepUntilStarted(), 3 + c.calls);
        std::vector<int> expected;
        for (int i = 0; i < c.calls; ++i) expected.push_back(startFrame + 4 + i);
        EXPECT_EQ(ticker->calls, expected);
        // The local handle is the last one left.
        EXPECT_EQ(ticker.use_count(), 1) << "the sequence released its handle";
        EXPECT_EQ(GameAppLoad::mInstance, nullptr);
    }
}

TEST_F(GameAppLoadTest, ThrowingTickerLogsTheErrorAndStillFinishes) {
    testsupport::LogCapture log;
    GameAppLoad::StartLoad();
    auto ticker = std::make_shared<FakeTicker>(std::vector<std::vector<bool>>{{false}});
    ticker->error = "attempt to index a nil value";
    GameAppLoad::AppLoad_SetTicker(ticker);
    // With the local handle reset, the sequence is the only owner, so expiry at the end proves
    // that it let go after the error too.
    const std::weak_ptr<FakeTicker> handle = ticker;
    ticker.reset();

    // Three set-up frames and the single tick that throws.
    EXPECT_EQ(StepUntilStarted(), 4);
    EXPECT_TRUE(GameGlobal::IsAppStarted);
    EXPECT_EQ(log.Count("[GameAppLoad] error "), 1) << log.Dump();
    EXPECT_TRUE(log.Has("attempt to index a nil value"));
    EXPECT_EQ(log.Count("GameAppLoad: total time : "), 1);
    EXPECT_TRUE(handle.expired()) << "the ticker handle is released";
}

TEST_F(GameAppLoadTest, TickerClearedWhileTickingEndsTheWait) {
    GameAppLoad::StartLoad();
    auto ticker = std::make_shared<FakeTicker>(std::vector<std::vector<bool>>{{false}});
    GameAppLoad::AppLoad_SetTicker(ticker);
    // Frames 4 and 5 are the two ticks.
    player->StepFrames(5, kFrame);
    EXPECT_EQ(ticker->calls.size(), 2u);
    EXPECT_FALSE(GameGlobal::IsAppStarted);

    // Without a ticker there is nothing left to wait for: the next frame finishes the start and
    // does not call the old one again.
    GameAppLoad::AppLoad_SetTicker(nullptr);
    player->Step(kFrame);
    EXPECT_TRUE(GameGlobal::IsAppStarted);
    EXPECT_EQ(ticker->calls.size(), 2u);
}

TEST_F(GameAppLoadTest, RequestsAreCollectedInPostingOrder) {
    testsupport::LogCapture log;
    WriteMaterialsAC();
    AssetBundleWorker::Init();
    GameAppLoad::StartLoad();
    const std::vector<std::string> names{"png/a", "png/b", "png/c"};
    // The result is the number of requests posted so far, not the number in this call, which is
    // why one more post further down gives 4. A script can pass it on to AppLoad_WaitRequest as
    // the count to wait for.
    EXPECT_EQ(GameAppLoad::AppLoad_PostRequest(names), 3);
    EXPECT_EQ(GameAppLoad::AppLoad_PostRequest(std::vector<std::string>{}), 0) << "an empty table posts nothing";
    EXPECT_EQ(AssetBundleManager::RequestCount(), 3);
    GameAppLoad& load = *GameAppLoad::mInstance;
    // Nothing has been loaded yet, as no frame has run since the posts.
    EXPECT_FALSE(GameAppLoad::AppLoad_WaitRequest(1));
    EXPECT_TRUE(GameAppLoad::AppLoad_WaitRequest(0)) << "0 is always reached";

    int frames = 0;
    // Polling is what collects finished requests, so the loop asks before each frame. The limit
    // keeps a load that hangs from blocking the test run.
    while (!GameAppLoad::AppLoad_WaitRequest(3) && frames < 10) {
        player->Step(kFrame);
        ++frames;
    }
    ASSERT_LT(frames, 10) << "the loads never finished";
    EXPECT_EQ(load.mRequestIndex, 3);
    // Collecting lets go of the request and keeps just the loaded asset in the entry.
    for (const auto& info : load.mRequestInfos) EXPECT_EQ(info.request, nullptr);
    ASSERT_NE(load.mRequestInfos[0].assetGo.get(), nullptr);
    EXPECT_EQ(load.mRequestInfos[0].assetGo->name(), "a");
    EXPECT_EQ(load.mRequestInfos[1].assetGo.get(), nullptr) << "a load that produced nothing still counts";
    ASSERT_NE(load.mRequestInfos[2].assetGo.get(), nullptr);
    EXPECT_EQ(load.mRequestInfos[2].assetGo->name(), "c");
    EXPECT_EQ(log.Count("Asset Error : Commit null png/b"), 1) << log.Dump();
    // Only three were posted, so a fourth cannot be reached, although nothing is pending.
    EXPECT_FALSE(GameAppLoad::AppLoad_WaitRequest(4));
    EXPECT_EQ(AssetBundleManager::RequestCount(), 0);

    EXPECT_EQ(GameAppLoad::AppLoad_PostRequest(std::vector<std::string>{"png/d"}), 4);
    EXPECT_EQ(GameAppLoad::AppLoad_PostRequest(std::vector<std::string>{}), 0) << "even after earlier posts";
}

TEST_F(GameAppLoadTest, LaterRequestsWaitForAnEarlierOneThatFinishesLast) {
    testsupport::LogCapture log;
    WriteMaterialsAC();
    AssetBundleManager::Init();
    AssetBundleWorker::Init();
    AssetBundleWorker::mInstance->StopThread();  // the package read waits until flushed
    // Marked by hand as raw data from a package, so that its load goes to the worker and stays
    // pending while the worker's thread is stopped. The built-in materials finish without it.
    auto slow = AssetBundleManager::GetAssetInfo("pkg/slow");
    slow->mSourceType = quillon::SourceType::Package;
    slow->mFileType = static_cast<uint8_t>(quillon::Lumo3FileType::Raw);
    GameAppLoad::StartLoad();
    const std::vector<std::string> names{"png/a", "", "pkg/slow", "png/c"};
    // Four names but three requests: the empty name fails and takes no entry, which puts "png/c"
    // at index 2.
    EXPECT_EQ(GameAppLoad::AppLoad_PostRequest(names), 3);
    EXPECT_EQ(log.Count("[GameAppLoad] PostRequest, failed LoadAsync, "), 1) << log.Dump();
    GameAppLoad& load = *GameAppLoad::mInstance;
    ASSERT_EQ(load.mRequestInfos.size(), 3u) << "the failed post does not count";

    for (int i = 0; i < 5 && !load.mRequestInfos[2].request->IsDone(); ++i) player->Step(kFrame);
    ASSERT_TRUE(load.mRequestInfos[2].request->IsDone()) << "the third has finished";
    // Collection stops at the first unfinished request. "png/a" is taken and the index stays at 1,
    // even though "png/c" behind it is done.
    EXPECT_FALSE(GameAppLoad::AppLoad_WaitRequest(2));
    EXPECT_EQ(load.mRequestIndex, 1);
    EXPECT_NE(load.mRequestInfos[2].request, nullptr) << "not collected before the second";

    AssetBundleWorker::Flush(1);
    // Once the package read is flushed, one call collects both the second and the third, with no
    // frame in between.
    EXPECT_TRUE(GameAppLoad::AppLoad_WaitRequest(3));
    EXPECT_EQ(load.mRequestIndex, 3);
    EXPECT_EQ(load.mRequestInfos[2].assetGo->name(), "c");
    AssetBundleWorker::mInstance->StartThread();
}

TEST_F(GameAppLoadTest, ScriptDrivenStartWaitsForItsRequests) {
    // What `appload` does: post its loads, set up the pools and a ticker that waits for them.
    Write("lua/src/appload.bytes", R"(
        function Load()
            posted = Quillon.AppLoad_PostRequest({'ScenesList/1/index', 'SpritesList/ui'})
            pooled = Quillon.PoolManager_LoadData()
            root = Quillon.AppLoad_GetInstance()
            Quillon.AppLoad_SetTicker(function() return Quillon.AppLoad_WaitRequest(2) end)
        end
    )");
    testsupport::LogCapture log;
    GameAppLoad::StartLoad();
    StepFirstFrameThenEnableScripts();
    // Reaches frame 4, where the ticker has been asked but the two loads are still open, so the
    // start has to wait.
    player->StepFrames(3, kFrame);
    EXPECT_FALSE(GameGlobal::IsAppStarted);
    // Comes from the script's call to PoolManager_LoadData.
    EXPECT_EQ(host::SocialSdk::activateCount(), 1);
    lua_State* L = LuaToAddonMgr::m_L;
    lua_getglobal(L, "appload");
    lua_getfield(L, -1, "posted");
    EXPECT_EQ(lua_tonumber(L, -1), 2);
    // Each field read pushes a value, so the module table moves from -1 to -2 and then to -3.
    lua_getfield(L, -2, "pooled");
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_getfield(L, -3, "root");
    EXPECT_EQ(quillon::LuaRgsHelper::Get<engine::GameObject*>(-1), root);
    lua_settop(L, 0);

    // Neither name exists: both loads end with nothing, each logs its commit error once,
    // and the wait still completes.
    EXPECT_GE(StepUntilStarted(10), 0);
    EXPECT_TRUE(GameGlobal::IsAppStarted);
    EXPECT_EQ(log.Count("Asset Error : Commit null SpritesList/ui"), 1) << log.Dump();
    EXPECT_EQ(log.Count("Asset Error : Commit null ScenesList/1/index"), 1) << log.Dump();
}

TEST_F(GameAppLoadTest, AfterTheFinishTheScriptFunctionsDoNothing) {
    testsupport::LogCapture log;
    GameAppLoad::StartLoad();
    // Called before any frame has run, hence the 0ms in the log. It sets the started flag but
    // leaves the sequence running.
    GameAppLoad::AppLoad_SetStarted(true);
    EXPECT_TRUE(GameGlobal::IsAppStarted);
    EXPECT_EQ(log.Count("AppLoad start time : 0ms"), 1) << log.Dump();
    ASSERT_EQ(StepUntilStarted(), 1);  // already set by the script
    // Together with the frame above this makes four, the length of a sequence without a ticker, so
    // the instance is gone afterwards.
    player->StepFrames(3, kFrame);
    ASSERT_EQ(GameAppLoad::mInstance, nullptr);

    log.Clear();
    // With no sequence each count is taken as reached, so a script that still polls does not wait
    // forever.
    EXPECT_TRUE(GameAppLoad::AppLoad_WaitRequest(5));
    EXPECT_EQ(GameAppLoad::AppLoad_PostRequest(std::vector<std::string>{"png/late"}), 0);
    EXPECT_EQ(AssetBundleManager::RequestCount(), 0);
    auto late = std::make_shared<FakeTicker>(std::vector<std::vector<bool>>{{false}});
    GameAppLoad::AppLoad_SetTicker(late);
    // Still writes the flag, but without a sequence there is no start time to log.
    GameAppLoad::AppLoad_SetStarted(false);
    EXPECT_FALSE(GameGlobal::IsAppStarted);
    player->StepFrames(2, kFrame);
    EXPECT_TRUE(late->calls.empty());
    EXPECT_FALSE(log.Has("AppLoad start time")) << log.Dump();
    // The root object comes back even though the sequence has ended.
    EXPECT_EQ(GameAppLoad::AppLoad_GetInstance(), root);
}

// An exception in step 2 leaves the routine itself: no later step runs, no total time is logged
// and the application never counts as started. Errors in the module's Load or in a ticker are
// handled less strictly, as the tests for them show.
TEST_F(GameAppLoadTest, ExceptionInASetUpStepEndsTheSequenceForGood) {
    testsupport::LogCapture log;
    Write("lua/base/System/Main.bytes", "function Main() error('System.Main failed') end");
    GameAppLoad::StartLoad();
    StepFirstFrameThenEnableScripts();
    EXPECT_EQ(StepUntilStarted(10), -1);
    EXPECT_FALSE(GameGlobal::IsAppStarted);
    EXPECT_EQ(log.Count("BoostCoroutine GameAppLoad Error : "), 1) << log.Dump();
    EXPECT_TRUE(log.Has("System.Main failed"));
    EXPECT_FALSE(log.Has("GameAppLoad: total time"));
    EXPECT_FALSE(AssetBundleWorker::work2enabled);
}

// Load is called through a guarded script call, which logs the error and returns, so the sequence
// goes on as if the module had set no ticker.
TEST_F(GameAppLoadTest, ErrorInAppLoadDoesNotStopTheSequence) {
    testsupport::LogCapture log;
    Write("lua/src/appload.bytes", "function Load() error('appload.lua:3') end");
    GameAppLoad::StartLoad();
    StepFirstFrameThenEnableScripts();
    // Frames 2 to 4, the same length as an undisturbed start.
    EXPECT_EQ(StepUntilStarted(), 3);
    EXPECT_EQ(log.Count("failed call lua function : "), 1) << log.Dump();
    EXPECT_TRUE(log.Has("appload.lua:3"));
    EXPECT_FALSE(log.Has("BoostCoroutine"));
}

TEST_F(GameAppLoadTest, UncollectedRequestsAreReleasedWithTheSequence) {
    GameAppLoad::StartLoad();
    EXPECT_EQ(GameAppLoad::AppLoad_PostRequest(std::vector<std::string>{"png/never"}), 1);
    // Kept as a plain pointer: finished requests go back to a pool and are not deleted, so their
    // fields can still be read after the sequence has gone.
    quillon::Request* r = GameAppLoad::mInstance->mRequestInfos[0].request;
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(StepUntilStarted(), 4);
    // The load may still be running when the sequence lets go of it. These frames let it finish,
    // which has to happen before the request can return to its pool.
    player->StepFrames(3, kFrame);
    // Let go with the sequence and, once finished, back in its pool.
    EXPECT_EQ(r->RefCount, 0);
    EXPECT_EQ(r->mAssetInfo, nullptr);
    EXPECT_EQ(AssetBundleManager::RequestCount(), 0);
}

TEST_F(GameAppLoadTest, AQuitDuringTheStartLetsGoOfWhatTheSequenceAndTheTableLoadHold) {
    // Left to static destruction, both would hand their requests back to pools already gone.
    auto ticker = std::make_shared<FakeTicker>(std::vector<std::vector<bool>>{{false}});
    GameAppLoad::StartLoad();
    GameAppLoad::AppLoad_SetTicker(ticker);
    ASSERT_EQ(GameAppLoad::AppLoad_PostRequest(std::vector<std::string>{"png/never"}), 1);
    quillon::Request* posted = GameAppLoad::mInstance->mRequestInfos[0].request;
    // A second request that is not part of the sequence; the table load below takes it over.
    quillon::Request* read = AssetBundleManager::LoadAsync("png/other");
    ASSERT_NE(read, nullptr);
    // Waits until both requests are done and the ticker has been called, so that the quit meets a
    // sequence in mid-wait holding finished but uncollected requests.
    for (int i = 0; i < 10 && !(posted->IsDone() && read->IsDone() && !ticker->calls.empty()); ++i) {
        player->Step(kFrame);
    }
    ASSERT_TRUE(posted->IsDone() && read->IsDone());
    ASSERT_FALSE(ticker->calls.empty()) << "the sequence is ticking";
    // A table load still holding a finished read, as one stopped between two tables does.
    auto tables = std::make_shared<quillon::MBLoadAssistor>();
    tables->mTableInfos.emplace_back().filesReq.push_back(read);
    quillon::MBLoadAssistor::mInstance = std::move(tables);

    // Quitting must clear both static owners while the request pools still exist.
    player->Quit();
    EXPECT_EQ(GameAppLoad::mInstance, nullptr);
    EXPECT_EQ(quillon::MBLoadAssistor::mInstance, nullptr);
    EXPECT_EQ(ticker.use_count(), 1) << "the ticker handle is let go";
    for (quillon::Request* r : {posted, read}) {
        EXPECT_EQ(r->RefCount, 0);
        EXPECT_EQ(r->mAssetInfo, nullptr) << "back in its pool";
    }
}

TEST_F(GameAppLoadTest, SocialSdkIsInitialisedOnceAndActivatedOnEverySetUp) {
    testsupport::LogCapture log;
    EXPECT_TRUE(GameAppLoad::PoolManager_LoadData());
    EXPECT_EQ(host::SocialSdk::initCount(), 1);
    EXPECT_EQ(host::SocialSdk::activateCount(), 1);
    // The second set-up finds the SDK initialised, so it skips that part and only activates again.
    EXPECT_TRUE(GameAppLoad::PoolManager_LoadData());
    EXPECT_EQ(host::SocialSdk::initCount(), 1);
    EXPECT_EQ(host::SocialSdk::activateCount(), 2);

    // Hiding the game, as the SDK does while it covers the screen, stops game time; showing it
    // again restores the normal speed.
    host::SocialSdk::SetGameShown(false);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    host::SocialSdk::SetGameShown(true);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_FALSE(log.Has("Failed to Initialize"));
}

TEST_F(GameAppLoadTest, SocialSdkActivatesOnlyWhenItsInitialisationSucceeds) {
    testsupport::LogCapture log;
    // Holds back the result of the initialisation until CompleteInit, so the test can look at the
    // state in between.
    host::SocialSdk::deferInit = true;
    GameAppLoad::PoolManager_LoadData();
    EXPECT_EQ(host::SocialSdk::activateCount(), 0) << "not before the initialisation ends";
    host::SocialSdk::CompleteInit();
    EXPECT_EQ(host::SocialSdk::activateCount(), 1);

    // Clears the counts and the initialised state, so the failing case starts from zero.
    host::SocialSdk::Reset();
    host::SocialSdk::initSucceeds = false;
    GameAppLoad::PoolManager_LoadData();
    EXPECT_EQ(host::SocialSdk::activateCount(), 0);
    EXPECT_EQ(log.Count("Failed to Initialize the Social SDK"), 1);
    GameAppLoad::PoolManager_LoadData();  // still not initialised: tries again
    // One failed attempt and one retry.
    EXPECT_EQ(host::SocialSdk::initCount(), 2);
}

TEST_F(GameAppLoadTest, ResidentAssetsLoadInTheirOrderAndAlwaysAnswerTrue) {
    using quillon::GameResident;
    AssetBundleManager::Init();
    testsupport::LogCapture log;
    EXPECT_TRUE(GameResident::LoadToGame()) << "even with nothing found";
    // The load order is not exposed, so it is read from the log: with no files present each asset
    // leaves one commit error ending in its name, and cutting off the fixed prefix leaves that
    // name.
    std::vector<std::string> order;
    for (const auto& line : log.lines()) {
        constexpr std::string_view kMissing = "Asset Error : Commit null ";
        if (const size_t at = line.text.find(kMissing); at != std::string::npos) {
            order.push_back(line.text.substr(at + kMissing.size()));
        }
    }
    EXPECT_EQ(order, (std::vector<std::string>{"font-stable/LETTERART-1002", "font-stable/LETTERART-2002",
                                               "font-stable/Display-Bold-JP", "font-stable/Display-Bold-US",
                                               "font-stable/Display-Bold-ZH", "font-stable/BRISKO-2001",
                                               "font-stable/BRISKO-2001-Gray"}));
    EXPECT_EQ(GameResident::LETTERART_1002.get(), nullptr);

    // A second round with a manager set up again after the files were written. Two of the seven
    // assets now exist; the others must stay null without keeping these two from loading.
    AssetBundleManager::Free();
    Write("font-stable/BRISKO-2001.txt", "brisko");
    Write("font-stable/Display-Bold-US.txt", "us");
    AssetBundleManager::Init();
    EXPECT_TRUE(GameResident::LoadToGame());
    ASSERT_NE(GameResident::BRISKO_2001.get(), nullptr);
    EXPECT_EQ(GameResident::BRISKO_2001->name(), "BRISKO-2001");
    // The member names differ from the file names: this one is filled from "Display-Bold-US".
    ASSERT_NE(GameResident::LETTERART_TTF_US.get(), nullptr);
    EXPECT_EQ(GameResident::LETTERART_TTF_JP.get(), nullptr);
    EXPECT_EQ(GameResident::BRISKO_2001_Gray.get(), nullptr);
}

}  // namespace
