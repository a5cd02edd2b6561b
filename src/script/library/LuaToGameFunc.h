// Script library `Quillon`: the game functions for scripts. `Register` adds all of them,
// in one fixed order, to the table that `LuaToQuillon` made; those whose services have
// not landed yet are bound to a stand-in that raises "<name>: not built yet". Every
// function reads its arguments leniently by position through the value converters
// (nil or a missing argument converts like nil) and pushes at most a few results.
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <lua.hpp>
#include <memory>
#include <vector>

#include "app/GameAppLoad.h"
#include "engine/GameObject.h"
#include "host/SocialSdk.h"
#include "script/runtime/TypeOf.h"

namespace quillon {

class LuaToGameFunc {
public:
    static constexpr const char* libName = "Quillon";

    // One function of the table: its script name and its body. No body: the stand-in.
    struct Function {
        const char* name;
        lua_CFunction function;
    };
    // The body of a function whose service has not landed yet.
    static constexpr lua_CFunction kNotBuiltYet = nullptr;
    static constexpr size_t kFunctionCount = 105;

    // The load sequence's ticker: a script function called on the main state.
    class LuaTicker final : public IAppLoadTicker {
    public:
        explicit LuaTicker(ScriptFunctionPtr fn) : mFunction(std::move(fn)) {}
        // The script truth of every result; a script error throws bridge::LuaException.
        void Call(std::vector<bool>& results) override;

    private:
        ScriptFunctionPtr mFunction;
    };

    // Adds the functions to the library table `Quillon`, creating it when absent. Throws
    // std::runtime_error("Bad module name Quillon") when the global is another value; the
    // stack is back at its height however it ends.
    static void Register(lua_State* state);
    // The functions in registration order.
    static const std::array<Function, kFunctionCount>& Functions();
    // Sets field `f.name` of the open library or class table to `f`'s body, or, for a
    // function whose service has not landed yet, to the stand-in that raises
    // "<name>: not built yet". Every table of game functions registers through it.
    static void AddFunction(const Function& f);

    // ---- Modules, files and script state ----

    // "LoadModule"(name): whether the module exists (it is loaded on first use).
    static int LoadModule(lua_State* L);
    // "AddonLoadRetry"(name): false for a name the module list lacks; a module not loaded
    // yet is loaded (true when found), a loaded one has its files run again (true).
    static int RetryLoadModule(lua_State* L);
    // "AddonLoadCallback"(fn): `fn`(module name) after every module load; nil clears it.
    static int AddonLoadCallback(lua_State* L);
    // "PCallLuaFile"(file, ignored, env): runs the content file + ".bytes", with `env` as
    // its environment when that is a table; all its results, none after a failure.
    static int PCallLuaFile(lua_State* L);
    // "PCall"(fn, ...): true and every result of fn(...), or false and the error with its
    // traceback (logged). Without any argument it calls nil.
    static int PCall(lua_State* L);
    // "Check"(v): the script truth of v, except that 0, a null light userdata and the
    // handle of a destroyed object are false.
    static int Check(lua_State* L);
    // "LoadLangFile"(name): a table of key to text from the language's text file, else the
    // English one; nothing (logged) when neither reads.
    static int LoadLangFile(lua_State* L);
    // "MakeLangAssetUri"(name): the language's replacement of the asset, or the name.
    static int MakeLangAssetUri(lua_State* L);
    // "LuaGcSet"(key, value): "trigger", "step" or "log" of the collection stepping; the
    // value after clamping, nil for a nil key.
    static int LuaGcSet(lua_State* L);

    // ---- Data files ----
    // Files of the scripts' own under the persistent data folder. A name resolves as data
    // folder + "/" + name, or unchanged with the absolute flag (and in the two Verify
    // functions), and is used only when its canonical path lies inside the data folder
    // and away from the preferences, receipts and accounts (host::PathCheck's one rule for
    // script file names); a refused name counts as an empty one. Writes replace the file
    // atomically, so a failed write leaves the old file whole.

