/*
 * Runs the hot-update screen from bundle preload to the hand-over to the game. PreloadUpdateBundle
 * opens the bundle, Init starts UpdaterWrap, and CreateScreen instantiates the template, whose
 * Awake builds the script state. SendVoidOpRetryUpdate then loads the scripts and
 * CoroutineGameUpdater works through their answers, leading either back to another run or on to
 * SendVoidOpSwitch2Game. The script state, its stack and the bundle are shared through static
 * members, so the order in which they are replaced and released matters.
 */
#include "app/GameUpdater.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <lua.hpp>

#include "app/ButtonCallLua.h"
#include "app/CoroutineTool.h"
#include "app/CoroutineToolX.h"
#include "app/FWDebugUtil.h"
#include "app/FWFormat.h"
#include "app/GameApp.h"
#include "app/GameAppLoad.h"
#include "app/GameAppVers.h"
#include "app/GameGlobal.h"
#include "bridge/LuaException.h"
#include "bridge/ScriptState.h"
#include "bridge/ScriptStateManager.h"
#include "content/AssetBundleUri.h"
#include "content/AssetSignature.h"
#include "content/SceneLoad.h"
#include "engine/Application.h"
#include "engine/AssetPath.h"
#include "engine/ComponentFactory.h"
#include "engine/ObjectTemplate.h"
#include "engine/PlayerPrefs.h"
#include "engine/TextAsset.h"
#include "platform/qv_gameware.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;

// The update has the bar's first half, the game load that follows the second.
constexpr float kUpdateShare = 0.5f;
// Steps divides the distance by this and rounds up: 0.5 takes five steps, and 0.42 takes five as
// well.
constexpr double kBarStep = 0.1;
// The bar holds floats: a value one rounding short of its target must not cost a step.
constexpr double kStepSlack = 1e-4;

// The update folder's copy when it is there and signed, else the application package's.
std::string UpdateBundlePath() {
    const std::string name(GameUpdater::kBundleName);
    if (const std::string& folder = AssetBundleUri::m_dir_update(); !folder.empty()) {
        // Joined without a separator, so the folder text has to end with one.
        const std::string copy = folder + name;
        std::error_code ec;
        // The error_code overload answers false on a file system error instead of throwing, which
        // leads to the package's copy.
        if (fs::is_regular_file(copy, ec)) {
            // Downloaded code: only a copy signed with the deployment's key counts.
            std::string why;
            if (AssetSignature::VerifyUpdateFile(copy, why)) return copy;
            FWDebugUtil::LogError("[GameUpdater] unverified update bundle left out : {0} ({1})", copy, why);
        }
    }
    return qv_gameware::dataPath + std::string(engine::AssetPath::kAssetsMarker) + name;
}

std::optional<std::vector<uint8_t>> TextBytes(engine::AssetBundle& bundle, std::string_view name) {
    if (!bundle.Contains(name)) return std::nullopt;
    auto* text = static_cast<engine::TextAsset*>(bundle.LoadAsset(name, engine::TextAsset::StaticType()));
    if (!text) return std::nullopt;
    // The bytes are copied out, so the script no longer depends on the asset or its bundle and can
    // be loaded again on a retry.
    return std::vector<uint8_t>(text->bytes().begin(), text->bytes().end());
}

// Tenths the bar climbs to cover `span`.
int Steps(double span) { return span > 0 ? static_cast<int>(std::ceil(span / kBarStep - kStepSlack)) : 0; }

// Stricter than lua_isstring, which also accepts numbers; a script that passes 12 instead of "12"
// is turned away.
bool IsText(lua_State* L, int index) { return lua_type(L, index) == LUA_TSTRING; }

// Call only after IsText. The view points into memory the script state owns, so it is good only
// while the value stays on the stack; the explicit length keeps embedded zero bytes.
std::string_view Text(lua_State* L, int index) {
    size_t len = 0;
    const char* s = lua_tolstring(L, index, &len);
    return std::string_view(s, len);
}

// ---- The updater's script state ----------------------------------------------------

