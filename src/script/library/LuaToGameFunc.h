// Script library `Quillon`: the game functions for scripts. The load-sequence functions
// are bound here now; the rest of the library joins as its services land.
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
};

}  // namespace quillon
