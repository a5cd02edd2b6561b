/*
 * Drives the root component through a simulated player: a test builds the player, creates the root
 * object, steps frames of 0.02 s and then reads the static state, log lines and events left
 * behind. The order matters because creation, the first frame, later fixed steps and teardown each
 * do different work, and the checks sit between them to tell these apart. Much of the state is
 * static and outlives a player, so both fixtures reset it before and after a test. The second
 * fixture adds a content folder, since the first frame decides what to start from a configuration
 * package.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameApp.h"
#include "app/GameAppLoad.h"
#include "app/GameAppVers.h"
#include "app/GameGlobal.h"
#include "app/GameUpdater.h"
#include "app/LowMemoryManager.h"
#include "app/TcpClient.h"
#include "content/ContentFixture.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Player.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "host/AnalyticsSdk.h"
#include "host/HostActivity.h"
#include "platform/qv_gameware.h"
#include "support/LogCapture.h"
#include "tween/Tweens.h"
#include "ui/OrlUI2DParent.h"

namespace {

namespace fs = std::filesystem;
using engine::KeyCode;
using engine::RuntimePlatform;
using quillon::GameApp;
using quillon::GameChoose;
using quillon::GameGlobal;
using quillon::OrlUI2DParent;

// Text counted in the captured log; the count shows how often the queue was torn down, whichever
// path led there.
constexpr const char* kHttpDestroyNote = "[HTTPWrapMgr] destroy...";

// The root object as the first scene builds it: the mode is set before the object wakes.
GameApp* MakeRoot(GameChoose mode) {
    engine::GameObject* go = engine::GameObject::Create("GameApp");
    // Components added to an inactive object do not wake yet, so the mode can still be chosen
    // after AddComponent returns. Activating the object below is what runs the wake-up.
    go->SetActive(false);
    GameApp* app = go->AddComponent<GameApp>();
    app->gamePlay = mode;
    go->SetActive(true);
    return app;
}

// Clears the static state around each test and records raised UI events as text, the event name
// followed by its argument count, so "ZANTIVO_GAMEQUIT/0" is that event with no arguments.
class GameAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameGlobal::Reset();
        GameApp::gFixedTickCnt = 0;
        OrlUI2DParent::ResetDiagnostics();
        tween::Tweens::Reset();
        host::AnalyticsSdk::Reset();
        host::HostActivity::Reset();
        // The callback captures this fixture, so the id is kept and TearDown removes the observer
        // before the fixture goes away.
        mObserver = OrlUI2DParent::AddObserver([this](std::string_view name, std::span<const quillon::FWArg> args) {
            events.push_back(std::string(name) + "/" + std::to_string(args.size()));
        });
    }
    void TearDown() override {
        OrlUI2DParent::RemoveObserver(mObserver);
        GameGlobal::Reset();
        GameApp::gFixedTickCnt = 0;
    }

    std::vector<std::string> events;
    int mObserver = 0;
};

TEST_F(GameAppTest, BrowseDoesItsSetUpAndStartsNothingElse) {
    testsupport::LogCapture capture;
    engine::Player::Options options;
    // A fixed tick base makes the random seed predictable for the comparison below.
    options.tickBase = 12345;
    engine::Player player(options);
    // Must be set before the root is made, because creation derives the package path from it: the
    // last part, "data", gives way to "base.apk" in the same folder.
    engine::Application::set_dataPath("/opt/quillon/data");

    GameApp* app = MakeRoot(GameChoose::Browse);
    // Taken straight after creation. It can equal the first number after a fresh seeding only if
    // creation seeded the generator with 12345 and drew nothing from it afterwards.
    const uint32_t firstDraw = engine::Random::NextUInt();
    engine::Random::InitState(12345);  // seeded from the tick count at creation
    EXPECT_EQ(engine::Random::NextUInt(), firstDraw);

    EXPECT_EQ(GameApp::mInstance.get(), app);
    EXPECT_EQ(GameApp::GetRootObject(), app->gameObject());
    EXPECT_EQ(engine::Application::targetFrameRate(), 60);
    EXPECT_EQ(engine::Application::backgroundLoadingPriority(), engine::ThreadPriority::High);
    EXPECT_EQ(quillon::qv_gameware::dataPath, "/opt/quillon/base.apk");
    EXPECT_TRUE(tween::Tweens::initialized());
    EXPECT_TRUE(tween::Tweens::recycling());
    EXPECT_TRUE(tween::Tweens::safeMode());
    EXPECT_EQ(tween::Tweens::logBehaviour(), tween::LogBehaviour::Verbose);
    EXPECT_EQ(tween::Tweens::tweenerCapacity(), 1000);
    EXPECT_EQ(tween::Tweens::sequenceCapacity(), 400);
    EXPECT_NE(app->GetComponent<quillon::LowMemoryManager>(), nullptr);
    EXPECT_NE(app->GetComponent<quillon::GM_TOOL::TcpClient>(), nullptr);
    EXPECT_EQ(capture.Count("GameApp Awake"), 1);

    // Comparing a difference keeps the tick base out of the result: 30 frames of 0.02 s are 0.6 s,
    // or 600 ticks in milliseconds.
    const int32_t t0 = GameApp::GetTickCount();
    for (int i = 0; i < 30; ++i) player.Step(0.02f);
    EXPECT_EQ(GameApp::GetTickCount() - t0, 600);

    // Only the HTTP queue's routine runs, no platform holder was made, nothing else logged.
    EXPECT_EQ(player.ActiveRoutineCount(), 1u);
    EXPECT_TRUE(app->transform()->children().empty());
    // The single line allowed is the wake-up line counted above.
    EXPECT_EQ(capture.lines().size(), 1u) << capture.Dump();
    EXPECT_FALSE(host::HostActivity::WasCalled("CheckForConsent"));
    EXPECT_FALSE(GameGlobal::IsAppStarted);
}

// Several quit keys pressed in one frame still raise one event, and which keys count depends on
// the platform.
TEST_F(GameAppTest, QuitKeysRaiseOneEventPerFrameOnAndroidAndTheEditors) {
    struct Case {
        RuntimePlatform platform;
        std::vector<KeyCode> keys;
        size_t events;
    };
    // The Android rows accept Escape, Menu and Home, alone or together. The editor rows accept
    // Escape or Menu but not Home, and the iPhone and desktop player rows raise nothing.
    const Case cases[] = {
        {RuntimePlatform::Android, {KeyCode::Escape, KeyCode::Menu}, 1},
        {RuntimePlatform::Android, {KeyCode::Home, KeyCode::Escape, KeyCode::Menu}, 1},
        {RuntimePlatform::Android, {KeyCode::Home}, 1},
        {RuntimePlatform::Android, {KeyCode::Space}, 0},
        {RuntimePlatform::Android, {}, 0},
        {RuntimePlatform::WindowsEditor, {KeyCode::Escape}, 1},
        {RuntimePlatform::OSXEditor, {KeyCode::Menu}, 1},
        {RuntimePlatform::LinuxEditor, {KeyCode::Home}, 0},
        {RuntimePlatform::IPhonePlayer, {KeyCode::Home}, 0},
        {RuntimePlatform::WindowsPlayer, {KeyCode::Home, KeyCode::Escape, KeyCode::Menu}, 0},
        {RuntimePlatform::LinuxPlayer, {KeyCode::Escape}, 0},
    };
    for (const Case& c : cases) {
        // Each row gets its own player, and the platform is set before the root exists, so no key
        // state or platform carries over from the row before.
        engine::Player player;
        engine::Application::set_platform(c.platform);
        MakeRoot(GameChoose::Browse);
        // One frame runs without keys so that whatever start-up raises is cleared and only the
        // injected keys are counted.
        player.Step(0.02f);
        events.clear();
        for (KeyCode k : c.keys) engine::Input::InjectKeyDown(k);
        player.Step(0.02f);
        EXPECT_EQ(events.size(), c.events) << static_cast<int>(c.platform) << " keys " << c.keys.size();
        for (const std::string& e : events) EXPECT_EQ(e, "ZANTIVO_GAMEQUIT/0");
        player.Step(0.02f);  // a press counts for its own frame only
        EXPECT_EQ(events.size(), c.events);
    }
}

// The counter moves only while the started flag is set. On reaching 30 it triggers a sweep and
// returns to zero.
TEST_F(GameAppTest, BackgroundSweepRunsEveryThirtiethFixedStepAfterStart) {
    engine::Player player;
    MakeRoot(GameChoose::Browse);
    for (int i = 0; i < 100; ++i) player.Step(0.02f);  // one fixed step a frame; still loading
    EXPECT_EQ(OrlUI2DParent::sweepCount(), 0);
    EXPECT_EQ(GameApp::gFixedTickCnt, 0u);

    GameGlobal::IsAppStarted = true;
    std::vector<int> sweepSteps;
    // 95 steps hold three full rounds, at 30, 60 and 90, and leave 95 - 90 = 5 on the counter.
    for (int step = 1; step <= 95; ++step) {
        const int before = OrlUI2DParent::sweepCount();
        player.Step(0.02f);
        // A change in the sweep count marks the exact step, so a sweep that came early or late
        // would show in the list.
        if (OrlUI2DParent::sweepCount() != before) sweepSteps.push_back(step);
    }
    EXPECT_EQ(sweepSteps, (std::vector<int>{30, 60, 90}));
    EXPECT_EQ(GameApp::gFixedTickCnt, 5u);

    // Clearing the flag pauses the count; it resumes from the held value.
    GameGlobal::IsAppStarted = false;
    for (int i = 0; i < 50; ++i) player.Step(0.02f);
    EXPECT_EQ(GameApp::gFixedTickCnt, 5u);
    GameGlobal::IsAppStarted = true;
    // From the held 5, 24 more steps reach 29 and must not sweep. The next one reaches 30, gives
    // the fourth sweep and zeroes the counter. Had the pause cleared the counter, this sweep would
    // come five steps later.
    for (int i = 0; i < 24; ++i) player.Step(0.02f);
    EXPECT_EQ(OrlUI2DParent::sweepCount(), 3);
    player.Step(0.02f);
    EXPECT_EQ(OrlUI2DParent::sweepCount(), 4);
    EXPECT_EQ(GameApp::gFixedTickCnt, 0u);
}

// Quitting and then destroying the player are two chances to tear the queue down, and only one may
// take effect.
TEST_F(GameAppTest, HttpQueueIsDestroyedOnceOnQuitThenDestroy) {
    testsupport::LogCapture capture;
    {
        engine::Player player;
        MakeRoot(GameChoose::Browse);
        player.Step(0.02f);
        EXPECT_EQ(capture.Count(kHttpDestroyNote), 0);
        // Quit sets the exit flag, releases the analytics once and destroys the scene, all before
        // it returns, as the checks inside this scope show.
        player.Quit();
        EXPECT_TRUE(GameGlobal::IsAppExit);
        EXPECT_EQ(host::AnalyticsSdk::releasedCount(), 1);
        EXPECT_EQ(GameApp::mInstance.get(), nullptr);  // the root object went with the scene
    }
    // Counted again after the player itself is gone, to show that its destruction adds no second
    // teardown.
    EXPECT_EQ(capture.Count(kHttpDestroyNote), 1) << capture.Dump();
}

// Without a quit, the root's own destruction must tear the queue down, while the exit flag and the
// analytics release stay tied to quitting.
TEST_F(GameAppTest, HttpQueueIsDestroyedOnceWithoutQuit) {
    testsupport::LogCapture capture;
    {
        engine::Player player;
        GameApp* app = MakeRoot(GameChoose::Browse);
        player.Step(0.02f);
        engine::Object::Destroy(app->gameObject());  // the first scene unloaded
        // Gives the destroy request a frame to complete before its effects are checked.
        player.Step(0.02f);
        EXPECT_EQ(capture.Count(kHttpDestroyNote), 1);
        EXPECT_FALSE(GameGlobal::IsAppExit);
        EXPECT_EQ(host::AnalyticsSdk::releasedCount(), 0);
        EXPECT_EQ(GameApp::GetRootObject(), nullptr);
    }
    // The player's end finds the root already gone, so the count stays at one.
    EXPECT_EQ(capture.Count(kHttpDestroyNote), 1) << capture.Dump();

    // A player torn down without a quit takes the root object with it the same way.
    capture.Clear();
    {
        engine::Player player;
        MakeRoot(GameChoose::Browse);
        player.Step(0.02f);
    }
    EXPECT_EQ(capture.Count(kHttpDestroyNote), 1) << capture.Dump();
}

// The set-up steps can be called again without making their holders twice: two calls still leave
// four children, in a fixed order.
TEST_F(GameAppTest, PreInitStepsMakeTheirHoldersOnceUnderTheRoot) {
    engine::Player player;
    GameApp* app = MakeRoot(GameChoose::Browse);
    GameApp::PreIAPDoInit();
    GameApp::PreIAPDoInit();
    std::vector<std::string> names;
    for (engine::Transform* child : app->transform()->children()) names.push_back(child->gameObject()->name());
    EXPECT_EQ(names, (std::vector<std::string>{"iap_android", "ConsentGDPRMgr", "CloudAnalyticsMgr", "MobileAdsMgr"}));

    // Creation has already set the frame rate to 60, so reading 30 afterwards shows that the
    // quality step applies this field over it.
    GameGlobal::FPS = 30;
    GameApp::PreQualityDoInit();
    EXPECT_EQ(engine::QualitySettings::vSyncCount(), 1);
    EXPECT_EQ(engine::Application::targetFrameRate(), 30);
    EXPECT_TRUE(engine::Application::runInBackground());
    EXPECT_EQ(engine::Screen::sleepTimeout(), engine::Screen::SleepTimeoutNeverSleep);
}

// Checks order rather than end state. A log hook takes a snapshot at the moment of the wake-up
// line, which divides the set-up that must be finished from the HTTP routine that must not have
// started.
TEST_F(GameAppTest, CreationSetsUpEverythingBeforeItsLogLineAndTheHttpQueueAfter) {
    engine::Player player;
    // These values, and the cleared package path, differ from what creation sets, so a match in
    // the snapshot cannot be left over from earlier.
    engine::Application::set_targetFrameRate(-1);
    engine::Application::set_backgroundLoadingPriority(engine::ThreadPriority::Low);
    engine::Application::set_dataPath("/opt/quillon/data");
    quillon::qv_gameware::dataPath.clear();
    // A recorder of the set-up: what is in place when the root object logs its wake-up.
    struct AtLog {
        bool seen = false;
        bool instance = false, frameRate = false, priority = false, packagePath = false, tweens = false;
        std::vector<std::string> components;
        size_t routines = 0;
    } at;
    testsupport::LogCapture capture;
    // The hook runs inside the log call, so it sees the state in the middle of creation, which no
    // check after MakeRoot could.
    const int hook = engine::Debug::AddLogHook([&](std::string_view text, std::string_view, engine::LogType) {
        // Only the first wake-up line counts; later ones must not overwrite the snapshot.
        if (at.seen || text.find("GameApp Awake") == std::string_view::npos) return;
        at.seen = true;
        GameApp* app = GameApp::mInstance.get();
        at.instance = app != nullptr;
        at.frameRate = engine::Application::targetFrameRate() == 60;
        at.priority = engine::Application::backgroundLoadingPriority() == engine::ThreadPriority::High;
        at.packagePath = quillon::qv_gameware::dataPath == "/opt/quillon/base.apk";
        at.tweens = tween::Tweens::initialized() && tween::Tweens::tweenerCapacity() == 1000;
        // A missing instance then shows up as a failed check below instead of a crash inside the
        // hook.
        if (app) {
            for (engine::Component* c : app->gameObject()->components()) {
                at.components.emplace_back(c->GetType().Name());
            }
        }
        at.routines = player.ActiveRoutineCount();
    });
    MakeRoot(GameChoose::Browse);
    // The hook refers to local variables, so it is removed before they go out of scope.
    engine::Debug::RemoveLogHook(hook);
    // Without a snapshot the flags below would all be false and point to the wrong cause.
    ASSERT_TRUE(at.seen);
    EXPECT_TRUE(at.instance);
    EXPECT_TRUE(at.frameRate);
    EXPECT_TRUE(at.priority);
    EXPECT_TRUE(at.packagePath);
    EXPECT_TRUE(at.tweens);
    EXPECT_EQ(at.components, (std::vector<std::string>{"Transform", "GameApp", "LowMemoryManager", "TcpClient"}))
        << "the low-memory watcher, then the developer-tool link";
    EXPECT_EQ(at.routines, 0u) << "the HTTP queue comes after the line";
    EXPECT_EQ(player.ActiveRoutineCount(), 1u);
}

// The first frame reads the version configuration before it starts the load sequence.
class GameAppFirstFrameTest : public contenttest::ContentFixture {
protected:
    // The base lays out the content folders first; then the statics that the first frame reads or
    // changes are cleared.
    void SetUp() override {
        ContentFixture::SetUp();
        GameGlobal::Reset();
        GameApp::gFixedTickCnt = 0;
        tween::Tweens::Reset();
        quillon::GameAppVers::Reset();
        quillon::GameUpdater::Reset();
    }
    void TearDown() override {
        // Statics are reset while the content folders still exist, and the base takes those down
        // last.
        quillon::GameUpdater::Reset();
        quillon::GameAppVers::Reset();
        GameGlobal::Reset();
        GameApp::gFixedTickCnt = 0;
        ContentFixture::TearDown();
    }
};

TEST_F(GameAppFirstFrameTest, DevelopStartsTheLoadSequenceAndUpdaterTheUpdateScreen) {
    struct Case {
        GameChoose mode;
        bool config;
        bool starts;
    };
    // The updater case has no update bundle: the screen does not come, and the game waits for it.
    const Case cases[] = {{GameChoose::Develop, true, true},
                          {GameChoose::Develop, false, false},
                          {GameChoose::Updater, true, false},
                          {GameChoose::Browse, true, false}};
    for (const Case& c : cases) {
        // Labels a failure with the mode's number times ten, plus 1 when the package is present.
        SCOPED_TRACE(static_cast<int>(c.mode) * 10 + c.config);
        // Removes the package of the previous row, so that a row without configuration really has
        // none.
        fs::remove(assets() / "vers-config.lumo3");
        if (c.config)
            contenttest::WritePackage(assets() / "vers-config.lumo3", {{"update/clicfg", R"({"Pro": {"k": "pro"}})"}});
        quillon::GameAppVers::Reset();
        testsupport::LogCapture log;
        engine::Player player;
        MakeRoot(c.mode);
        EXPECT_EQ(quillon::GameAppLoad::mInstance, nullptr) << "nothing starts on creation";
        // Sampled before the first frame, so the check further down can tell a bundle read on
        // creation from one read in that frame.
        const bool preloaded = log.Has("[GameUpdater]load update bundle failed.");
        player.Step(0.02f);
        if (c.starts) {
            ASSERT_NE(quillon::GameAppLoad::mInstance, nullptr) << log.Dump();
            // Equal ticks mean the load sequence ran its first step within this same frame and did
            // not wait for the next.
            EXPECT_EQ(quillon::GameAppLoad::mInstance->mInitTick, GameApp::GetTickCount())
                << "step 0 in the same frame";
        } else {
            EXPECT_EQ(quillon::GameAppLoad::mInstance, nullptr);
        }
        // Without configuration the load sequence is held back, and the reason is logged once.
        if (c.mode == GameChoose::Develop && !c.config) {
            EXPECT_EQ(log.Count("load update config failed."), 1);
        }
        EXPECT_EQ(preloaded, c.mode == GameChoose::Updater) << "the update bundle is read on creation";
        EXPECT_EQ(log.Has("[GameUpdateBundle]load update object failed."), c.mode == GameChoose::Updater);
        // Clears the load instance, since each row begins by expecting none.
        quillon::GameAppLoad::Reset();
    }
}

}  // namespace
