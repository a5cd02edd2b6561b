/*
 * Publishes a fixed table of named functions to scripts and implements many of them, among them
 * module loading, protected calls, scene loading, fades, timers and collector tuning. Register
 * opens the module and AddFunction adds the rows one by one, with an error stub for a row that has
 * no function. A handler reads its arguments from numbered stack slots and returns how many values
 * on top of the stack are its results, so handlers that push through other code must keep the
 * stack height exact. Lasting state lives in other classes, and pointers such as
 * GlobalTimer::instance can be null and are tested first.
 */
#include "script/library/LuaToGameFunc.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "app/FWDebugUtil.h"
#include "bridge/ScriptFunction.h"
#include "content/SceneLoad.h"
#include "data/MBLocalization.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "script/library/LuaToGMConfig.h"
#include "script/library/LuaToHttpRequest.h"
#include "script/library/LuaToLoadAsset.h"
#include "script/library/LuaToLogger.h"
#include "script/library/LuaToMobileAds.h"
#include "script/library/LuaToNetwork.h"
#include "script/library/LuaToPlaySound.h"
#include "script/runtime/GlobalTimer.h"
#include "script/runtime/LuaRgsHelper.h"
#include "script/runtime/LuaRgsTableX.h"
#include "script/runtime/LuaTimerQueue.h"
#include "script/runtime/LuaToAddonMgr.h"
#include "script/runtime/LuaToXCode.h"
#include "ui/CameraFade.h"
#include "ui/GlueScreen.h"
#include "ui/OrlUI2DParent.h"