// A C++ exception never crosses into the script runtime: it becomes the call's script error.
template <int (*Fn)(lua_State*)>
int Guarded(lua_State* L) {
    std::string error;
    try {
        return Fn(L);
    } catch (const std::exception& e) {
        error = e.what();
    }
    return bridge::ScriptState::RaiseCallbackError(L, "zelaux", error);
}

// The update script's `print`: the line is made and dropped, the script's output is not logged.
int UpdaterPrint(lua_State* L) {
    bridge::ScriptState::PushPrintLine(L);
    lua_pushliteral(L, "LUA: ");
    lua_insert(L, -2);
    lua_concat(L, 2);
    return 0;
}

int SetVersion(lua_State* L) {
    if (!IsText(L, 1)) {
        FWDebugUtil::LogError("setVersion parameters error.");
        return 0;
    }
    engine::PlayerPrefs::SetString(GameAppVers::mPrefsClientVer, Text(L, 1));
    return 0;
}

int FireProgress(lua_State* L) {
    if (lua_gettop(L) < 2 || !IsText(L, 1) || lua_type(L, 2) != LUA_TNUMBER) return 0;
    GameUpdater* updater = GameUpdater::mInstance.get();
    if (!updater) return 0;
    const double fraction = lua_tonumber(L, 2);
    // A negative fraction leaves the bar where it is and changes only the prompt. Otherwise the
    // value is scaled to the update's half, so 0.6 from the script puts the bar at 0.3.
    if (std::floor(fraction) >= 0) {
        if (toolkit::ProgressBar* bar = updater->m_ProgressBar.get()) {
            bar->set_value(static_cast<float>(fraction * kUpdateShare));
        }
    }
    if (toolkit::Label* prompt = updater->m_PromptTitle.get()) prompt->set_text(Text(L, 1));
    return 0;
}

int SetVerInfo(lua_State* L) {
    if (!IsText(L, 1)) return 0;
    GameUpdater* updater = GameUpdater::mInstance.get();
    if (toolkit::Label* label = updater ? updater->m_VersionLabel.get() : nullptr) label->set_text(Text(L, 1));
    return 0;
}

int GetLocaleText(lua_State* L) {
    if (!IsText(L, 1)) return 0;
    const std::string text = GameAppVers::GetLocaleText(Text(L, 1));
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

int GetConfig(lua_State* L) {
    if (!IsText(L, 1)) {
        FWDebugUtil::LogError("getConfig parameters error");
        return 0;
    }
    const std::optional<std::string> value = GameAppVers::GetConfig(Text(L, 1));
    // Returning no result makes the script see nil, which it can tell apart from the "" given for
    // a missing member.
    if (!value) return 0;
    lua_pushlstring(L, value->data(), value->size());
    return 1;
}

// The texts of `zelaux`, worked out before the state's set-up runs protected.
struct ZelauxTexts {
    std::string appVer, currentVer, platform, appSign;
};

void SetText(lua_State* L, const char* key, const std::string& value) {
    lua_pushlstring(L, value.data(), value.size());
    // The value was just pushed, so the table being filled lies one below the top; lua_setfield
    // pops the value and leaves the table there for the next entry.
    lua_setfield(L, -2, key);
}

void SetFunction(lua_State* L, const char* key, lua_CFunction fn) {
    lua_pushcfunction(L, fn);
    lua_setfield(L, -2, key);
}

// Run protected: out of memory raises.
int OpenUpdaterState(lua_State* L) {
    // Borrowed from BuildState's frame for the length of this call; lua_pushlstring copies each
    // text into the state.
    const auto* texts = static_cast<const ZelauxTexts*>(lua_touserdata(L, 1));
    bridge::ScriptStateManager::OpenJson(L);
    lua_pushcfunction(L, UpdaterPrint);
    lua_setglobal(L, "print");
    lua_newtable(L);
    SetFunction(L, "SetVersion", Guarded<SetVersion>);
    SetFunction(L, "FireProgress", Guarded<FireProgress>);
    SetFunction(L, "SetVerInfo", Guarded<SetVerInfo>);
    SetFunction(L, "GetLocaleText", Guarded<GetLocaleText>);
    SetFunction(L, "GetConfig", Guarded<GetConfig>);
    SetText(L, "appVer", texts->appVer);
    SetText(L, "currentVer", texts->currentVer);
    SetText(L, "platform", texts->platform);
    SetText(L, "appSign", texts->appSign);
    lua_setglobal(L, "zelaux");
    return 0;
}

std::shared_ptr<bridge::ScriptState> BuildState() {
    std::shared_ptr<bridge::ScriptState> state = bridge::ScriptState::Create();
    lua_State* L = state->L();
    ZelauxTexts texts{AssetBundleUri::appVersion(), AssetBundleUri::currentVersion(), AssetBundleUri::m_app_platform(),
                      AssetBundleUri::m_app_sign()};
    // Set-up allocates inside the state and can raise, and a raise outside a protected call would
    // end in the runtime's panic handler.
    if (lua_cpcall(L, OpenUpdaterState, &texts) != 0) {
        const char* msg = lua_tostring(L, -1);
        // Awake catches and logs this, which leaves mBindLuaState empty; LoadScripts and the
        // polling routine then do nothing.
        throw bridge::LuaException(msg ? msg : "cannot set up the updater's script state");
    }
    bridge::ScriptStateManager::Watch(L);
    return state;
}

// A raw read: a script's strict-globals metatable must not raise outside a protected call.
void PushGlobal(lua_State* L, const char* name) {
    lua_pushstring(L, name);
    // Exactly one value is pushed, nil for an undefined global, so callers must pop it or use it
    // up in a call.
    lua_rawget(L, LUA_GLOBALSINDEX);
}

void ShowLogo(const engine::Ref<engine::GameObject>& logo, bool show) {
    if (engine::GameObject* go = logo.get()) go->SetActive(show);
}

}  // namespace

