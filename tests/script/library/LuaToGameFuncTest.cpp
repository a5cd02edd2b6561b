/*
 * Calls the library's functions from script and compares the results, as text, with what the host
 * then holds: modules and protected calls, truth checks, timers and events, collector settings,
 * scene loads, fades and the load sequence. The first fixture needs only a module list and a
 * started host; the second adds the asset catalogue, the loader worker and the pools, and resets
 * their statics afterwards. Frames pass only when a test steps the player, so counts and fade
 * times are exact. Script globals live from one expression to the next within a test, so the order
 * of the rows often matters.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/GameAppLoad.h"
#include "app/GameGlobal.h"
#include "content/AssetBundleManager.h"
#include "content/AssetBundleWorker.h"
#include "content/PrefabManager.h"
#include "content/SceneDataTool.h"
#include "content/SceneLoad.h"
#include "engine/AsyncOperation.h"
#include "engine/GameObject.h"
#include "engine/ObjectTemplate.h"
#include "engine/RawImage.h"
#include "host/HostActivity.h"
#include "host/SocialSdk.h"
#include "script/library/LuaToGameFunc.h"
#include "script/runtime/GlobalTimer.h"
#include "script/runtime/HostFixture.h"
#include "script/runtime/LuaGlobalEvent.h"
#include "script/runtime/LuaRgsHelper.h"
#include "script/runtime/LuaToAddonMgr.h"
#include "support/AllocationCounter.h"
#include "support/LogCapture.h"
#include "ui/CameraFade.h"
#include "ui/GlueScreen.h"
#include "ui/OrlUI2DParent.h"

namespace hosttest {
namespace {

using quillon::AssetBundleManager;
using quillon::AssetBundleWorker;
using quillon::CameraFade;
using quillon::GameAppLoad;
using quillon::GameGlobal;
using quillon::GlobalTimer;
using quillon::GlueScreen;
using quillon::SceneLoad;
using quillon::LuaToAddonMgr;
using quillon::LuaToGameFunc;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// The library's functions in registration order.
const std::vector<std::string> kLibrary = {
    "LoadModule", "AddonLoadRetry", "AddonLoadCallback", "PCallLuaFile", "PCall", "Check", "LoadXCode",
    "LoadLangFile", "MakeLangAssetUri", "LuaGcSet", "OpenUrl", "IsDir", "IsFileExists", "VerifyFileDir",
    "VerifyDir", "SaveDataText", "LoadDataText", "LoadEncryptDataText", "SaveEncryptDataText", "DeleteFile",
    "DeleteFileByType", "GetPwdMD5", "GetDeviceID", "IsCN", "IsJP", "GetLang", "GetIMEI", "SNSLogin",
    "StringCompress", "StringUncompress", "MyShare", "GetRandomName", "GetTickCount", "GetUpdateTickCount",
    "GetPerfTick", "LoadScene", "SceneLoad_GetProgress", "SceneLoad_IsLoading", "SceneLoad_Preload",
    "SceneLoad_PreloadClear", "CameraFade_StartAlphaFade", "AppLoad_PostRequest", "AppLoad_WaitRequest",
    "AppLoad_SetTicker", "AppLoad_SetStarted", "AppLoad_GetInstance", "PoolManager_LoadData",
    "_Internal_CreateTimer", "_Internal_GetTimerQueue", "_Internal_InsertEvent", "FlushGold", "LoadAsset",
    "UnloadAsset", "CacheAsset", "Log", "LogNote", "LogError", "LogWarning", "LogPerf", "GMReconnect", "GMLoad",
    "SetGMConfig", "GetGMConfig", "GetGMConnected", "StrIsIP", "AdsInstall", "AdsReset",
    "AdsRequestRewardBasedVideo", "AdsRequestInterstitial", "AdsRequestBanner", "AdsCloseBanner",
    "AdsShowRewardBasedVideo", "AdsShowInterstitial", "AdsShowBanner", "AdsSetStatus", "AdsClearReward",
    "AdsGetInstance", "AdsStatic", "NetWWWRequest", "NetStopWWWRequest", "NetGetPing", "Game_PlaySound",
    "Game_StopSound", "Game_PlayMusic", "Game_StopMusic", "Game_SetMuteMusic", "Game_IsSoundPlaying",
    "Game_SetSoundEnable", "Game_SetMusicEnable", "Game_GetSoundEnable", "Game_GetMusicEnable",
    "Game_GetMusicVolume", "Game_GetSoundVolume", "Game_SetMusicVolume", "Game_SetSoundVolume",
    "Game_EncryptString", "Game_iOSSaveImg2Photo", "BuyItem", "Restore", "IsIOS", "DeleteBill", "CheckBill",
    "OpenGDPR", "Analytics_LogEvent", "AnalyticsEventLevelUp",
};

// Starts the host over a small module list, which is enough for functions that need no asset
// catalogue.
class LuaToGameFuncTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        // Each key is a module name and "files" lists what loading it runs, without the .bytes
        // ending. "counted" runs one file, and "other" runs none but is still a known module. The
        // list is written before StartHost so that it is there when the host comes up.
        Write("lua/src/module.bytes", R"({"lua_core": {}, "counted": {"files": ["lua/src/counted"]}, "other": {}})");
        // The file counts its own runs in the module's table, which lets a test tell a fresh run
        // from a module that was merely found loaded.
        Write("lua/src/counted.bytes", "runs = (runs or 0) + 1");
        StartHost();
    }

    // A global of the main state holding the handle of `obj`.
    void SetGlobal(const char* name, engine::Object* obj) {
        // PushObject takes no state and pushes onto the main one, so this works only while L is
        // that state. lua_setglobal pops the handle again and leaves the stack as it was.
        LuaToAddonMgr::PushObject(obj);
        lua_setglobal(L, name);
    }
};

TEST_F(LuaToGameFuncTest, TheLibraryHoldsItsFunctionsInOrderBesideConstAndMB) {
    std::vector<std::string> registered;
    // The order is compared as well as the names, so a new function has to be entered in kLibrary
    // at the place where it is registered.
    for (const LuaToGameFunc::Function& f : LuaToGameFunc::Functions()) registered.emplace_back(f.name);
    EXPECT_EQ(registered, kLibrary);

    // The table is read back from the script side, which also catches entries that were put there
    // by something other than the function list. Each entry is written as "name:type", so a name
    // bound to the wrong type shows up too.
    ASSERT_EQ(Run("names = {} for k, v in pairs(Quillon) do names[#names + 1] = k .. ':' .. type(v) end "
                  "table.sort(names) names = table.concat(names, ',')"),
              "");
    std::vector<std::string> expected;
    for (const std::string& name : kLibrary) expected.push_back(name + ":function");
    expected.emplace_back("CONST:table");
    expected.emplace_back("MB:table");
    // Both sides sort the finished "name:type" strings and not the bare names, so the two orders
    // agree.
    std::sort(expected.begin(), expected.end());
    std::string joined;
    for (const std::string& e : expected) joined += (joined.empty() ? "" : ",") + e;
    EXPECT_EQ(Eval("names"), joined) << "none missing, none doubled, nothing else";

    for (const LuaToGameFunc::Function& f : LuaToGameFunc::Functions()) {
        EXPECT_NE(f.function, nullptr) << f.name << " is built";
    }
}

TEST_F(LuaToGameFuncTest, RegisteringOverAGlobalThatIsNoTableThrowsAndKeepsTheStack) {
    ASSERT_EQ(Run("Quillon = 5"), "");
    // Two marker values show whether the failed registration leaves something behind: the stack
    // must be exactly two high after the exception.
    lua_pushinteger(L, 1);
    lua_pushinteger(L, 2);
    try {
        LuaToGameFunc::Register(L);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Bad module name Quillon");
    }
    EXPECT_EQ(lua_gettop(L), 2);
    // The markers are dropped before Eval uses the same stack. The global must still be 5, so the
    // failure has not replaced it with a table.
    lua_settop(L, 0);
    EXPECT_EQ(Eval("Quillon"), "5");
}

TEST_F(LuaToGameFuncTest, ModulesLoadOnceRunAgainOnRetryAndReportEachLoad) {
    ASSERT_EQ(Run("loads = '' Quillon.AddonLoadCallback(function(name) loads = loads .. name .. ';' end)"), "");
    // An unlisted name answers false and leaves no global; rawget keeps a metatable on _G from
    // interfering. The second LoadModule finds the module loaded, so runs stays 1, while
    // AddonLoadRetry runs the file again and makes it 2. The callback therefore sees three loads:
    // counted, its retry, and other.
    ExpectCases({
        {"Quillon.LoadModule('unlisted')", "false"},
        {"rawget(_G, 'unlisted')", "nil"},
        {"Quillon.AddonLoadRetry('unlisted')", "false"},
        {"Quillon.LoadModule('counted') and counted.runs", "1"},
        {"Quillon.LoadModule('counted') and counted.runs", "1"},
        {"Quillon.AddonLoadRetry('counted') and counted.runs", "2"},
        {"Quillon.AddonLoadRetry('other')", "true"},
        {"loads", "counted;counted;other;"},
    });
    // Passing nil takes the callback away: the next retry still succeeds but adds nothing to
    // loads. A number is neither nil nor a function and raises the converter's error.
    ASSERT_EQ(Run("Quillon.AddonLoadCallback(nil)"), "");
    EXPECT_EQ(Eval("Quillon.AddonLoadRetry('counted') and loads"), "counted;counted;other;");
    EXPECT_THAT(Run("Quillon.AddonLoadCallback(5)"), HasSubstr("Converter : bad function"));
}

TEST_F(LuaToGameFuncTest, FileRunsGiveTheirResultsOrNothing) {
    Write("lua/src/sum.bytes", "local a, b = ... result = 'set' return 1 + 2, 'two'");
    Write("lua/src/table.bytes", "return {answer = 42}");
    Write("lua/src/raise.bytes", "error('file broke')");
    Write("lua/src/env.bytes", "inEnv = 'set'");
    // This file lies above lua/src and would set a global if it ever ran, so `escaped` shows that
    // the climbing path was not followed.
    Write("lua/outside.bytes", "escaped = true return 1");
    testsupport::LogCapture log;
    // The file's results come straight through, several at once if there are several. A missing
    // file, a raising file and a climbing path give no result at all, not even nil: with 'x' in
    // front, the count stays at 1.
    ExpectCases({
        {"table.concat({Quillon.PCallLuaFile('lua/src/sum')}, ',')", "3,two"},
        {"Quillon.PCallLuaFile('lua/src/table').answer", "42"},
        {"select('#', Quillon.PCallLuaFile('lua/src/missing'))", "0"},
        {"select('#', 'x', Quillon.PCallLuaFile('lua/src/raise'))", "1"},
        {"select('#', Quillon.PCallLuaFile('lua/src/../outside'))", "0"},
        {"escaped", "nil"},
    });
    // The third argument is the environment the file runs in. Its assignment lands in env, and the
    // real globals stay untouched.
    ASSERT_EQ(Run("env = {} Quillon.PCallLuaFile('lua/src/env', nil, env)"), "");
    ExpectCases({{"env.inEnv", "set"}, {"rawget(_G, 'inEnv')", "nil"}});
    EXPECT_EQ(log.Count("AssetBundleManager.ABLoadRaw : failed open file lua/src/missing"), 1) << log.Dump();
    // The chunk is named after the file without its folders, hence "raise.bytes" in the message
    // beside the full path. Only the raising file logs a traceback, so there is one in total.
    EXPECT_EQ(log.Count("[CallLuaFile] failed call file lua/src/raise, err [string \"raise.bytes\"]:1: file broke"), 1)
        << log.Dump();
    EXPECT_EQ(log.Count("stack traceback"), 1);
}

TEST_F(LuaToGameFuncTest, ProtectedCallsGiveTheResultsOrTheErrorWithItsTraceback) {
    testsupport::LogCapture log;
    // The first result is the success flag, so select(2, ...) skips it to reach "2,1", and a
    // function without results gives the flag alone. An error that is a table comes back as the
    // same kind of value with no traceback added, as there is no text to add it to.
    ExpectCases({
        {"table.concat({select(2, Quillon.PCall(function(a, b) return b, a end, 1, 2))}, ',')", "2,1"},
        {"Quillon.PCall(function(a, b) return b, a end, 1, 2)", "true"},
        {"select('#', Quillon.PCall(function() end))", "1"},
        {"select('#', Quillon.PCall(error, {}))", "2"},
        {"type(select(2, Quillon.PCall(error, {})))", "table"},
    });
    // Of the five calls only the two with `error` fail, which gives two lines.
    EXPECT_EQ(log.Count("[PCall] failed : "), 2) << "a table error logs the empty text\n" << log.Dump();

    log.Clear();
    // A text error comes back with its traceback appended, and the third variable shows that
    // nothing follows it. The log holds the message once, so one failure is not reported twice.
    ASSERT_EQ(Run("ok, err, extra = Quillon.PCall(function() error('it broke') end)"), "");
    EXPECT_EQ(Eval("ok"), "false");
    EXPECT_THAT(Eval("err"), HasSubstr("it broke"));
    EXPECT_THAT(Eval("err"), HasSubstr("stack traceback"));
    EXPECT_EQ(Eval("extra"), "nil");
    EXPECT_EQ(log.Count("[PCall] failed : "), 1) << log.Dump();
    EXPECT_EQ(log.Count("it broke"), 1);

    log.Clear();
    // PCall runs twice in this line, once to count the results and once to catch them, so two log
    // lines are expected. A missing function counts as a failed call and is not raised to the
    // calling script.
    ASSERT_EQ(Run("n, ok, err = select('#', Quillon.PCall()), Quillon.PCall()"), "");
    EXPECT_EQ(Eval("n .. ' ' .. tostring(ok)"), "2 false");
    EXPECT_THAT(Eval("err"), StartsWith("attempt to call a nil value"));
    EXPECT_THAT(Eval("err"), HasSubstr("stack traceback"));
    EXPECT_EQ(log.Count("[PCall] failed : attempt to call a nil value"), 2) << log.Dump();
}

TEST_F(LuaToGameFuncTest, CheckIsTheScriptTruthWhereZeroNullAndDestroyedObjectsAreFalse) {
    engine::GameObject* live = engine::GameObject::Create("live");
    engine::GameObject* gone = engine::GameObject::Create("gone");
    SetGlobal("live", live);
    SetGlobal("gone", gone);
    // The object is destroyed after its handle went to the script, so `gone` is a handle that is
    // still held but no longer has a live object.
    engine::Object::DestroyImmediate(gone);
    lua_pushlightuserdata(L, nullptr);
    lua_setglobal(L, "nullPointer");
    lua_pushlightuserdata(L, live);
    lua_setglobal(L, "pointer");
    // This differs from Lua's own truth, where 0 is true: here 0 is false, but '0', '' and -0.5
    // are true. A plain pointer counts by being null or not, an object handle by whether the
    // object is alive. io.stdout is userdata of another kind and counts as false, even though the
    // file is open.
    ExpectCases({
        {"Quillon.Check()", "false"},
        {"Quillon.Check(nil)", "false"},
        {"Quillon.Check(false)", "false"},
        {"Quillon.Check(0)", "false"},
        {"Quillon.Check('0')", "true"},
        {"Quillon.Check('')", "true"},
        {"Quillon.Check({})", "true"},
        {"Quillon.Check(print)", "true"},
        {"Quillon.Check(coroutine.create(function() end))", "true"},
        {"Quillon.Check(true)", "true"},
        {"Quillon.Check(1)", "true"},
        {"Quillon.Check(-0.5)", "true"},
        {"Quillon.Check(nullPointer)", "false"},
        {"Quillon.Check(pointer)", "true"},
        {"Quillon.Check(gone)", "false"},
        {"Quillon.Check(live)", "true"},
        {"Quillon.Check(io.stdout)", "false"},
    });
}

TEST_F(LuaToGameFuncTest, ACheckFromAScriptLoopAllocatesNothing) {
    SetGlobal("live", engine::GameObject::Create("live"));
    // The four calls take a number, a table, an object handle and nil, so each goes through its
    // own kind of check a hundred times.
    const std::string loop = "local c, t = Quillon.Check, {} for i = 1, 100 do c(i) c(t) c(live) c(nil) end";
    // One run before the counter starts takes whatever is allocated only on first use out of the
    // measurement.
    ASSERT_EQ(Run(loop), "");
    ASSERT_EQ(luaL_loadbuffer(L, loop.data(), loop.size(), "=loop"), 0);
    testsupport::AllocationCounter counter;
    for (int i = 0; i < 3; ++i) {
        // lua_pcall consumes the function, so a copy is pushed for each round and the compiled
        // chunk stays below it. Compiling once outside the count keeps the compiler's allocations
        // out.
        lua_pushvalue(L, -1);
        ASSERT_EQ(lua_pcall(L, 0, 0, 0), 0) << lua_tostring(L, -1);
    }
    EXPECT_EQ(counter.count(), 0u);
    lua_pop(L, 1);
}

TEST_F(LuaToGameFuncTest, LanguageTextsAndAssetsWithoutALanguageComeFromEnglish) {
    Write("l10n-stable/en_us/text/t.txt", "a\tA\nb\tB\n");
    // This file exists one level above the text folder, so when "../secret" gives nothing, it is
    // not because the file is missing.
    Write("l10n-stable/en_us/secret.txt", "s\tS\n");
    testsupport::LogCapture log;
    // A second argument to LoadLangFile does not change the number of results. Files that cannot
    // be loaded give no result instead of nil. With no language set, MakeLangAssetUri hands its
    // argument back unchanged, a number as its text.
    ExpectCases({
        {"Quillon.LoadLangFile('t').b", "B"},
        {"select('#', Quillon.LoadLangFile('t', 'extra'))", "1"},
        {"select('#', Quillon.LoadLangFile('missing'))", "0"},
        {"select('#', Quillon.LoadLangFile('../secret'))", "0"},
        {"Quillon.MakeLangAssetUri('png/logo')", "png/logo"},
        {"Quillon.MakeLangAssetUri(12)", "12"},
        {"Quillon.MakeLangAssetUri('')", ""},
    });
    // A missing name and a climbing one are logged with the same message, so the log alone does
    // not tell them apart except by the path in it.
    EXPECT_EQ(log.Count("failed load ui lua text file l10n-stable/en_us/text/missing"), 1) << log.Dump();
    EXPECT_EQ(log.Count("failed load ui lua text file l10n-stable/en_us/text/../secret"), 1);
}

TEST_F(LuaToGameFuncTest, TimersAreAddedOnlyForFunctionsAndRunWhileTheyAnswerTrue) {
    const GlobalTimer* timer = GlobalTimer::instance.get();
    ASSERT_TRUE(timer);
    // Nil and a missing argument reach the timer's own check, while any other value that is no
    // function already fails in the converter, which explains the two messages. Neither may leave
    // a half-made timer behind.
    ExpectCases({
        {"select(2, pcall(Quillon._Internal_CreateTimer, nil, 'x', 0))", "bad timer update function"},
        {"select(2, pcall(Quillon._Internal_CreateTimer))", "bad timer update function"},
        {"select(2, pcall(Quillon._Internal_CreateTimer, 5, 'x', 0))", "Converter : bad function"},
        {"select(2, pcall(Quillon._Internal_CreateTimer, {}, 'x', 0))", "Converter : bad function"},
    });
    EXPECT_TRUE(timer->timerUpdaters.empty()) << "no timer added";

    // A timer stays as long as its function answers true. The first answers true at 1 and 2 and
    // false at 3, so it stops at 3. The second returns nothing, which counts as false, and runs
    // once. The third runs in each of the five frames. The last has the kind 7, which is accepted
    // but never called.
    ASSERT_EQ(Run(R"(
        counts = {frame = 0, untilNil = 0, late = 0, seven = 0}
        Quillon._Internal_CreateTimer(function() counts.frame = counts.frame + 1 return counts.frame < 3 end, 'f', 0)
        Quillon._Internal_CreateTimer(function() counts.untilNil = counts.untilNil + 1 end, 'n', 0)
        Quillon._Internal_CreateTimer(function() counts.late = counts.late + 1 return true end, 'l', 1)
        Quillon._Internal_CreateTimer(function() counts.seven = counts.seven + 1 return true end, nil, 7)
    )"),
              "");
    player->StepFrames(5);
    ExpectCases({
        {"counts.frame", "3"},
        {"counts.untilNil", "1"},
        {"counts.late", "5"},
        {"counts.seven", "0"},
        {"Quillon.GetUpdateTickCount()", "5"},
        {"type(Quillon.GetTickCount())", "number"},
    });
    // A finished timer is removed from the list, but one of an unknown kind is never asked and so
    // never leaves by itself.
    EXPECT_EQ(timer->timerUpdaters.size(), 2u) << "the late timer and the one never called stay";
}

TEST_F(LuaToGameFuncTest, TimerQueuesAreOnePerSceneObjectAndEventsOnePerId) {
    engine::GameObject* go = engine::GameObject::Create("queued");
    engine::GameObject* gone = engine::GameObject::Create("gone");
    SetGlobal("go", go);
    // The transform belongs to the same scene object, so asking with it must find the queue of
    // `go` and not make a second one.
    SetGlobal("part", go->transform());
    SetGlobal("gone", gone);
    engine::Object::DestroyImmediate(gone);
    // A type object is a valid handle but no scene object, which leads to the "bad type" branch
    // instead of the null one.
    quillon::LuaRgsHelper::Put<const engine::Type*>(&engine::GameObject::StaticType());
    lua_setglobal(L, "typeObject");

    testsupport::LogCapture log;
    // Nil and the destroyed object are both treated as null, which accounts for the two identical
    // lines checked below. In all three failing cases the script gets no result.
    ExpectCases({
        {"Quillon._Internal_GetTimerQueue(go) == Quillon._Internal_GetTimerQueue(part)", "true"},
        {"type(Quillon._Internal_GetTimerQueue(part))", "table"},
        {"select('#', Quillon._Internal_GetTimerQueue(nil))", "0"},
        {"select('#', Quillon._Internal_GetTimerQueue(gone))", "0"},
        {"select('#', Quillon._Internal_GetTimerQueue(typeObject))", "0"},
    });
    EXPECT_EQ(log.Count("timer queue self pointer is null"), 2) << log.Dump();
    EXPECT_EQ(log.Count("timer queue self pointer is bad type : System.Type = Engine.GameObject"), 1) << log.Dump();

    // The number 5 and the text '5' name the same event. The second insert replaces the first
    // handler instead of joining it, so one call sets "second" and one handler is held.
    ASSERT_EQ(Run("Quillon._Internal_InsertEvent(5, function() hit = 'first' end) "
                  "Quillon._Internal_InsertEvent('5', function() hit = 'second' end)"),
              "");
    quillon::LuaGlobalEvent::CallEvent(5);
    EXPECT_EQ(Eval("hit"), "second");
    EXPECT_EQ(quillon::LuaGlobalEvent::m_luaHandlers->size(), 1u);
}

TEST_F(LuaToGameFuncTest, CollectionSettingsAreClampedAndLogNothing) {
    testsupport::LogCapture log;
    // The answer is the value in force after clamping: a trigger stays within 100 and 10000, a
    // step within 2 and 4096. Text is read as a number and cut to a whole one, so '2500.7' gives
    // 2500. An unknown name hands its value back and changes nothing.
    ExpectCases({
        {"Quillon.LuaGcSet('trigger', 50)", "100"},
        {"Quillon.LuaGcSet('trigger', 20000)", "10000"},
        {"Quillon.LuaGcSet('trigger', '2500.7')", "2500"},
        {"Quillon.LuaGcSet('step', 10000)", "4096"},
        {"Quillon.LuaGcSet('step', 1)", "2"},
        {"Quillon.LuaGcSet('log', 1)", "1"},
        {"Quillon.LuaGcSet(nil, 5)", "nil"},
        {"Quillon.LuaGcSet()", "nil"},
        {"Quillon.LuaGcSet('x', 5)", "5"},
    });
    const GlobalTimer* timer = GlobalTimer::instance.get();
    // The last call for each setting wins: the trigger is left from '2500.7' and the step from 1,
    // which was raised to 2.
    EXPECT_EQ(timer->luaGCTrigger, 2500);
    EXPECT_EQ(timer->luaGCStep, 2);
    EXPECT_TRUE(timer->luaGCLogEnable);
    EXPECT_TRUE(log.lines().empty()) << log.Dump();
}

// A started host with the content catalogue over the built-in resources, the loader
// worker and the object pools, a fade template on the root object, and every event of
// the UI bus recorded.
class LuaToGameFuncStartTest : public HostTest {
protected:
    static constexpr float kFrame = 1.0f / 60;

    void SetUp() override {
        HostTest::SetUp();
        GameGlobal::Reset();
        host::HostActivity::Reset();
        host::SocialSdk::Reset();
        AssetBundleWorker::work2enabled = false;
        // LoadScene keeps this value from one call to the next, so it is set back here and in
        // TearDown; otherwise the first row of the scene test would depend on what ran before.
        GlueScreen::glue_conf_s = GlueScreen::k_acct_app1st;
        const std::string fade = R"({"name": "Fade", "components": [{"type": "Engine.RawImage"}]})";
        // The template is built before the host starts and holds a single RawImage, the component
        // whose colour Alpha reads.
        app->kFadePrefab = engine::ObjectTemplate::CreateFromJson(
            "Fade", {reinterpret_cast<const uint8_t*>(fade.data()), fade.size()});
        // Each scene id used by the tests needs an index of its own. The text "12" is also what
        // the number 12 becomes when a script passes it.
        for (const char* id : {"12", "s"}) Write(std::string("ScenesList/") + id + "/index.json", R"({"Other": {}})");
        Write("png/a.mat", R"({"shader": "a"})");
        Write("png/c.mat", R"({"shader": "c"})");
        StartHost();
        // These come after StartHost and in this order: the catalogue, then the worker that reads
        // for it, then the pools.
        AssetBundleManager::Init();
        AssetBundleWorker::Init();
        quillon::PrefabManager::Init();
        observer = quillon::OrlUI2DParent::AddObserver(
            [this](std::string_view name, std::span<const quillon::FWArg> args) {
                // Only the number of arguments is kept, so "NAME/0" proves that an event came
                // without any.
                events.push_back(std::string(name) + "/" + std::to_string(args.size()));
            });
    }
    // The observer goes first, since it holds this fixture. Scene loading is reset while the host
    // still stands, and pending operations are cleared before the catalogue is freed, so none is
    // left to refer to it.
    void TearDown() override {
        quillon::OrlUI2DParent::RemoveObserver(observer);
        SceneLoad::Reset();
        HostTest::TearDown();
        engine::AsyncOperation::ClearAll();
        AssetBundleManager::Free();
        AssetBundleManager::mPkgAssetInfosDic.reset();
        AssetBundleManager::mResAssetInfos.reset();
        GlueScreen::glue_conf_s = GlueScreen::k_acct_app1st;
        host::SocialSdk::Reset();
        GameGlobal::Reset();
    }

    // The overlay's opacity; -1 while there is no overlay.
    static float Alpha() {
        // Without an overlay or without its image the answer is -1, which lies below any opacity.
        // The test `Alpha() > 0` is therefore false both for a clear screen and for none.
        const CameraFade* fade = CameraFade::mInstance.get();
        const engine::RawImage* image = fade ? fade->m_FadeRawImage.get() : nullptr;
        return image ? image->color().a : -1;
    }

    std::vector<std::string> events;
    int observer = 0;
};

TEST_F(LuaToGameFuncStartTest, LoadSceneReadsItsArgumentsByTheConventions) {
    struct Row {
        const char* call;
        const char* nameId;
        bool black;
        int glue;
    };
    // The rows build on each other because an omitted third argument keeps the last value: the
    // fifth row still expects 11009 from the fourth. Text is read as a number, 7.9 is cut to 7,
    // and text that is no number leaves 7 in place. For the second argument only false and nil
    // mean no black screen, so 0 and '' do fill it.
    const Row rows[] = {
        {"Quillon.LoadScene('s', false)", "s", false, 11000},
        {"Quillon.LoadScene(12, 0)", "12", true, 11000},
        {"Quillon.LoadScene('s', '')", "s", true, 11000},
        {"Quillon.LoadScene('s', false, '11009')", "s", false, 11009},
        {"Quillon.LoadScene('s', false)", "s", false, 11009},
        {"Quillon.LoadScene('s', nil, 7.9, 'extra', {})", "s", false, 7},
        {"Quillon.LoadScene('s', false, 'not a number')", "s", false, 7},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.call);
        ASSERT_EQ(Run(row.call), "");
        EXPECT_EQ(quillon::SceneDataTool::mNameId, row.nameId);
        EXPECT_EQ(GlueScreen::glue_conf_s, row.glue);
        EXPECT_EQ(Eval("Quillon.SceneLoad_IsLoading()"), "true");
        // The first few frames let the fade show before its opacity is read; the load has only
        // been asked for at this point.
        player->StepFrames(3, kFrame);
        EXPECT_EQ(Alpha() > 0, row.black) << "the screen fills black only when asked";
        int frames = 0;
        // Each row has to finish completely, or its load or fade would run into the next one. The
        // limit of 400 frames turns a stuck load into a failure instead of an endless loop.
        while ((SceneLoad::IsLoading() || Alpha() > 0) && frames < 400) {
            player->Step(kFrame);
            ++frames;
        }
        ASSERT_LT(frames, 400) << "the load or its fade never ended";
        EXPECT_EQ(Eval("Quillon.SceneLoad_IsLoading()"), "false");
        // The expected number is written as FWArg writes it, and the comparison is made in the
        // script, so differences in how numbers are printed do not matter.
        quillon::FWArg progress(static_cast<double>(SceneLoad::progress()));
        std::string text;
        progress.AppendTo(text);
        EXPECT_EQ(Eval("Quillon.SceneLoad_GetProgress() == " + text), "true");
    }
}

TEST_F(LuaToGameFuncStartTest, TheScreenFadeTakesAFixedTimeAfterItsDelay) {
    testsupport::LogCapture log;
    float now = 0;
    // Time moves in steps of 0.05 s. The half step in the condition keeps float rounding from
    // adding or losing a step: a target of 0.1 takes exactly two, since 0.05 + 0.025 is still
    // below it and 0.1 + 0.025 is not.
    const auto stepTo = [&](float t) {
        while (now + 0.025f < t) {
            player->Step(0.05f);
            now += 0.05f;
        }
    };
    // The overlay starts at opacity 1 and goes to 0 within 0.2 s, so it stands at half after 0.1
    // s.
    ASSERT_EQ(Run("calls = 0 Quillon.CameraFade_StartAlphaFade(1, 0, 0)"), "");
    EXPECT_FLOAT_EQ(Alpha(), 1) << "black at once";
    stepTo(0.1f);
    EXPECT_NEAR(Alpha(), 0.5f, 0.01f);
    stepTo(0.25f);
    EXPECT_FLOAT_EQ(Alpha(), 0) << "clear after 0.2 s";

    // The times below count from the start of the new fade, so the local clock begins again at
    // zero.
    now = 0;
    // With a delay of 0.5 s the screen stays black until then, is half clear at 0.6 and ends at
    // 0.7. That is why the function has not run at 0.65, has run once at 0.75, and must not have
    // run again by 1.5.
    ASSERT_EQ(Run("Quillon.CameraFade_StartAlphaFade(1, 0, 0.5, function() calls = calls + 1 end)"), "");
    stepTo(0.45f);
    EXPECT_FLOAT_EQ(Alpha(), 1);
    stepTo(0.6f);
    EXPECT_NEAR(Alpha(), 0.5f, 0.01f);
    stepTo(0.65f);
    EXPECT_EQ(Eval("calls"), "0");
    stepTo(0.75f);
    EXPECT_FLOAT_EQ(Alpha(), 0);
    EXPECT_EQ(Eval("calls"), "1");
    stepTo(1.5f);
    EXPECT_EQ(Eval("calls"), "1");

    // The bad callback is refused before a fade begins. Had it begun, the opacity would have
    // jumped to 1 at once, as in the first call.
    EXPECT_EQ(Eval("select(2, pcall(Quillon.CameraFade_StartAlphaFade, 1, 0, 0, 5))"), "Converter : bad function");
    player->Step(0.05f);
    EXPECT_FLOAT_EQ(Alpha(), 0) << "nothing fades";
    EXPECT_FALSE(log.Has("PCall error")) << log.Dump();
}

TEST_F(LuaToGameFuncStartTest, FlushGoldRaisesItsEventWithoutArguments) {
    ASSERT_EQ(Run("Quillon.FlushGold()"), "");
    EXPECT_EQ(events, std::vector<std::string>{"ZANTIVO_FLUSH_GOLD/0"});
}

TEST_F(LuaToGameFuncStartTest, TheLoadSequenceIsDrivenByItsScriptFunctions) {
    testsupport::LogCapture log;
    // With the thread stopped, the package read happens only when Flush is called, so the frames
    // in which the request is still open are under the test's control.
    AssetBundleWorker::mInstance->StopThread();  // the package read waits until flushed
    // The entry is marked as a raw file from a package, which sends it to the worker, unlike the
    // two materials written in SetUp.
    auto slow = AssetBundleManager::GetAssetInfo("pkg/slow");
    slow->mSourceType = quillon::SourceType::Package;
    slow->mFileType = static_cast<uint8_t>(quillon::Lumo3FileType::Raw);
    // Without a running sequence the calls have no effect: nothing is posted, waiting is over at
    // once, and even a ticker of 5 passes without the error it gives later on.
    ExpectCases({
        {"Quillon.AppLoad_PostRequest({'png/a'})", "0"},
        {"Quillon.AppLoad_WaitRequest(5)", "true"},
        {"select('#', Quillon.AppLoad_SetTicker(5))", "0"},
    });
    EXPECT_EQ(AssetBundleManager::RequestCount(), 0) << "no sequence, nothing posted";

    GameAppLoad::StartLoad();
    struct Row {
        int frames;  // stepped before the expression
        bool flush;  // the package read is made before the expression
        const char* expr;
        const char* expected;
    };
    // The empty name fails with a log line and is left out, so four names count as 3. The ticker
    // goes on although it answers false, and 6 frames bring 3 ticks. The wait stays false until
    // the package read is flushed. Clearing the ticker ends the sequence: ticks stays at 3 after
    // another frame, and waiting answers true as it did before the start.
    const Row rows[] = {
        {0, false, "Quillon.AppLoad_PostRequest({})", "0"},
        {0, false, "Quillon.AppLoad_WaitRequest(0)", "true"},
        {0, false, "Quillon.AppLoad_PostRequest({'pkg/slow', '', 'png/a', 'png/c'})", "3"},
        {0, false, "Quillon.AppLoad_PostRequest({})", "0"},
        {0, false, "pcall(Quillon.AppLoad_SetTicker, function() ticks = ticks + 1 return false end)", "true"},
        {0, false, "select(2, pcall(Quillon.AppLoad_SetTicker, 5))", "Converter : bad function"},
        {0, false, "select(2, pcall(Quillon.AppLoad_SetTicker, {}))", "Converter : bad function"},
        {6, false, "Quillon.AppLoad_WaitRequest(3)", "false"},
        {0, false, "ticks", "3"},
        {0, true, "Quillon.AppLoad_WaitRequest(3)", "true"},
        {0, false, "select('#', Quillon.AppLoad_SetTicker(nil))", "0"},
        {1, false, "ticks", "3"},
        {0, false, "Quillon.AppLoad_WaitRequest(3)", "true"},
    };
    // The ticker adds to this global, so it must be a number before the first tick.
    ASSERT_EQ(Run("ticks = 0"), "");
    for (const Row& row : rows) {
        // Frames are stepped first and the read is flushed second, so the expression sees the
        // result of both.
        player->StepFrames(row.frames, kFrame);
        if (row.flush) AssetBundleWorker::Flush(1);
        EXPECT_EQ(Eval(row.expr), row.expected) << row.expr;
    }
    EXPECT_EQ(log.Count("[GameAppLoad] PostRequest, failed LoadAsync, "), 1) << log.Dump();
    EXPECT_EQ(GameAppLoad::mInstance, nullptr) << "the cleared ticker ended the sequence";
    EXPECT_TRUE(GameGlobal::IsAppStarted);
    EXPECT_FALSE(log.Has("[GameAppLoad] error")) << log.Dump();
    // The worker's thread was stopped for this test alone and runs again before TearDown.
    AssetBundleWorker::mInstance->StartThread();
}

}  // namespace
}  // namespace hosttest