namespace quillon {
namespace {

// The scripts' screen fade always takes this long; their third argument is the delay.
constexpr float kFadeSeconds = 0.2f;

constexpr std::string_view kFlushGoldEvent = "ZANTIVO_FLUSH_GOLD";

using F = LuaToGameFunc;

// The library in registration order; rows are never moved, added or removed.
const std::array<LuaToGameFunc::Function, LuaToGameFunc::kFunctionCount> kFunctions{{
    {"LoadModule", F::LoadModule},
    {"AddonLoadRetry", F::RetryLoadModule},
    {"AddonLoadCallback", F::AddonLoadCallback},
    {"PCallLuaFile", F::PCallLuaFile},
    {"PCall", F::PCall},
    {"Check", F::Check},
    {"LoadXCode", LuaToXCode::LoadXCode},
    {"LoadLangFile", F::LoadLangFile},
    {"MakeLangAssetUri", F::MakeLangAssetUri},
    {"LuaGcSet", F::LuaGcSet},
    {"OpenUrl", F::OpenUrl},
    {"IsDir", F::IsDir},
    {"IsFileExists", F::IsFileExists},
    {"VerifyFileDir", F::VerifyFileDir},
    {"VerifyDir", F::VerifyDir},
    {"SaveDataText", F::SaveDataText},
    {"LoadDataText", F::LoadDataText},
    {"LoadEncryptDataText", F::LoadEncryptDataText},
    {"SaveEncryptDataText", F::SaveEncryptDataText},
    {"DeleteFile", F::DeleteFile},
    {"DeleteFileByType", F::DeleteFileByType},
    {"GetPwdMD5", F::GetPwdMD5},
    {"GetDeviceID", F::GetDeviceID},
    {"IsCN", F::IsCN},
    {"IsJP", F::IsJP},
    {"GetLang", F::GetLang},
    {"GetIMEI", F::GetIMEI},
    {"SNSLogin", F::SNSLogin},
    {"StringCompress", F::StringCompress},
    {"StringUncompress", F::StringUncompress},
    {"MyShare", F::MyShare},
    {"GetRandomName", F::GetRandomName},
    {"GetTickCount", F::GetTickCount},
    {"GetUpdateTickCount", F::GetUpdateTickCount},
    {"GetPerfTick", F::GetPerfTick},
    {"LoadScene", F::SceneLoad_Load},
    {"SceneLoad_GetProgress", F::SceneLoad_GetProgress},
    {"SceneLoad_IsLoading", F::SceneLoad_IsLoading},
    {"SceneLoad_Preload", F::SceneLoad_Preload},
    {"SceneLoad_PreloadClear", F::SceneLoad_PreloadClear},
    {"CameraFade_StartAlphaFade", F::CameraFade_StartAlphaFade},
    {"AppLoad_PostRequest", F::AppLoad_PostRequest},
    {"AppLoad_WaitRequest", F::AppLoad_WaitRequest},
    {"AppLoad_SetTicker", F::AppLoad_SetTicker},
    {"AppLoad_SetStarted", F::AppLoad_SetStarted},
    {"AppLoad_GetInstance", F::AppLoad_GetInstance},
    {"PoolManager_LoadData", F::PoolManager_LoadData},
    {"_Internal_CreateTimer", F::_Internal_CreateTimer},
    {"_Internal_GetTimerQueue", F::_Internal_GetTimerQueue},
    {"_Internal_InsertEvent", LuaToNetwork::_Internal_InsertEvent},
    {"FlushGold", F::FlushGold},
    {"LoadAsset", LuaToLoadAsset::LoadAsset},
    {"UnloadAsset", LuaToLoadAsset::UnloadAsset},
    {"CacheAsset", LuaToLoadAsset::CacheAsset},
    {"Log", LuaToLogger::Log},
    {"LogNote", LuaToLogger::LogNote},
    {"LogError", LuaToLogger::LogError},
    {"LogWarning", LuaToLogger::LogWarning},
    {"LogPerf", LuaToLogger::LogPerf},
    {"GMReconnect", LuaToGMConfig::GMReconnect},
    {"GMLoad", LuaToGMConfig::GMLoad},
    {"SetGMConfig", LuaToGMConfig::SetGMConfig},
    {"GetGMConfig", LuaToGMConfig::GetGMConfig},
    {"GetGMConnected", LuaToGMConfig::GetGMConnected},
    {"StrIsIP", LuaToGMConfig::StrIsIP},
    {"AdsInstall", LuaToMobileAds::GO_AdsInstall},
    {"AdsReset", LuaToMobileAds::GO_AdsReset},
    {"AdsRequestRewardBasedVideo", LuaToMobileAds::GO_RequestRewardBasedVideo},
    {"AdsRequestInterstitial", LuaToMobileAds::GO_RequestInterstitial},
    {"AdsRequestBanner", LuaToMobileAds::GO_RequestBanner},
    {"AdsCloseBanner", LuaToMobileAds::GO_CloseBanner},
    {"AdsShowRewardBasedVideo", LuaToMobileAds::GO_ShowRewardBasedVideo},
    {"AdsShowInterstitial", LuaToMobileAds::GO_ShowInterstitial},
    {"AdsShowBanner", LuaToMobileAds::GO_ShowBanner},
    {"AdsSetStatus", LuaToMobileAds::GO_AdsSetStatus},
    {"AdsClearReward", LuaToMobileAds::GO_AdsClearReward},
    {"AdsGetInstance", LuaToMobileAds::GO_AdsGetInstance},
    {"AdsStatic", LuaToMobileAds::GO_AdsStatic},
    {"NetWWWRequest", LuaToHttpRequest::NetWWWRequest},
    {"NetStopWWWRequest", LuaToHttpRequest::NetStopWWWRequest},
    {"NetGetPing", LuaToHttpRequest::NetGetPing},
    {"Game_PlaySound", LuaToPlaySound::PlaySound},
    {"Game_StopSound", LuaToPlaySound::StopSound},
    {"Game_PlayMusic", LuaToPlaySound::PlayMusic},
    {"Game_StopMusic", LuaToPlaySound::StopMusic},
    {"Game_SetMuteMusic", LuaToPlaySound::SetMuteMusic},
    {"Game_IsSoundPlaying", LuaToPlaySound::IsSoundPlaying},
    {"Game_SetSoundEnable", LuaToPlaySound::SetSoundEnable},
    {"Game_SetMusicEnable", LuaToPlaySound::SetMusicEnable},
    {"Game_GetSoundEnable", LuaToPlaySound::GetSoundEnable},
    {"Game_GetMusicEnable", LuaToPlaySound::GetMusicEnable},
    {"Game_GetMusicVolume", LuaToPlaySound::GetMusicVolume},
    {"Game_GetSoundVolume", LuaToPlaySound::GetSoundVolume},
    {"Game_SetMusicVolume", LuaToPlaySound::SetMusicVolume},
    {"Game_SetSoundVolume", LuaToPlaySound::SetSoundVolume},
    {"Game_EncryptString", F::Game_EncryptString},
    {"Game_iOSSaveImg2Photo", F::iOSSaveImg2Photo},
    {"BuyItem", F::BuyItem},
    {"Restore", F::Restore},
    {"IsIOS", F::IsIOS},
    {"DeleteBill", F::DeleteBill},
    {"CheckBill", F::CheckBill},
    {"OpenGDPR", F::OpenGDPR},
    {"Analytics_LogEvent", F::Analytics_LogEvent},
    {"AnalyticsEventLevelUp", F::AnalyticsEventLevelUp},
}};

// The message is built on the Lua stack, so no C++ string is alive here when lua_error leaves the
// function. The return only satisfies the signature, as lua_error does not come back.
int NotBuiltYet(lua_State* L, const char* name) {
    lua_pushfstring(L, "%s: not built yet", name);
    return lua_error(L);
}

// A function argument: nil and a missing argument give none; any other value that is no
// function is the converter's script error.
ScriptFunctionPtr OptionalFunction(lua_State* L, int i) {
    return lua_isnoneornil(L, i) ? nullptr : LuaRgsHelper::Get<ScriptFunctionPtr>(i);
}

// The error value of a failed call at `index` as the log writes it: its text when it is
// a string or a number (the value itself left as it is), else the empty text.
std::string ErrorValueText(lua_State* L, int index) {
    const int type = lua_type(L, index);
    if (type != LUA_TSTRING && type != LUA_TNUMBER) return {};
    // lua_tolstring turns a number into a string in its own slot, so it works on a copy; the
    // caller may still hand the original to the script.
    lua_pushvalue(L, index);
    size_t len = 0;
    const char* p = lua_tolstring(L, -1, &len);
    // The text is copied before the pop, because Lua guarantees the pointer only while the value
    // is on the stack. The length keeps embedded zero bytes.
    std::string text(p, len);
    lua_pop(L, 1);
    return text;
}

}  // namespace

// Appends one truth value per result of the script function and does not clear what the vector
// already holds. With 3 values on the stack and 2 results, the results are read from slots 4 and
// 5. Lua truth applies, so nil and false give false and the number 0 gives true.
void LuaToGameFunc::LuaTicker::Call(std::vector<bool>& results) {
    lua_State* L = mFunction->RefL();
    const int top = lua_gettop(L);
    const int count = mFunction->PCall(0);
    for (int i = 1; i <= count; ++i) results.push_back(lua_toboolean(L, top + i) != 0);
    // Restoring the old height drops the results; without it the stack would grow with every tick.
    lua_settop(L, top);
}

void LuaToGameFunc::Register(lua_State* state) {
    // The named object stays alive through the loop, so the module is still open while its
    // functions are added.
    LuaRgsHelper::RgsModule lib = LuaRgsHelper::RgsM(libName);
    for (const Function& f : kFunctions) AddFunction(f);
}

// FunctionX is given no target, so a class or module must be open when this is called; LuaToFrame
// uses it the same way for its class. A row without a function still gets its name registered, and
// the error then comes when a script calls it, not when it looks the name up.
void LuaToGameFunc::AddFunction(const Function& f) {
    if (f.function) {
        LuaRgsHelper::FunctionX(f.name, f.function);
    } else {
        // The stub captures only the name and not the row reference, so it does not depend on the
        // row object after registration.
        LuaRgsHelper::FunctionX(f.name, [name = f.name](lua_State* L) { return NotBuiltYet(L, name); });
    }
}

const std::array<LuaToGameFunc::Function, LuaToGameFunc::kFunctionCount>& LuaToGameFunc::Functions() {
    return kFunctions;
}

int LuaToGameFunc::AppLoad_PostRequest(lua_State* L) {
    std::vector<std::string> names;
    if (LuaRgsHelper::IsTable(1)) {
        // The length operator's count sets the range, and raw reads from 1 to count keep the order
        // of the list. Anything but a table gives an empty list, which is still posted.
        const int count = static_cast<int>(lua_objlen(L, 1));
        names.reserve(static_cast<size_t>(count));
        for (int i = 1; i <= count; ++i) {
            lua_rawgeti(L, 1, i);
            names.push_back(LuaRgsHelper::Get<std::string>(-1));
            // Each name is popped once copied, so index -1 is the current element and a long list
            // needs one slot only.
            lua_pop(L, 1);
        }
    }
    return LuaRgsHelper::Put<int32_t>(GameAppLoad::AppLoad_PostRequest(names));
}

int LuaToGameFunc::AppLoad_WaitRequest(lua_State* L) {
    return LuaRgsHelper::Put<bool>(GameAppLoad::AppLoad_WaitRequest(LuaRgsHelper::Get<int32_t>(1)));
}

int LuaToGameFunc::AppLoad_SetTicker(lua_State* L) {
    // Returns before the argument is looked at, so without an instance even a value of the wrong
    // type raises nothing.
    if (!GameAppLoad::mInstance) return 0;
    ScriptFunctionPtr fn = OptionalFunction(L, 1);
    // Nil hands over a null ticker, which is how a script takes its ticker away again.
    GameAppLoad::AppLoad_SetTicker(fn ? std::make_shared<LuaTicker>(std::move(fn)) : nullptr);
    return 0;
}

int LuaToGameFunc::AppLoad_SetStarted(lua_State* L) {
    GameAppLoad::AppLoad_SetStarted(LuaRgsHelper::Get<bool>(1));
    return 0;
}

int LuaToGameFunc::AppLoad_GetInstance(lua_State* L) {
    return LuaRgsHelper::Put<engine::GameObject*>(GameAppLoad::AppLoad_GetInstance());
}

int LuaToGameFunc::PoolManager_LoadData(lua_State* L) {
    return LuaRgsHelper::Put<bool>(GameAppLoad::PoolManager_LoadData());
}

int LuaToGameFunc::LoadModule(lua_State* L) {
    const std::string name = LuaRgsHelper::Get<std::string>(1);
    return LuaRgsHelper::Put<bool>(LuaToAddonMgr::GetModule(L, name) != nullptr);
}

// Runs a module's script again, or loads the module when it has no reference yet. A name that is
// not among the known addons gives false and is not loaded; LoadModule is the call for a first
// load. With a reference present the answer is true once LoadModuleScript returns, so it does not
// say how the script fared.
int LuaToGameFunc::RetryLoadModule(lua_State* L) {
    const std::string name = LuaRgsHelper::Get<std::string>(1);
    if (!LuaToAddonMgr::mAddons) return LuaRgsHelper::Put<bool>(false);
    auto it = LuaToAddonMgr::mAddons->find(name);
    if (it == LuaToAddonMgr::mAddons->end()) return LuaRgsHelper::Put<bool>(false);
    // The shared pointer is copied out of the map, so the record stays alive even if the script
    // being loaded changes the map.
    const std::shared_ptr<LuaToAddonMgr::AddonStruct> m = it->second;
    if (m->m_Ref_Module < 0) return LuaRgsHelper::Put<bool>(LuaToAddonMgr::GetModule(L, name) != nullptr);
    LuaToAddonMgr::LoadModuleScript(*m);
    return LuaRgsHelper::Put<bool>(true);
}

int LuaToGameFunc::AddonLoadCallback(lua_State* L) {
    // Nil gives no delegate, and the branch below then removes the current callback.
    auto callback = LuaRgsHelper::MakeDelegateV<std::string>(OptionalFunction(L, 1));
    if (!callback) {
        LuaToAddonMgr::AddonLoadedCallback = nullptr;
        return 0;
    }
    // The lambda holds its own copy of the delegate, so the script function stays available for as
    // long as the callback is installed. It runs on the state it is given, not on the one that
    // installed it.
    LuaToAddonMgr::AddonLoadedCallback = [callback](lua_State* state, std::string_view name) {
        callback->InvokeL(state, std::string(name));
    };
    return 0;
}

// Loads a script file, runs it with no arguments and returns all its results, or nothing if
// loading or running fails. With 3 arguments the chunk lands in slot 4; inserting the traceback
// handler there moves the chunk to 5. The results then start at 5, and removing the handler shifts
// them down to 4, so the height minus 3 is their count.
int LuaToGameFunc::PCallLuaFile(lua_State* L) {
    const std::string file = LuaRgsHelper::Get<std::string>(1);
    const int top = lua_gettop(L);
    if (!LuaToAddonMgr::LoadRawFile(file, ".bytes")) return 0;
    // A table in slot 3 becomes the chunk's environment. With only two arguments the chunk itself
    // occupies slot 3, but it is a function, so the test still fails as it should.
    if (lua_istable(L, 3)) {
        lua_pushvalue(L, 3);
        lua_setfenv(L, -2);
    }
    LuaToAddonMgr::PushTraceback(L);
    lua_insert(L, top + 1);
    if (lua_pcall(L, 0, LUA_MULTRET, top + 1) != 0) {
        // An error value that is neither string nor number has no text here, so the log gets the
        // fallback.
        const char* msg = lua_tostring(L, -1);
        FWDebugUtil::LogError("[CallLuaFile] failed call file {0}, err {1}", file, msg ? msg : "Unknown Lua Error");
        lua_settop(L, top);
        return 0;
    }
    lua_remove(L, top + 1);
    return lua_gettop(L) - top;
}

int LuaToGameFunc::PCall(lua_State* L) {
    // Nothing to call: nil is called, so that the call reads nothing past the stack.
    if (lua_gettop(L) == 0) lua_pushnil(L);
    // Counted before the handler is pushed, or the handler would be taken for an argument. A call
    // with a function and two values has height 3 and gives 2.
    const int args = lua_gettop(L) - 1;
    LuaToAddonMgr::PushTraceback(L);
    // The handler goes below the function, so after the call slot 1 holds the handler and the
    // results, or the single error value, start at slot 2.
    lua_insert(L, 1);
    const bool ok = lua_pcall(L, args, LUA_MULTRET, 1) == 0;
    if (!ok) FWDebugUtil::LogError("[PCall] failed : {0}", ErrorValueText(L, 2));
    lua_pushboolean(L, ok ? 1 : 0);
    // The status overwrites the handler in slot 1 and so comes first without moving the results.
    // Success with two results returns three values; failure returns false and the error value.
    lua_replace(L, 1);
    return lua_gettop(L);
}

// Answers a stricter question than Lua's own truth test: the number 0, a null light userdata and a
// userdata without an object behind it are all false here, though Lua treats them as true. An
// empty string or empty table still counts as true.
int LuaToGameFunc::Check(lua_State* L) {
    bool truth = true;  // strings, tables, functions and threads
    switch (lua_type(L, 1)) {
        case LUA_TNONE:
        case LUA_TNIL: truth = false; break;
        case LUA_TBOOLEAN: truth = lua_toboolean(L, 1) != 0; break;
        case LUA_TLIGHTUSERDATA: truth = lua_touserdata(L, 1) != nullptr; break;
        case LUA_TNUMBER: truth = lua_tonumber(L, 1) != 0; break;
        // The userdata can exist without its object, so the object is looked up and the userdata's
        // presence alone is not enough.
        case LUA_TUSERDATA: truth = LuaToAddonMgr::Weak::GetObject(L, 1) != nullptr; break;
        default: break;
    }
    lua_pushboolean(L, truth ? 1 : 0);
    return 1;
}

int LuaToGameFunc::LoadLangFile(lua_State* L) {
    const int top = lua_gettop(L);
    // On success the loader's value is on top of the stack and is returned as it stands. On
    // failure the height is reset, which discards anything pushed on the way.
    if (MBLocalization::LoadLuaTextFile(LuaRgsHelper::Get<std::string>(1))) return 1;
    lua_settop(L, top);
    return 0;
}

int LuaToGameFunc::MakeLangAssetUri(lua_State* L) {
    return LuaRgsHelper::Put<std::string>(MBLocalization::MakeLangAssetUri(LuaRgsHelper::Get<std::string>(1)));
}

int LuaToGameFunc::GetTickCount(lua_State* L) { return LuaRgsHelper::Put<int32_t>(LuaToAddonMgr::GetTickCount()); }

int LuaToGameFunc::GetUpdateTickCount(lua_State* L) {
    const GlobalTimer* timer = GlobalTimer::instance.get();
    return LuaRgsHelper::Put<int32_t>(timer ? timer->tickUpdate : 0);
}

int LuaToGameFunc::SceneLoad_Load(lua_State* L) {
    // Stored before the load starts, so code run by Load already sees the new value. Without a
    // number the previous setting stays in force.
    if (lua_isnumber(L, 3)) GlueScreen::glue_conf_s = LuaRgsHelper::Get<int32_t>(3);
    SceneLoad::Load(LuaRgsHelper::Get<std::string>(1), LuaRgsHelper::Get<bool>(2));
    return 0;
}

int LuaToGameFunc::SceneLoad_GetProgress(lua_State* L) { return LuaRgsHelper::Put<float>(SceneLoad::progress()); }

int LuaToGameFunc::SceneLoad_IsLoading(lua_State* L) { return LuaRgsHelper::Put<bool>(SceneLoad::IsLoading()); }

int LuaToGameFunc::SceneLoad_Preload(lua_State* L) {
    SceneLoad::Preload(LuaRgsHelper::Get<std::string>(1));
    return 0;
}

int LuaToGameFunc::SceneLoad_PreloadClear(lua_State* L) {
    SceneLoad::PreloadClear();
    return 0;
}

int LuaToGameFunc::CameraFade_StartAlphaFade(lua_State* L) {
    const float alpha0 = LuaRgsHelper::Get<float>(1);
    const float endAlpha = LuaRgsHelper::Get<float>(2);
    const float delay = LuaRgsHelper::Get<float>(3);
    ScriptFunctionPtr fn = OptionalFunction(L, 4);
    // Stays empty when the script gives no function, so the fade runs without a callback.
    CameraFade::FadeFinish finish;
    if (fn) {
        // The callback owns the function, which therefore survives this call. It fetches the state
        // when it runs and does not capture L, which may be a coroutine that is gone by then.
        finish = [fn = std::move(fn)] {
            // The fade may outlive the script host.
            lua_State* state = LuaToAddonMgr::m_L;
            if (!state) return;
            const int top = LuaRgsHelper::PCallCreate(state, fn);
            LuaRgsHelper::PCall(state, top, 0);
        };
    }
    CameraFade::StartAlphaFade(alpha0, endAlpha, kFadeSeconds, delay, std::move(finish));
    return 0;
}

int LuaToGameFunc::_Internal_CreateTimer(lua_State* L) {
    // Nil is rejected before the other arguments are read, so a timer is never created without an
    // update function.
    if (lua_isnoneornil(L, 1)) LuaRgsHelper::RgsError(false, "bad timer update function");
    ScriptFunctionPtr fn = LuaRgsHelper::Get<ScriptFunctionPtr>(1);
    const std::string name = LuaRgsHelper::Get<std::string>(2);
    const int kind = LuaRgsHelper::Get<int32_t>(3);
    // Without a global timer the call ends quietly, after the arguments have been converted.
    if (GlobalTimer* timer = GlobalTimer::instance.get()) {
        timer->CreateTimer(std::move(fn), name, static_cast<GlobalTimer::TimerType>(kind));
    }
    return 0;
}

int LuaToGameFunc::_Internal_GetTimerQueue(lua_State* L) {
    const LuaObjectKey* key = LuaRgsHelper::ObjectAt(1);
    if (!key) {
        FWDebugUtil::LogError("timer queue self pointer is null");
        return 0;
    }
    engine::Object* obj = key->EngineObject();
    engine::GameObject* go = dynamic_cast<engine::GameObject*>(obj);
    // A component stands for the object it sits on. Casting a null pointer gives null, so a key
    // whose engine object is gone falls through to the error below along with objects of other
    // types.
    if (auto* c = dynamic_cast<engine::Component*>(obj)) go = c->gameObject();
    if (!go) {
        const engine::Type* type = key->ObjectType();
        FWDebugUtil::LogError("timer queue self pointer is bad type : {0} = {1}", type ? type->FullName() : "null",
                              key->ToString());
        return 0;
    }
    GO_GetTimerQueue(go);
    // GO_GetTimerQueue has left the table on the stack; the failure paths push nothing, so the
    // script receives no value from them.
    return 1;
}

// Adds the queue component on first use and finds it again later, so repeated calls for one object
// give the same queue's table. It pushes one value and returns nothing, so the calling handler has
// to report that value itself.
void LuaToGameFunc::GO_GetTimerQueue(engine::GameObject* go) {
    LuaTimerQueue* queue = go->GetComponent<LuaTimerQueue>();
    if (!queue) queue = go->AddComponent<LuaTimerQueue>();
    LuaRgsHelper::Put<LuaRgsTableXPtr>(queue->table);
}

int LuaToGameFunc::FlushGold(lua_State* L) {
    // The event goes out on the same OrlUI2DParent bus on which LuaToFrame binds frames by name.
    OrlUI2DParent::CallOnEvent(kFlushGoldEvent);
    return 0;
}

// Changes one collector setting on the global timer and returns the value after clamping, so a
// script can see what its request became. A trigger above kMaxGCTrigger, for example, returns
// kMaxGCTrigger. The answer is the same without a timer, when nothing is stored. An unknown key
// stores nothing and returns the value as given.
int LuaToGameFunc::LuaGcSet(lua_State* L) {
    if (lua_isnoneornil(L, 1)) return LuaRgsHelper::PutNil();
    const std::string key = LuaRgsHelper::Get<std::string>(1);
    int value = LuaRgsHelper::Get<int32_t>(2);
    GlobalTimer* timer = GlobalTimer::instance.get();
    if (key == "trigger") {
        value = std::clamp(value, GlobalTimer::kMinGCTrigger, GlobalTimer::kMaxGCTrigger);
        if (timer) timer->luaGCTrigger = value;
    } else if (key == "step") {
        value = std::clamp(value, GlobalTimer::kMinGCStep, GlobalTimer::kMaxGCStep);
        if (timer) timer->luaGCStep = value;
    } else if (key == "log") {
        // The switch is not clamped: 5 turns logging on and comes back as 5.
        if (timer) timer->luaGCLogEnable = value != 0;
    }
    return LuaRgsHelper::Put<int32_t>(value);
}

}  // namespace quillon