void GameUpdater::DescribeFields(engine::FieldList& fields) {
    Behaviour::DescribeFields(fields);
    fields.Field("m_VersionLabel", &GameUpdater::m_VersionLabel)
        .Field("m_ProgressText", &GameUpdater::m_ProgressText)
        .Field("m_PromptTitle", &GameUpdater::m_PromptTitle)
        .Field("m_ProgressBar", &GameUpdater::m_ProgressBar)
        .Field("m_LOGO_zh", &GameUpdater::m_LOGO_zh)
        .Field("m_LOGO_us", &GameUpdater::m_LOGO_us)
        .Field("m_LOGO_jp", &GameUpdater::m_LOGO_jp);
}

void GameUpdater::RegisterClasses() {
    engine::ComponentFactory::Register<GameUpdater>();
    engine::ComponentFactory::Register<ButtonCallLua>();
}

void GameUpdater::PreloadUpdateBundle() {
    // The background load below reads the screen's template, which names these classes.
    RegisterClasses();
    // A preload still waiting to be used is kept. CreateScreen takes the info away, so a call
    // after that opens the bundle anew.
    if (mUpdateBundleInfo) return;
    // Stored before the load is tried, so a failed load leaves an info with no bundle and no
    // request; UpdaterWrap then does not wait, and CreateScreen reports the missing screen.
    mUpdateBundleInfo = std::make_unique<GxWrapBundleInfo>();
    GxWrapBundleInfo& info = *mUpdateBundleInfo;
    info.uri = UpdateBundlePath();
    engine::AssetBundle* bundle = engine::AssetBundle::LoadFromFile(info.uri);
    if (!bundle) {
        FWDebugUtil::LogError("[GameUpdater]load update bundle failed. {0}", info.uri);
        return;
    }
    info.bundle = bundle;
    info.request = bundle->LoadAllAssetsAsync();
}

void GameUpdater::Init() {
    // Counted before the routine starts, because UpdaterWrap uses the number to tell a first start
    // from a restart.
    ++updaterLoadCount;
    engine::Screen::set_sleepTimeout(engine::Screen::SleepTimeoutNeverSleep);
    // The routine runs on the application object since no updater component exists yet.
    CoroutineToolX::X_StartBoostCoroutine(GameApp::mInstance.get(), "UpdaterWrap", UpdaterWrap());
}

