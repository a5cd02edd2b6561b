/*
 * Runs the updater's start screen frame by frame on a player with a fixed step, against bundles
 * and packages that each test writes itself. A test usually calls Shipped to write the bundle and
 * Start to bring the screen up, then steps and reads labels, bar, log lines and Lua globals.
 * Results travel through process-wide state: the GameUpdater instance, its Lua state, the load
 * sequence and the scene load. The fixture therefore resets these around each test, and tests that
 * start the updater more than once call GameUpdater::Reset in between or wait until the screen has
 * gone.
 */
#include "app/GameUpdater.h"

#include <gtest/gtest.h>

#include <lua.hpp>
#include <memory>
#include <string>
#include <vector>

#include "app/ButtonCallLua.h"
#include "app/GameApp.h"
#include "app/GameAppLoad.h"
#include "app/GameAppVers.h"
#include "app/GameGlobal.h"
#include "bridge/ScriptState.h"
#include "content/ContentFixture.h"
#include "content/SceneLoad.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/PlayerPrefs.h"
#include "engine/Time.h"
#include "host/SocialSdk.h"
#include "script/runtime/GlobalTimer.h"
#include "script/runtime/LuaToAddonMgr.h"
#include "support/LuaRun.h"
#include "toolkit/Toolkit.h"

namespace {

namespace fs = std::filesystem;
using contenttest::BundleAsset;
using quillon::GameAppLoad;
using quillon::GameUpdater;

// Frames and fixed steps of 1/64 s: binary fractions add up exactly, so waits end on
// the frame the arithmetic says.
constexpr float kFrame = 1.0f / 64;

// The smallest screen: the updater's component on the root, its labels, a bar, the
// three logos and a dialog button.
constexpr const char* kScreen = R"({"name": "Screen", "components": [
  {"type": "Quillon.GameUpdater", "m_VersionLabel": {"path": "Version"}, "m_ProgressText": {"path": "Percent"},
   "m_PromptTitle": {"path": "Prompt"}, "m_ProgressBar": {"path": "Bar"},
   "m_LOGO_zh": {"path": "zh"}, "m_LOGO_us": {"path": "us"}, "m_LOGO_jp": {"path": "jp"}}
], "children": [
  {"name": "Version", "components": [{"type": "Toolkit.Label", "text": "v0"}]},
  {"name": "Percent", "components": [{"type": "Toolkit.Label", "text": "0%"}]},
  {"name": "Prompt", "components": [{"type": "Toolkit.Label", "text": "start"}]},
  {"name": "Bar", "components": [{"type": "Toolkit.ProgressBar", "value": 0}]},
  {"name": "zh"}, {"name": "us", "active": false}, {"name": "jp"},
  {"name": "Button", "components": [{"type": "Quillon.ButtonCallLua", "luaFunction": "retry"}]}
]})";

// Counts its runs, shows the run in the version label and answers with the global
// `answer` (nil unless a test sets it), noting when it was asked.
constexpr const char* kCountingScript = R"(
runs = (runs or 0) + 1
zelaux.SetVerInfo("run " .. runs)
function onDownloadFinished() askedAt = now() return answer end
)";

int LuaNow(lua_State* L) {
    lua_pushnumber(L, engine::Time::time());
    return 1;
}

// `mark()`: notes the game time where the test can read it after the state is gone.
float gMarked = -1;
// A script calls this just before its answer, because the state and its globals are gone by the
// time the test looks.
int LuaMark(lua_State*) {
    gMarked = engine::Time::time();
    return 0;
}

// Notes every change of a bar: its value, the game time and the frame.
struct BarLog {
    struct Change {
        float value, time;
        int frame;
    };
    std::vector<Change> changes;
    std::shared_ptr<toolkit::EventEntry> entry;

    // The callback holds plain pointers to this log and to the bar, so the log must stay where it
    // is and both must live as long as changes can fire. The value is read inside the event, so
    // two changes in one frame give two entries with the same frame number.
    void Attach(toolkit::ProgressBar* bar) {
        entry = std::make_shared<toolkit::EventEntry>([this, bar] {
            changes.push_back({bar->value(), engine::Time::time(), engine::Time::frameCount()});
        });
        bar->onChange.Add(entry);
    }
};