    // "IsDir"(name): whether the folder exists.
    static int IsDir(lua_State* L);
    // "IsFileExists"(name): whether the file exists.
    static int IsFileExists(lua_State* L);
    // "VerifyFileDir"(path): creates the folder that holds the file; false for no path.
    static int VerifyFileDir(lua_State* L);
    // "VerifyDir"(path): creates the folder with its missing parents; false for no path.
    static int VerifyDir(lua_State* L);
    // "SaveDataText"(name, text, absolute): writes the text's bytes; true. Errors "bad
    // file name", "param is not a text", "fail save file <path> : <error>".
    static int SaveDataText(lua_State* L);
    // "LoadDataText"(name, absolute): the file's bytes, or false when it is missing.
    // Errors "bad file name " and "fail load file <name> : <error>".
    static int LoadDataText(lua_State* L);
    // "LoadEncryptDataText"(name, absolute): the scrambled file's text, or false when it is
    // missing, empty or no text. Errors "bad file name", "fail load file <path> : <error>".
    static int LoadEncryptDataText(lua_State* L);
    // "SaveEncryptDataText"(name, text): the mode byte and the scrambled bytes (nothing
    // for the empty text), always under the data folder; true. Errors as SaveDataText's.
    static int SaveEncryptDataText(lua_State* L);
    // "DeleteFile"(name, absolute): true when a file was deleted; a failure is logged.
    static int DeleteFile(lua_State* L);
    // "DeleteFileByType"(folder, suffix, absolute): deletes the files directly in the
    // folder (made when missing) whose path ends with the suffix, exactly; true, or false
    // (logged) when listing or deleting fails. Errors "bad directory name", "bad file type".
    static int DeleteFileByType(lua_State* L);

    // ---- Time ----

    // "GetTickCount"(): milliseconds since start.
    static int GetTickCount(lua_State* L);
    // "GetUpdateTickCount"(): the global timer's count of frame steps.
    static int GetUpdateTickCount(lua_State* L);
    // "GetPerfTick"(): the high-resolution clock in nanoseconds.
    static int GetPerfTick(lua_State* L);
    // The engine's time since start in whole milliseconds; not in the library.
    static int GetTime(lua_State* L);

    // ---- Device facts, texts and names ----

    // "OpenUrl"(url): a string or number opens under the URL rule; anything else logs
    // "openUrl parameters error".
    static int OpenUrl(lua_State* L);
    // "GetPwdMD5"(text): the MD5 digest in lower-case hex. A legacy wire format, not a
    // way to keep passwords.
    static int GetPwdMD5(lua_State* L);
    static int GetDeviceID(lua_State* L);
    static int IsCN(lua_State* L);
    static int IsJP(lua_State* L);
    static int GetLang(lua_State* L);
    static int GetIMEI(lua_State* L);
    // "StringCompress"(text), "StringUncompress"(text): Base64 of the zlib stream, and back.
    static int StringCompress(lua_State* L);
    static int StringUncompress(lua_State* L);
    // "GetRandomName"(girl): a short name from the girls' list when the flag is true.
    static int GetRandomName(lua_State* L);
    // "IsIOS"(): the number 0.
    static int IsIOS(lua_State* L);
    // "Game_EncryptString"(text): the mode byte and the scrambled bytes, as a data file
    // stores them; obfuscation, not protection.
    static int Game_EncryptString(lua_State* L);
    // "Game_iOSSaveImg2Photo"(file): true when a PNG or JPEG file in the data folder (and
    // outside the preferences, receipts and accounts) is handed to the host's gallery.
    static int iOSSaveImg2Photo(lua_State* L);

    // The buffer Game_EncryptString builds its results in: 4096 bytes at first, replaced
    // by one of twice the data when a result does not fit; it never shrinks.
    static constexpr size_t kEncryptBufferBytes = 4096;
    static inline std::vector<uint8_t> GxEncryptStringByteBuf = std::vector<uint8_t>(kEncryptBufferBytes);

    // ---- Purchases, consent, analytics and social ----