engine::Routine GameUpdater::UpdaterWrap() {
    // On the first start the count is 1 and there is no game to clear; from the second on, the
    // running game is unloaded before a new screen appears.
    if (updaterLoadCount > 1) {
        co_yield CoroutineTool::SafeCoroutine("GameUpdater.UnloadAll", GameAppVers::UnloadAll());
    }
    while (mUpdateBundleInfo && mUpdateBundleInfo->request && !mUpdateBundleInfo->request->isDone()) co_yield nullptr;
    CreateScreen();
    // mInstance is filled by the new screen's Awake, and stays null if no screen could be made on
    // a first start.
    if (GameUpdater* updater = mInstance.get()) updater->SendVoidOpRetryUpdate();
}

void GameUpdater::CreateScreen() {
    // Moved into a local, so the preload slot is empty again whichever way this function ends.
    const std::unique_ptr<GxWrapBundleInfo> info = std::move(mUpdateBundleInfo);
    engine::ObjectTemplate* screen = nullptr;
    if (engine::AssetBundle* bundle = info ? info->bundle.get() : nullptr) {
        screen = static_cast<engine::ObjectTemplate*>(
            bundle->LoadAsset(kScreenAsset, engine::ObjectTemplate::StaticType()));
        // Replaced only when the bundle has the asset; otherwise the script set earlier stays in
        // use. The extra script is treated the same way.
        if (auto script = TextBytes(*bundle, kScriptAsset)) scriptFile = std::move(script);
        if (auto extra = TextBytes(*bundle, kExtraScriptAsset)) extraScript = std::move(extra);
        // Kept even if the screen turns out to be missing, so that OnDestroy or Reset can still
        // find the bundle to unload.
        mBundleUpdater = bundle;
    }
    if (!screen) {
        FWDebugUtil::LogError("[GameUpdateBundle]load update object failed.");
        return;
    }
    if (engine::GameObject* go = screen->Instantiate()) go->set_name(kScreenName);
}

void GameUpdater::Awake() {
    mInstance = this;
    engine::Screen::set_sleepTimeout(engine::Screen::SleepTimeoutNeverSleep);
    if (toolkit::ProgressBar* bar = m_ProgressBar.get()) {
        // The handler holds a Ref instead of `this`, so a bar change that arrives after the
        // updater is gone finds null. The entry is kept as a member because OnDestroy needs it to
        // unsubscribe.
        mOnBarChange = std::make_shared<toolkit::EventEntry>([self = engine::Ref<GameUpdater>(this)] {
            if (GameUpdater* updater = self.get()) updater->OnProgressChange();
        });
        bar->onChange.Add(mOnBarChange);
    }
    // The state is static, so one left by an earlier screen is closed before a new one takes its
    // place.
    DisposeState();
    try {
        mBindLuaState = BuildState();
    } catch (const std::exception& e) {
        FWDebugUtil::Exception(e, "GameUpdater");
    }
}

void GameUpdater::OnDestroy() {
    if (toolkit::ProgressBar* bar = m_ProgressBar.get(); bar && mOnBarChange) bar->onChange.Remove(mOnBarChange.get());
    // A screen that a later start replaced leaves the later one's state and bundle alone.
    if (mInstance.get() != this) return;
    DisposeState();
    if (engine::AssetBundle* bundle = mBundleUpdater.get()) bundle->Unload(true);
    mBundleUpdater.reset();
    mInstance.reset();
}

void GameUpdater::DisposeState() {
    // Closed explicitly, because a running CoroutineGameUpdater holds its own shared pointer and
    // dropping this one alone would leave the state open. That routine asks for L() again after
    // its wait for this reason.
    if (mBindLuaState) mBindLuaState->Close();
    mBindLuaState.reset();
}

void GameUpdater::SendVoidOpRetryUpdate() {
    if (toolkit::Label* label = m_VersionLabel.get()) label->set_text("");
    const std::string_view language = GameAppVers::LanguageName(engine::Application::systemLanguage());
    ShowLogo(m_LOGO_zh, language == "zh_cn");
    ShowLogo(m_LOGO_jp, language == "ja_jp");
    // The US logo stands for every language that is neither Chinese nor Japanese, so exactly one
    // of the three is chosen.
    ShowLogo(m_LOGO_us, language != "zh_cn" && language != "ja_jp");
    // Must come before the routine starts, since the routine relies on mTraceback and on the
    // compiled script waiting on the stack.
    LoadScripts();
    CoroutineToolX::X_StartBoostCoroutine(this, "CoroutineGameUpdater", CoroutineGameUpdater());
}