class GameUpdaterTest : public contenttest::ContentFixture {
protected:
    // Statics are cleared first because an earlier test in the process may have filled them. The
    // version package is written and the classes are registered before the player exists, so they
    // are ready for its first step.
    void SetUp() override {
        ContentFixture::SetUp();
        quillon::GameGlobal::Reset();
        quillon::GameAppVers::Reset();
        GameUpdater::Reset();
        host::SocialSdk::Reset();
        toolkit::Toolkit::RegisterClasses();
        engine::Application::set_systemLanguage(engine::SystemLanguage::English);
        VersionPackage({});
        engine::Player::Options options;
        // One fixed step to a frame of kFrame, so a test that counts frames also counts fixed
        // steps.
        options.fixedDeltaTime = kFrame;
        player = std::make_unique<engine::Player>(options);
        // The root object; Browse, so that its own first frame starts nothing.
        engine::GameObject* go = engine::GameObject::Create("GameApp");
        // The object is inactive while the component is added, so gamePlay already holds its value
        // when the component becomes active.
        go->SetActive(false);
        root = go->AddComponent<quillon::GameApp>();
        root->gamePlay = quillon::GameChoose::Browse;
        go->SetActive(true);
        // Taken after the root is active, so its own routines are part of the baseline and a later
        // equal count means the updater left none running.
        baseRoutines = player->ActiveRoutineCount();
    }

    void TearDown() override {
        player.reset();  // the routines end before the states they use go
        // Clears what SetUp clears and also the load sequence, the scene load and the main Lua
        // state, which a test that reaches the game leaves behind.
        GameUpdater::Reset();
        GameAppLoad::Reset();
        quillon::SceneLoad::Reset();
        quillon::LuaToAddonMgr::Reset();
        quillon::GameAppVers::Reset();
        quillon::GameGlobal::Reset();
        host::SocialSdk::Reset();
        engine::Application::set_systemLanguage(engine::SystemLanguage::English);
        ContentFixture::TearDown();
    }

    // Adds the config and the text table to whatever the caller passes, so each package has both.
    // It writes to the same path each time, so a test that wants other contents calls it before
    // LoadConfig.
    void VersionPackage(std::vector<contenttest::PackageEntry> more) {
        more.push_back({"update/clicfg", R"({"Pro": {"k": "pro", "empty": ""}})"});
        more.push_back({"update/l10n/en_us/text/update", "checking\tChecking\n"});
        contenttest::WritePackage(assets() / "vers-config.lumo3", more);
    }
    // An empty script, a null extra or a null screen leaves that asset out of the bundle
    // altogether. That is how the tests build bundles with a missing part.
    static std::vector<uint8_t> UpdateBundle(const std::string& script, const char* extra = nullptr,
                                             const char* screen = kScreen) {
        std::vector<BundleAsset> assets;
        if (screen) assets.push_back({"GameUpdater.prefab", screen, engine::AssetKind::ObjectTemplate});
        if (!script.empty()) assets.push_back({"updateScript", script});
        if (extra) assets.push_back({"extraScriptName", extra});
        return contenttest::BundleBytes(assets);
    }
    // Replaces the bundle of an earlier case. Call it before Start, which is where the bundle is
    // preloaded.
    void Shipped(const std::string& script, const char* extra = nullptr, const char* screen = kScreen) {
        contenttest::WriteFile(assets() / "game_update.bytes", UpdateBundle(script, extra, screen));
    }

    // Preloads and starts the updater as the root object does, and steps until the screen
    // is up (the scripts run a frame later); the script state then has `now()`.
    GameUpdater* Start(float dt = kFrame) {
        GameUpdater::PreloadUpdateBundle();
        GameUpdater::Init();
        // The limit of five frames ends the wait when no screen can come up, and Start then
        // returns null. An instance left from an earlier run would end the loop at once, hence the
        // Reset between runs.
        for (int i = 0; i < 5 && !GameUpdater::mInstance; ++i) Step(1, dt);
        if (lua_State* L = State()) {
            // Registered before the frame that runs the scripts, so they can call both functions
            // from their first line.
            lua_register(L, "now", LuaNow);
            lua_register(L, "mark", LuaMark);
        }
        return GameUpdater::mInstance.get();
    }
    void Step(int frames = 1, float dt = kFrame) {
        for (int i = 0; i < frames; ++i) player->Step(dt);
    }
    // Steps until the load sequence starts, at most `frames` frames; whether it did.
    bool StepUntilTheGameStarts(int frames, float dt = kFrame) {
        // The check comes before each step, so stepping stops in the very frame in which the load
        // sequence appears. Time and frame count read afterwards belong to that frame.
        for (int i = 0; i < frames && !GameAppLoad::mInstance; ++i) Step(1, dt);
        return GameAppLoad::mInstance != nullptr;
    }