    // "BuyItem"(item), "Restore"(), "DeleteBill"(name), "CheckBill"() through the plugin
    // bridge and the receipt store.
    static int BuyItem(lua_State* L);
    static int Restore(lua_State* L);
    static int DeleteBill(lua_State* L);
    static int CheckBill(lua_State* L);
    // "OpenGDPR"(): the host's consent screen.
    static int OpenGDPR(lua_State* L);
    // "Analytics_LogEvent"(name, json), "AnalyticsEventLevelUp"(level, character).
    static int Analytics_LogEvent(lua_State* L);
    static int AnalyticsEventLevelUp(lua_State* L);
    // "SNSLogin"(): the social login; its answer raises "SNS_LOGIN"(user id or "").
    static int SNSLogin(lua_State* L);
    // "MyShare"(): the system share dialog with the share text of the route configuration;
    // a configuration without it is the entry point's script error.
    static int MyShare(lua_State* L);

    static void SNS_Login();
    static void SNS_AuthCallback(const host::SocialLoginResult& result);
    static void SNS_LoginStatusCallback(const host::SocialLoginStatus& status);
    static void ShareAppUrl();
    // Logs a share's outcome; nothing hands it to the SDK.
    static void ShareCallback(const host::SocialShareResult& result);

    // ---- Scenes and the screen fade ----

    // "LoadScene"(nameId, blackFill, glue): a numeric third argument becomes the next menu
    // root's glue configuration (truncated) for this and every later load; then the load.
    static int SceneLoad_Load(lua_State* L);
    // "SceneLoad_GetProgress"(): 0 to 1.
    static int SceneLoad_GetProgress(lua_State* L);
    // "SceneLoad_IsLoading"().
    static int SceneLoad_IsLoading(lua_State* L);
    // "SceneLoad_Preload"(name): names an asset for the next load.
    static int SceneLoad_Preload(lua_State* L);
    // "SceneLoad_PreloadClear"(): drops the preloaded assets nobody took.
    static int SceneLoad_PreloadClear(lua_State* L);
    // "CameraFade_StartAlphaFade"(alpha0, endAlpha, delay, onFinish): the black overlay
    // from alpha0 to endAlpha in a fixed 0.2 s after the delay; onFinish() at the end.
    static int CameraFade_StartAlphaFade(lua_State* L);

    // ---- The load sequence ----

    // "AppLoad_PostRequest"(names): posts every element of the array, in order; the
    // number of records.
    static int AppLoad_PostRequest(lua_State* L);
    // "AppLoad_WaitRequest"(n): whether at least n posted requests are collected.
    static int AppLoad_WaitRequest(lua_State* L);
    // "AppLoad_SetTicker"(fn): with a running sequence, installs the ticker; nil clears it
    // and any other value that is no function is the script error "Converter : bad
    // function", the ticker left as it was. Without a sequence nothing happens.
    static int AppLoad_SetTicker(lua_State* L);
    // "AppLoad_SetStarted"(started).
    static int AppLoad_SetStarted(lua_State* L);
    // "AppLoad_GetInstance"(): the root object.
    static int AppLoad_GetInstance(lua_State* L);
    // "PoolManager_LoadData"(): the pool and resident set-up; true.
    static int PoolManager_LoadData(lua_State* L);

    // ---- Timers and events ----

    // "_Internal_CreateTimer"(fn, name, kind): a timer of kind 0 frame, 1 late, 2 fixed
    // (another kind is kept and never called). Nil or no fn is the script error "bad
    // timer update function"; another value that is no function "Converter : bad function".
    static int _Internal_CreateTimer(lua_State* L);
    // "_Internal_GetTimerQueue"(object): the timer table of a scene object (or of a
    // component's object); nothing, logged, for anything else.
    static int _Internal_GetTimerQueue(lua_State* L);
    // Pushes the timer table of `go`, adding its component on first use.
    static void GO_GetTimerQueue(engine::GameObject* go);
    // "FlushGold"(): raises "ZANTIVO_FLUSH_GOLD" on the event bus.
    static int FlushGold(lua_State* L);
};

}  // namespace quillon