void GameUpdater::LoadScripts() {
    // Cleared first, so each early return below leaves 0, which the routine reads as nothing to
    // run.
    mTraceback = 0;
    lua_State* L = mBindLuaState ? mBindLuaState->L() : nullptr;
    if (!L) return;
    // Each run starts from an empty stack, so retries never pile the earlier runs'
    // handlers and answers up on it.
    lua_settop(L, 0);
    lua_pushcfunction(L, bridge::ScriptState::Traceback);
    const int handler = lua_gettop(L);
    auto load = [L](const std::vector<uint8_t>& source, const char* chunk) {
        return luaL_loadbuffer(L, reinterpret_cast<const char*>(source.data()), source.size(), chunk) == 0;
    };
    // The extra script is compiled and run at once, leaving no results, so whatever it defines is
    // there before the update script runs. The update script is only compiled: on success the
    // stack holds the handler at 1 and the script at 2, ready for the routine's first call. If
    // either fails, the stack is emptied.
    bool loaded = !extraScript || (load(*extraScript, "updater_extra") && lua_pcall(L, 0, 0, handler) == 0);
    loaded = loaded && scriptFile && load(*scriptFile, "updateScript");
    if (!loaded) {
        lua_settop(L, 0);
        return;
    }
    mTraceback = handler;
}

engine::Routine GameUpdater::CoroutineGameUpdater() {
    co_yield nullptr;
    // Held for the routine: the state closes when the game switch or the screen's end disposes it.
    const std::shared_ptr<bridge::ScriptState> state = mBindLuaState;
    const int handler = mTraceback;
    lua_State* L = state ? state->L() : nullptr;
    // The compiled script, then every function it answers, one fixed step apart.
    while (L && handler > 0 && lua_gettop(L) > handler && lua_isfunction(L, -1)) {
        if (lua_pcall(L, 0, 0, handler) != 0) break;  // the error stands as the answer
        co_yield CoroutineTool::waitForFixedUpdate;
        // The state may have been closed during the wait, so the pointer from before must not be
        // used again.
        L = state->L();
        if (!L) break;
        PushGlobal(L, "onDownloadFinished");
        if (lua_isfunction(L, -1)) {
            // The global is called with two nils and leaves one value on top: its answer, or the
            // error message if it failed. A function sends the loop round again, while a number
            // ends it and is judged below.
            lua_pushnil(L);
            lua_pushnil(L);
            lua_pcall(L, 2, 1, handler);
        }
    }
    if (!L) co_return;
    // Only a real number counts; an error message or a text such as "1" starts nothing.
    if (lua_gettop(L) > handler && lua_type(L, -1) == LUA_TNUMBER) {
        // Fractions are cut toward zero, so 1.9 counts as 1 and -0.5 as 0.
        const double answer = std::trunc(lua_tonumber(L, -1));
        if (answer == 1) {
            CoroutineToolX::X_StartBoostCoroutine(this, "Waiting2Retry", Waiting2Retry());
        } else if (answer == 0) {
            CoroutineToolX::X_StartBoostCoroutine(this, "Waiting2Game", Waiting2Game());
        }
    }
    // Any other answer leaves the screen as it is; the stack is left empty either way.
    if (lua_State* open = state->L()) lua_settop(open, 0);
}

engine::Routine GameUpdater::Waiting2Retry() {
    co_yield CoroutineTool::waitForSeconds_0_5;
    SendVoidOpRetryUpdate();
}

engine::Routine GameUpdater::Waiting2Game() {
    const float from = m_ProgressBar ? m_ProgressBar->value() : 0.0f;
    // From 0.2 this takes three steps, 0.3, 0.4 and 0.5, in about 0.15 s; a bar already at or past
    // the half takes none.
    co_yield RaiseBar(from, Steps(kUpdateShare - from));
    // Rounding up can overshoot: from 0.25 the third step reaches 0.55, and this brings the bar
    // back to exactly one half.
    SetBar(kUpdateShare);
    co_yield nullptr;
    SendVoidOpSwitch2Game();
}