    // Null before a start and again after the switch to the game, when the updater has let its
    // state go.
    static lua_State* State() { return GameUpdater::mBindLuaState ? GameUpdater::mBindLuaState->L() : nullptr; }
    // Runs `code` in the updater's state; "" or the error.
    static std::string Lua(const std::string& code) { return testsupport::RunLua(State(), code); }
    // `expr` evaluated in the updater's state, as text.
    static std::string Eval(const std::string& expr) {
        // Gives "no state" without a state and "error" when the expression does not compile or
        // fails; a nil value comes back as "nil". The text is copied before the stack is cut back,
        // because Lua's pointer holds only while the value is on the stack. Restoring the old top
        // keeps the tests' own stack checks valid.
        lua_State* L = State();
        if (!L) return "no state";
        const int top = lua_gettop(L);
        const std::string code = "return tostring(" + expr + ")";
        std::string text = "error";
        if (luaL_loadstring(L, code.c_str()) == 0 && lua_pcall(L, 0, 1, 0) == 0) text = lua_tostring(L, -1);
        lua_settop(L, top);
        return text;
    }
    // std::stod throws on texts such as "nil" or "error", so tests first assert that the value is
    // there. Lua prints 14 significant digits, enough for these times: 7 frames are 0.109375
    // exactly.
    static double Number(const std::string& expr) { return std::stod(Eval(expr)); }

    // Dereferences the instance, so it may be used only while the screen is up.
    static GameUpdater& Screen() { return *GameUpdater::mInstance.get(); }
    static const std::string& VersionText() { return Screen().m_VersionLabel->text(); }
    static float Bar() { return Screen().m_ProgressBar->value(); }

    std::unique_ptr<engine::Player> player;
    quillon::GameApp* root = nullptr;
    size_t baseRoutines = 0;
};

// The script leaves each result in a global, which the test reads back once the script has run.
TEST_F(GameUpdaterTest, TheScreenComesFromTheBundleWithItsOwnScriptState) {
    Shipped(R"(
        json = require("cjson").encode({1}) .. "|" .. tostring(require("cjson.safe").decode("{"))
        printed = select("#", print("a", 1, nil, {}))
        texts = table.concat({zelaux.appVer, zelaux.currentVer, zelaux.platform, zelaux.appSign}, " ")
        locale = zelaux.GetLocaleText("update.checking") .. "|" .. zelaux.GetLocaleText("update.none")
        config = zelaux.GetConfig("k") .. "|" .. zelaux.GetConfig("missing") .. "|" .. select("#", zelaux.GetConfig("empty"))
        zelaux.SetVersion("1.0.9")
        zelaux.SetVerInfo("v" .. extra)
    )",
            "extra = 1");
    // Loaded before the start so that the texts and the config are there when the script asks for
    // them.
    ASSERT_TRUE(quillon::GameAppVers::LoadConfig());
    // Read ahead of the log capture, because the first reading of the content version can log a
    // line, which would spoil the empty log expected below.
    const std::string content = quillon::AssetBundleUri::currentVersion();
    testsupport::LogCapture log;
    GameUpdater* updater = Start();
    ASSERT_NE(updater, nullptr) << log.Dump();
    EXPECT_EQ(updater->gameObject()->name(), "GameUpdater");
    EXPECT_EQ(VersionText(), "") << "cleared for the run";
    EXPECT_EQ(engine::Screen::sleepTimeout(), engine::Screen::SleepTimeoutNeverSleep);
    // This frame runs the extra script and then the update script.
    Step();
    EXPECT_EQ(Eval("json"), "[1]|nil");
    EXPECT_EQ(Eval("printed"), "0");
    EXPECT_EQ(Eval("texts"), quillon::AssetBundleUri::appVersion() + " " + content + " Android Pro");
    EXPECT_EQ(Eval("locale"), "Checking|update.none");
    // Three different outcomes: a key with a value gives it, a missing key gives an empty string,
    // and a key whose value is empty gives no result at all, so select counts 0.
    EXPECT_EQ(Eval("config"), "pro||0");
    EXPECT_EQ(engine::PlayerPrefs::GetString("korvenalClientVer"), "1.0.9");
    // The update script joins "v" and the global `extra`. In the other order `extra` would be nil,
    // the concatenation would fail and the label would stay empty.
    EXPECT_EQ(VersionText(), "v1") << "the extra script ran first";
    EXPECT_TRUE(log.lines().empty()) << "the scripts' print is not logged\n" << log.Dump();

    log.Clear();
    // Arguments of the wrong type raise no Lua error, since the chunk ends with "". SetVersion and
    // GetConfig each log a line, GetLocaleText just gives nil, and the stored version stays as it
    // was.
    EXPECT_EQ(Lua("zelaux.SetVersion(1) assert(zelaux.GetConfig() == nil) assert(zelaux.GetLocaleText(1) == nil)"), "");
    EXPECT_EQ(log.Dump(), "error: setVersion parameters error.\nerror: getConfig parameters error\n");
    EXPECT_EQ(engine::PlayerPrefs::GetString("korvenalClientVer"), "1.0.9");
}

