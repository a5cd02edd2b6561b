#include "script/library/LuaToGameFunc.h"

#include <string>

#include "bridge/ScriptFunction.h"
#include "script/library/LuaToNetwork.h"
#include "script/runtime/LuaRgsHelper.h"
#include "script/runtime/LuaToAddonMgr.h"
#include "script/runtime/LuaToXCode.h"

namespace quillon {

void LuaToGameFunc::LuaTicker::Call(std::vector<bool>& results) {
    lua_State* L = mFunction->RefL();
    const int top = lua_gettop(L);
    const int count = mFunction->PCall(0);
    for (int i = 1; i <= count; ++i) results.push_back(lua_toboolean(L, top + i) != 0);
    lua_settop(L, top);
}

void LuaToGameFunc::Register(lua_State* state) {
    LuaRgsHelper::RgsModule lib = LuaRgsHelper::RgsM("Quillon");
    LuaRgsHelper::FunctionX("AppLoad_PostRequest", AppLoad_PostRequest);
    LuaRgsHelper::FunctionX("AppLoad_WaitRequest", AppLoad_WaitRequest);
    LuaRgsHelper::FunctionX("AppLoad_SetTicker", AppLoad_SetTicker);
    LuaRgsHelper::FunctionX("AppLoad_SetStarted", AppLoad_SetStarted);
    LuaRgsHelper::FunctionX("AppLoad_GetInstance", AppLoad_GetInstance);
    LuaRgsHelper::FunctionX("PoolManager_LoadData", PoolManager_LoadData);
    LuaRgsHelper::FunctionX("LoadXCode", LuaToXCode::LoadXCode);
    LuaRgsHelper::FunctionX("_Internal_InsertEvent", LuaToNetwork::_Internal_InsertEvent);
}

int LuaToGameFunc::AppLoad_PostRequest(lua_State* L) {
    std::vector<std::string> names;
    if (LuaRgsHelper::IsTable(1)) {
        const int count = static_cast<int>(lua_objlen(L, 1));
        names.reserve(static_cast<size_t>(count));
        for (int i = 1; i <= count; ++i) {
            lua_rawgeti(L, 1, i);
            names.push_back(LuaRgsHelper::Get<std::string>(-1));
            lua_pop(L, 1);
        }
    }
    return LuaRgsHelper::Put<int32_t>(GameAppLoad::AppLoad_PostRequest(names));
}

int LuaToGameFunc::AppLoad_WaitRequest(lua_State* L) {
    return LuaRgsHelper::Put<bool>(GameAppLoad::AppLoad_WaitRequest(LuaRgsHelper::Get<int32_t>(1)));
}

int LuaToGameFunc::AppLoad_SetTicker(lua_State* L) {
    ScriptFunctionPtr fn = lua_isfunction(L, 1) ? LuaRgsHelper::Get<ScriptFunctionPtr>(1) : nullptr;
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

}  // namespace quillon