engine::Routine GameUpdater::RaiseBar(float from, int steps) {
    for (int k = 1; k <= steps; ++k) {
        co_yield CoroutineTool::waitForSeconds_0_05;
        // Computed from the start value each time, so rounding errors do not add up over the
        // steps.
        SetBar(static_cast<float>(from + k * kBarStep));
    }
}

void GameUpdater::SendVoidOpSwitch2Game() {
    // The scripts have given their final answer, so their state closes here while the screen
    // itself lives on through the load.
    DisposeState();
    // With the game already started there is no load to follow, so the screen just goes away.
    if (GameGlobal::IsAppStarted) {
        DestroyScreen();
        return;
    }
    SetBar(kUpdateShare);
    // Started ahead of the load, so the routine is in place to watch for the first scene load.
    CoroutineToolX::X_StartBoostCoroutine(this, "Waiting2Glue", Waiting2Glue());
    GameAppLoad::StartLoad();
}

engine::Routine GameUpdater::Waiting2Glue() {
    while (!SceneLoad::IsLoading()) co_yield nullptr;
    while (SceneLoad::IsLoading()) {
        const float from = m_ProgressBar ? m_ProgressBar->value() : 0.0f;
        // Maps the load's 0 to 1 onto the bar's second half: progress 0.6 gives 0.8, three steps
        // from 0.5.
        const double target = kUpdateShare + (1.0 - kUpdateShare) * SceneLoad::progress();
        // A target behind the bar gives a span of 0, so the bar never moves backwards here, even
        // after a step has carried it past the target.
        const double span = std::clamp(target - from, 0.0, 1.0);
        if (const int steps = Steps(span); steps > 0) co_yield RaiseBar(from, steps);
        // Yields on every pass, including those without a step; otherwise the loop would spin and
        // hold up the main thread.
        co_yield nullptr;
    }
    co_yield CoroutineTool::waitForSeconds_0_15;
    DestroyScreen();
}

void GameUpdater::SetBar(float value) {
    if (toolkit::ProgressBar* bar = m_ProgressBar.get()) bar->set_value(value);
}

// Destroys the topmost object of the hierarchy, so the whole screen goes and not just this
// component's object.
void GameUpdater::DestroyScreen() { engine::Object::Destroy(transform()->root()->gameObject()); }

void GameUpdater::OnProgressChange() {
    toolkit::Label* text = m_ProgressText.get();
    toolkit::ProgressBar* bar = m_ProgressBar.get();
    if (!text || !bar) return;
    const FWArg value(bar->value());
    text->set_text(FWFormat::Format("{0:0%}", std::span<const FWArg>(&value, 1)));
}

void GameUpdater::DialogButtonClick(std::string_view functionName) {
    lua_State* L = mBindLuaState ? mBindLuaState->L() : nullptr;
    if (!L) return;
    PushGlobal(L, "onDialogButtonClick");
    if (!lua_isfunction(L, -1)) {
        // This stack is shared with CoroutineGameUpdater. A value left here could cover the
        // compiled script that waits on top for its first run.
        lua_pop(L, 1);
        return;
    }
    lua_pushlstring(L, functionName.data(), functionName.size());
    // Runs without a message handler; on failure the error message is popped and dropped, which
    // keeps the stack as it was found.
    if (lua_pcall(L, 1, 0, 0) != 0) lua_pop(L, 1);
}

void GameUpdater::Reset() {
    if (GameUpdater* updater = mInstance.get()) {
        // The screen goes first, while mInstance still names it, so its OnDestroy can release the
        // state and the bundle. The steps after it cover what is left when no screen was ever
        // made.
        engine::Object::DestroyImmediate(updater->transform()->root()->gameObject());
    }
    mInstance.reset();
    DisposeState();
    // A bundle that was preloaded but never taken by CreateScreen is held only by this info, so it
    // has to be unloaded before the info is dropped.
    if (mUpdateBundleInfo && mUpdateBundleInfo->bundle) mUpdateBundleInfo->bundle->Unload(true);
    mUpdateBundleInfo.reset();
    if (engine::AssetBundle* bundle = mBundleUpdater.get()) bundle->Unload(true);
    mBundleUpdater.reset();
    scriptFile.reset();
    extraScript.reset();
    updaterLoadCount = 0;
}

}  // namespace quillon