// The template has the zh and jp logos active and us inactive, so no case passes without a change.
// German stands for a language without a logo of its own and gets us.
TEST_F(GameUpdaterTest, ExactlyOneLogoShowsByTheSystemLanguage) {
    Shipped(kCountingScript);
    struct Case {
        engine::SystemLanguage language;
        bool zh, us, jp;
    };
    const Case cases[] = {{engine::SystemLanguage::ChineseTraditional, true, false, false},
                          {engine::SystemLanguage::Japanese, false, false, true},
                          {engine::SystemLanguage::German, false, true, false}};
    for (const Case& c : cases) {
        // Set before the start, because the logos are looked at straight after it, with no further
        // step.
        engine::Application::set_systemLanguage(c.language);
        GameUpdater* updater = Start();
        ASSERT_NE(updater, nullptr);
        EXPECT_EQ(updater->m_LOGO_zh->activeSelf(), c.zh);
        EXPECT_EQ(updater->m_LOGO_us->activeSelf(), c.us);
        EXPECT_EQ(updater->m_LOGO_jp->activeSelf(), c.jp);
        // Without this the next Start would find the old instance and return it with the logos of
        // the previous language.
        GameUpdater::Reset();
    }
}

// One answer of `onDownloadFinished` per case, each in a fresh process state.
struct AnswerCase {
    const char* answer;  // a Lua expression
    // Game expects the load sequence, Retry a second run of the scripts half a second later, and
    // Stays an ended routine with nothing on the screen changed.
    enum { Game, Retry, Stays } outcome;
};

class GameUpdaterAnswerTest : public GameUpdaterTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(GameUpdaterAnswerTest, AnAnswerGoesOnRetriesOrLeavesTheScreenAsItIs) {
    const AnswerCase& c = GetParam();
    Shipped(kCountingScript);
    ASSERT_NE(Start(), nullptr);
    // Set between the start and the first run of the script. The script only reads `answer`, so
    // the value is still there when the question comes.
    ASSERT_EQ(Lua(std::string("answer = ") + c.answer), "");
    testsupport::LogCapture log;
    Step(2);  // the script runs; it is asked at the next fixed step
    EXPECT_EQ(VersionText(), "run 1");
    ASSERT_NE(Eval("askedAt"), "nil");
    const double askedAt = Number("askedAt");
    switch (c.outcome) {
        case AnswerCase::Game:
            // The bar has to climb to the half first, so the game cannot start at once; 50 frames
            // are about 0.78 s.
            ASSERT_TRUE(StepUntilTheGameStarts(50));
            EXPECT_EQ(Bar(), 0.5f);
            EXPECT_EQ(GameUpdater::mBindLuaState, nullptr) << "the state goes at the switch";
            EXPECT_EQ(Screen().m_ProgressText->text(), "50%");
            break;
        case AnswerCase::Retry:
            // The retry loads the scripts again 0.5 s after the answer: the label is cleared.
            while (VersionText() == "run 1" && engine::Time::time() < 2) Step();
            // An exact comparison works because 0.5 s is 32 frames of 1/64 s and neither the sums
            // nor Lua's printed number round anything.
            EXPECT_EQ(engine::Time::time() - askedAt, 0.5);
            EXPECT_EQ(VersionText(), "");
            Step();
            EXPECT_EQ(Eval("runs"), "2") << "run again in the same state";
            EXPECT_EQ(VersionText(), "run 2");
            EXPECT_LE(lua_gettop(State()), 2) << "a retry starts from an empty stack";
            // The script still answers 1.5, so the second run must not lead to the game either.
            EXPECT_FALSE(StepUntilTheGameStarts(10));
            break;
        case AnswerCase::Stays:
            // 50 frames are about 0.78 s, longer than the 0.5 s wait of a retry, so a wrongly
            // started retry would show as a second run.
            Step(50);
            EXPECT_EQ(Eval("runs"), "1");
            EXPECT_EQ(VersionText(), "run 1");
            EXPECT_EQ(Bar(), 0.0f);
            EXPECT_EQ(Screen().m_PromptTitle->text(), "start");
            EXPECT_EQ(GameAppLoad::mInstance, nullptr);
            EXPECT_EQ(player->ActiveRoutineCount(), baseRoutines) << "the routine ended";
            EXPECT_TRUE(log.lines().empty()) << log.Dump();
            break;
    }
}

