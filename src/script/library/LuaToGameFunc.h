// Script library `Quillon`: the game functions for scripts. The load-sequence, module,
// timer and collection functions are bound here now; the rest of the library joins as
// its services land.
#pragma once

#include <lua.hpp>
#include <memory>
#include <vector>

#include "app/GameAppLoad.h"
#include "script/runtime/TypeOf.h"

namespace quillon {

class LuaToGameFunc {
public:
    // The load sequence's ticker: a script function called on the main state.
    class LuaTicker final : public IAppLoadTicker {
    public:
        explicit LuaTicker(ScriptFunctionPtr fn) : mFunction(std::move(fn)) {}
        // The script truth of every result; a script error throws bridge::LuaException.
        void Call(std::vector<bool>& results) override;

    private:
        ScriptFunctionPtr mFunction;
    };

    // Opens the script library `Quillon`.
    static void Register(lua_State* state);

    // "AppLoad_PostRequest"(names): posts every element of the array, in order; the
    // number of records.
    static int AppLoad_PostRequest(lua_State* L);
    // "AppLoad_WaitRequest"(n): whether at least n posted requests are collected.
    static int AppLoad_WaitRequest(lua_State* L);
    // "AppLoad_SetTicker"(fn): installs the ticker; anything but a function clears it.
    static int AppLoad_SetTicker(lua_State* L);
    // "AppLoad_SetStarted"(started).
    static int AppLoad_SetStarted(lua_State* L);
    // "AppLoad_GetInstance"(): the root object.
    static int AppLoad_GetInstance(lua_State* L);
    // "PoolManager_LoadData"(): the pool and resident set-up; true.
    static int PoolManager_LoadData(lua_State* L);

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
    // "GetTickCount"(): milliseconds since start.
    static int GetTickCount(lua_State* L);
    // "GetUpdateTickCount"(): the global timer's count of frame steps.
    static int GetUpdateTickCount(lua_State* L);
    // "_Internal_CreateTimer"(fn, name, kind): a timer of kind 0 frame, 1 late, 2 fixed.
    static int _Internal_CreateTimer(lua_State* L);
    // "_Internal_GetTimerQueue"(object): the timer table of a scene object (or of a
    // component's object), its component added on first use.
    static int _Internal_GetTimerQueue(lua_State* L);
    // "LuaGcSet"(key, value): "trigger", "step" or "log" of the collection stepping; the
    // value after clamping, nil for a nil key.
    static int LuaGcSet(lua_State* L);
};

}  // namespace quillon