// The numbers fit an answer cut toward zero: 0.9 and -0.5 become 0 and go on, 1.5 becomes 1 and
// retries. Rounding down would turn -0.5 into -1, which stays. NaN, nil and a table match neither,
// and the string '0' is not converted to a number.
INSTANTIATE_TEST_SUITE_P(Answers, GameUpdaterAnswerTest,
                         ::testing::Values(AnswerCase{"0", AnswerCase::Game}, AnswerCase{"0.9", AnswerCase::Game},
                                           AnswerCase{"-0.5", AnswerCase::Game}, AnswerCase{"1.5", AnswerCase::Retry},
                                           AnswerCase{"-1", AnswerCase::Stays}, AnswerCase{"2", AnswerCase::Stays},
                                           AnswerCase{"0/0", AnswerCase::Stays}, AnswerCase{"'0'", AnswerCase::Stays},
                                           AnswerCase{"nil", AnswerCase::Stays}, AnswerCase{"{}", AnswerCase::Stays}));

// The first two questions are answered with a function, which the updater then calls; the third is
// answered with 0, so the game must still start afterwards.
TEST_F(GameUpdaterTest, FunctionAnswersRunOnConsecutiveFixedSteps) {
    Shipped(R"(
        calls = {}
        local asked = 0
        local function note() calls[#calls + 1] = now() end
        function onDownloadFinished()
            asked = asked + 1
            if asked <= 2 then return note end
            return 0
        end
    )");
    // Two frames to a fixed step.
    ASSERT_NE(Start(kFrame / 2), nullptr);
    // Eight half frames are four fixed steps, by which time both functions must have run. With two
    // frames to a step, a gap of 1/64 s means one call per fixed step; one call per frame would
    // give 1/128 s.
    Step(8, kFrame / 2);
    ASSERT_EQ(Eval("#calls"), "2");
    EXPECT_EQ(Number("calls[2]") - Number("calls[1]"), kFrame);
    EXPECT_TRUE(StepUntilTheGameStarts(100, kFrame / 2));
    EXPECT_EQ(Bar(), 0.5f);
}

// A progress of 0.54 puts the bar at 0.27. It then climbs 0.37, 0.47, 0.57, passing the half, and
// is set back to exactly 0.5 in the same frame as the last climb.
TEST_F(GameUpdaterTest, TheBarClimbsByTenthsToTheHalfThenTheGameStartsAFrameLater) {
    Shipped(R"(
        zelaux.FireProgress("p", 0.54)
        function onDownloadFinished() mark() return 0 end
    )");
    // Frames of 1 ms are short against the 0.05 s between climbs, so the measured gaps can be off
    // by only a frame or two.
    constexpr float dt = 0.001f;
    ASSERT_NE(Start(dt), nullptr);
    BarLog bar;
    // Attached before the scripts run, so the first recorded change is the one made by
    // FireProgress.
    bar.Attach(Screen().m_ProgressBar.get());
    ASSERT_TRUE(StepUntilTheGameStarts(1000, dt));
    const int switched = engine::Time::frameCount();
    const double askedAt = gMarked;
    ASSERT_EQ(bar.changes.size(), 5u);
    const float expected[] = {0.27f, 0.37f, 0.47f, 0.57f, 0.5f};
    for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(bar.changes[i].value, expected[i], 1e-6) << i;
    EXPECT_EQ(bar.changes[4].value, 0.5f) << "exactly";
    for (size_t i = 1; i < 4; ++i) {
        // The first climb is timed from the question, not from the change before it, which the
        // script made earlier when it loaded.
        const double previous = i == 1 ? askedAt : bar.changes[i - 1].time;
        EXPECT_NEAR(bar.changes[i].time - previous, 0.05, 2 * dt) << i;
    }
    EXPECT_EQ(bar.changes[4].frame, bar.changes[3].frame);
    // The bar shows the half for a frame before the load sequence appears.
    EXPECT_EQ(switched, bar.changes[4].frame + 1);
}

TEST_F(GameUpdaterTest, FireProgressMovesTheBarOverItsFirstHalfAndSetsThePrompt) {
    // The script is only a comment and defines no onDownloadFinished, so nothing but the calls
    // below moves the bar.
    Shipped("-- no answer");
    ASSERT_NE(Start(), nullptr);
    struct Case {
        const char* args;
        const char* prompt;
        float bar;
    };
    // A valid progress is halved: 0.6 gives 0.3, while 5 gives 2.5 and ends at the bar's full 1. A
    // negative number or NaN sets the prompt but leaves the bar at 0.1. A first argument that is
    // no string, or a second that is missing or a string, changes neither.
    const Case cases[] = {
        {"'p', -1", "p", 0.1f},  {"'p', -0.5", "p", 0.1f}, {"'p', 0.6", "p", 0.3f}, {"'p', 0", "p", 0.0f},
        {"'p', 5", "p", 1.0f},   {"'p', 0/0", "p", 0.1f},  {"1, 0.6", "start", 0.1f}, {"'p'", "start", 0.1f},
        {"'p', '0.6'", "start", 0.1f},
    };
    for (const Case& c : cases) {
        Screen().m_PromptTitle->set_text("start");
        // Starting from 0.1 instead of 0 tells a bar left alone from one set to zero.
        Screen().m_ProgressBar->set_value(0.1f);
        ASSERT_EQ(Lua(std::string("zelaux.FireProgress(") + c.args + ")"), "") << c.args;
        EXPECT_EQ(Screen().m_PromptTitle->text(), c.prompt) << c.args;
        EXPECT_FLOAT_EQ(Bar(), c.bar) << c.args;
    }
    ASSERT_EQ(Lua("zelaux.FireProgress('p', 0.6)"), "");
    EXPECT_EQ(Screen().m_ProgressText->text(), "30%");
}

TEST_F(GameUpdaterTest, ScriptsThatDoNotLoadOrRunLeaveTheScreenWithoutALogLine) {
    struct Case {
        std::string script;
        const char* extra;
        const char* why;
    };
    // kCountingScript sets `runs` in its first line, so `runs` staying nil also proves that a
    // failing extra script keeps the update script from running.
    const Case cases[] = {
        {"this is not a script", nullptr, "the update script does not compile"},
        {kCountingScript, "error('no')", "the extra script fails"},
        {kCountingScript, "not a script either", "the extra script does not compile"},
        {"error('no')", nullptr, "the update script fails"},
        {"", nullptr, "there is no update script"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Shipped(c.script, c.extra);
        testsupport::LogCapture log;
        ASSERT_NE(Start(), nullptr);
        // Counted while the routine that runs the scripts is still waiting for its frame;
        // afterwards exactly that one must be gone.
        const size_t routines = player->ActiveRoutineCount();
        Step(30);
        EXPECT_EQ(Eval("runs"), "nil");
        EXPECT_EQ(VersionText(), "");
        EXPECT_EQ(player->ActiveRoutineCount(), routines - 1) << "the routine ended";
        // Neither an error message nor a half-finished call may stay on the stack.
        EXPECT_EQ(lua_gettop(State()), 0);
        ASSERT_LE(log.lines().size(), 1u) << log.Dump();  // the content version's first reading
        GameUpdater::Reset();
    }
}

TEST_F(GameUpdaterTest, TheBundlesScriptWinsOverTheVersionPackagesAndFillsInWithout) {
    VersionPackage({{"update/updateScript", "from = 'version package'"}});
    ASSERT_TRUE(quillon::GameAppVers::LoadConfig());
    // An empty text leaves the script out of the bundle, so the one in the version package has to
    // fill in.
    Shipped("");
    ASSERT_NE(Start(), nullptr);
    Step();
    EXPECT_EQ(Eval("from"), "version package");
    GameUpdater::Reset();

    // With the package loaded again both sources offer a script, so the result shows which one
    // wins and not merely which one exists.
    ASSERT_TRUE(quillon::GameAppVers::LoadConfig());
    Shipped("from = 'bundle'");
    ASSERT_NE(Start(), nullptr);
    Step();
    EXPECT_EQ(Eval("from"), "bundle");
}

// Two failures are told apart. Without a file both the bundle and its screen are reported; with a
// bundle that lacks the screen only the second line appears.
TEST_F(GameUpdaterTest, WithoutABundleOrItsScreenTheStartEndsWithAnError) {
    testsupport::LogCapture log;
    EXPECT_EQ(Start(), nullptr);
    const std::string shipped = apk().string() + "!assets/game_update.bytes";
    EXPECT_EQ(log.Count("[GameUpdater]load update bundle failed. " + shipped), 1) << log.Dump();
    EXPECT_EQ(log.Count("[GameUpdateBundle]load update object failed."), 1);
    // The failed start leaves no routine behind that would go on waiting for a screen.
    EXPECT_EQ(player->ActiveRoutineCount(), baseRoutines);

    GameUpdater::Reset();
    // The script is there but the screen is null, so the bundle itself loads.
    Shipped(kCountingScript, nullptr, nullptr);
    log.Clear();
    EXPECT_EQ(Start(), nullptr);
    EXPECT_EQ(log.Count("[GameUpdater]load update bundle failed."), 0) << log.Dump();
    EXPECT_EQ(log.Count("[GameUpdateBundle]load update object failed."), 1);
}

TEST_F(GameUpdaterTest, AnUpdateFolderBundleCountsOnlyWhenItsSignatureVerifies) {
    TrustTestKey();
    // Both places hold a bundle whose script names its origin, so `from` tells which one was used.
    Shipped("from = 'shipped'");
    const fs::path copy = update() / "game_update.bytes";
    contenttest::WriteFile(copy, UpdateBundle("from = 'downloaded'"));
    // Signs the bytes as they are now, so it has to follow the write.
    contenttest::Sign(copy);
    ASSERT_NE(Start(), nullptr);
    Step();
    EXPECT_EQ(Eval("from"), "downloaded");
    GameUpdater::Reset();

    // Changed after signing: the shipped screen and script, and an error naming the file.
    contenttest::WriteFile(copy, UpdateBundle("from = 'tampered'"));
    testsupport::LogCapture log;
    ASSERT_NE(Start(), nullptr);
    Step();
    EXPECT_EQ(Eval("from"), "shipped");
    EXPECT_EQ(log.Count("[GameUpdater] unverified update bundle left out : " + copy.string()), 1) << log.Dump();
}

TEST_F(GameUpdaterTest, TheBarFollowsTheFirstSceneLoadThenTheScreenGoes) {
    Shipped("function onDownloadFinished() return 0 end");
    ASSERT_NE(Start(), nullptr);
    ASSERT_TRUE(StepUntilTheGameStarts(50));
    // The reference turns false once the screen is destroyed, which can still be tested when
    // mInstance has been cleared.
    engine::Ref<GameUpdater> screen = GameUpdater::mInstance;
    Step(20);
    EXPECT_EQ(Bar(), 0.5f) << "waits for a scene load";

    quillon::SceneLoad::set_IsLoading(true);
    // With 0.4 of the scene loaded the bar is expected at 0.7, which fits 0.5 + 0.4 / 2. It gets
    // there from 0.5 in tenths, hence two changes, and then rests for what is left of the 20
    // frames.
    quillon::SceneLoad::m_fLastProgress = 0.4f;
    BarLog bar;
    bar.Attach(Screen().m_ProgressBar.get());
    Step(20);
    ASSERT_EQ(bar.changes.size(), 2u);
    EXPECT_FLOAT_EQ(bar.changes[0].value, 0.6f);
    EXPECT_FLOAT_EQ(bar.changes[1].value, 0.7f);

    quillon::SceneLoad::set_IsLoading(false);
    // The glue sees the end a frame later, then waits 0.15 s: 9 frames are 0.140625 s.
    Step(1 + 9);
    EXPECT_TRUE(screen);
    // The tenth frame of the wait brings it to 0.15625 s, past the 0.15 s.
    Step();
    EXPECT_FALSE(screen) << "0.15 s after the load";
    EXPECT_EQ(GameUpdater::mInstance, nullptr);
    EXPECT_TRUE(engine::AssetBundle::GetAllLoadedAssetBundles().empty()) << "the update bundle goes with it";
}

TEST_F(GameUpdaterTest, AGameAlreadyStartedAtTheSwitchOnlyLosesTheScreen) {
    Shipped("function onDownloadFinished() return 0 end");
    ASSERT_NE(Start(), nullptr);
    engine::Ref<GameUpdater> screen = GameUpdater::mInstance;
    // Set after the screen is up but before the bar has reached the half, so the switch finds a
    // game that is already running. The screen, the Lua state and the bundle still go, but no load
    // sequence is made.
    quillon::GameGlobal::IsAppStarted = true;
    Step(30);
    EXPECT_FALSE(screen);
    EXPECT_EQ(GameAppLoad::mInstance, nullptr);
    EXPECT_EQ(GameUpdater::mBindLuaState, nullptr);
    EXPECT_TRUE(engine::AssetBundle::GetAllLoadedAssetBundles().empty());
}

TEST_F(GameUpdaterTest, ADialogButtonHandsItsNameToTheScript) {
    // The handler stores the name before it raises the error, so the test can see both that the
    // call arrived and that its error went no further.
    Shipped(R"(
        function onDialogButtonClick(name)
            clicked = name
            if name == "retry" then error("dropped") end
        end
    )");
    ASSERT_NE(Start(), nullptr);
    Step();
    auto* button = Screen().transform()->Find("Button")->gameObject()->GetComponent<quillon::ButtonCallLua>();
    ASSERT_NE(button, nullptr);
    testsupport::LogCapture log;
    const int top = lua_gettop(State());
    static_cast<toolkit::EventReceiver*>(button)->OnClick();
    EXPECT_EQ(Eval("clicked"), "retry");
    EXPECT_EQ(lua_gettop(State()), top) << "the error is dropped";
    // A handler that is no function is passed over, again with nothing left on the stack and
    // nothing logged.
    ASSERT_EQ(Lua("onDialogButtonClick = 5"), "");
    GameUpdater::DialogButtonClick("other");
    EXPECT_EQ(lua_gettop(State()), top);
    EXPECT_TRUE(log.lines().empty()) << log.Dump();
}

// A second run in one process clears the running game first and brings it back whole:
// the catalogue is built again, the core module loads again and the script timers run.
TEST_F(GameUpdaterTest, ASecondRunUnloadsTheGameAndStartsItAgain) {
    contenttest::WriteText(resources() / "lua/base/System/Global.bytes",
                           "function traceback(msg) return debug.traceback(msg, 2) end");
    contenttest::WriteText(resources() / "lua/base/System/Main.bytes", "function Main() end");
    contenttest::WriteText(resources() / "lua/src/module.bytes",
                           R"({"lua_core": {"files": ["lua/src/lua_core"]}, "appload": {"files": ["lua/src/appload"]}})");
    // Each load of the core module raises coreLoads and starts a timer whose function raises
    // `ticks` and returns true to go on. rawget and rawset reach the globals without triggering a
    // metatable on _G.
    contenttest::WriteText(resources() / "lua/src/lua_core.bytes", R"(
        rawset(_G, "coreLoads", (rawget(_G, "coreLoads") or 0) + 1)
        Quillon._Internal_CreateTimer(function() rawset(_G, "ticks", (rawget(_G, "ticks") or 0) + 1) return true end, "t", 0)
    )");
    contenttest::WriteText(resources() / "lua/src/appload.bytes", "function Load() end");
    Shipped("function onDownloadFinished() return 0 end");
    // Fetches the main state anew on each call, as a run may set it up again. A global that is not
    // set reads as 0.
    auto mainNumber = [](const char* name) {
        lua_State* L = quillon::LuaToAddonMgr::m_L;
        lua_getglobal(L, name);
        const double v = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return v;
    };
    auto timers = [this] {
        std::vector<quillon::GlobalTimer*> found;
        root->gameObject()->GetComponents(found);
        return found.size();
    };

    // The root's first frame passes while it is still set to Browse, so the updater is started
    // only by the calls below.
    Step();
    root->gamePlay = quillon::GameChoose::Updater;
    quillon::GameAppVers::PreloadUpdateBundle();
    quillon::GameAppVers::StartUpdate();
    for (int i = 0; i < 60 && !quillon::GameGlobal::IsAppStarted; ++i) Step();
    ASSERT_TRUE(quillon::GameGlobal::IsAppStarted);
    EXPECT_EQ(mainNumber("coreLoads"), 1);
    // The first scene load ends and the screen goes with its bundle.
    quillon::SceneLoad::set_IsLoading(true);
    Step();
    quillon::SceneLoad::set_IsLoading(false);
    // One frame to notice the end of the load and ten for the 0.15 s wait, after which the screen
    // is gone.
    Step(11);
    ASSERT_EQ(GameUpdater::mInstance, nullptr);
    // Gives the unload a scene with an object in it, which must be destroyed along the way.
    quillon::SceneLoad::mScene0 = std::make_unique<quillon::Scene1>();
    engine::Ref<engine::GameObject> sceneObject = engine::GameObject::Create("SceneObject");
    quillon::SceneLoad::mScene0->Add(sceneObject.get());

    testsupport::LogCapture log;
    quillon::GameAppVers::PreloadUpdateBundle();
    quillon::GameAppVers::StartUpdate();
    EXPECT_FALSE(quillon::GameGlobal::IsAppStarted) << "the unload begins at once";
    // Read once the unload has begun, so a later rise can only come from ticks during the second
    // start.
    const double ticksBefore = mainNumber("ticks");
    for (int i = 0; i < 60 && !quillon::GameGlobal::IsAppStarted; ++i) Step();
    ASSERT_TRUE(quillon::GameGlobal::IsAppStarted) << log.Dump();
    EXPECT_EQ(log.Count("QuillonUpdater.UnloadAll: waiting for Unload Scene"), 1);
    EXPECT_FALSE(sceneObject);
    EXPECT_EQ(log.Count("[AssetBundleManager]init done"), 1) << "the catalogue is built again";
    // The count goes on from 1 to 2 because the globals of the first run are still there.
    EXPECT_EQ(mainNumber("coreLoads"), 2);
    EXPECT_EQ(timers(), 1u) << "the stopped timer went, a running one came";
    const double ticksAfterStart = mainNumber("ticks");
    Step(3);
    EXPECT_GT(ticksAfterStart, ticksBefore);
    // One tick per frame, so three frames add exactly three; a timer of the first run still
    // ticking would add more.
    EXPECT_EQ(mainNumber("ticks"), ticksAfterStart + 3);
    EXPECT_EQ(log.Count("SafeCoroutine"), 0) << log.Dump();
}

}  // namespace
