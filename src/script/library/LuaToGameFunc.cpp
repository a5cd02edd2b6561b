#include "script/library/LuaToGameFunc.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "app/FWDebugUtil.h"
#include "bridge/ScriptFunction.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "script/runtime/GlobalTimer.h"
#include "script/library/LuaToNetwork.h"
#include "script/runtime/LuaRgsHelper.h"
#include "script/runtime/LuaRgsTableX.h"
#include "script/runtime/LuaTimerQueue.h"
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
    LuaRgsHelper::FunctionX("LoadModule", LoadModule);
    LuaRgsHelper::FunctionX("AddonLoadRetry", RetryLoadModule);
    LuaRgsHelper::FunctionX("AddonLoadCallback", AddonLoadCallback);
    LuaRgsHelper::FunctionX("PCallLuaFile", PCallLuaFile);
    LuaRgsHelper::FunctionX("GetTickCount", GetTickCount);
    LuaRgsHelper::FunctionX("GetUpdateTickCount", GetUpdateTickCount);
    LuaRgsHelper::FunctionX("_Internal_CreateTimer", _Internal_CreateTimer);
    LuaRgsHelper::FunctionX("_Internal_GetTimerQueue", _Internal_GetTimerQueue);
    LuaRgsHelper::FunctionX("LuaGcSet", LuaGcSet);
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

int LuaToGameFunc::LoadModule(lua_State* L) {
    const std::string name = LuaRgsHelper::Get<std::string>(1);
    return LuaRgsHelper::Put<bool>(LuaToAddonMgr::GetModule(L, name) != nullptr);
}

int LuaToGameFunc::RetryLoadModule(lua_State* L) {
    const std::string name = LuaRgsHelper::Get<std::string>(1);
    if (!LuaToAddonMgr::mAddons) return LuaRgsHelper::Put<bool>(false);
    auto it = LuaToAddonMgr::mAddons->find(name);
    if (it == LuaToAddonMgr::mAddons->end()) return LuaRgsHelper::Put<bool>(false);
    const std::shared_ptr<LuaToAddonMgr::AddonStruct> m = it->second;
    if (m->m_Ref_Module < 0) return LuaRgsHelper::Put<bool>(LuaToAddonMgr::GetModule(L, name) != nullptr);
    LuaToAddonMgr::LoadModuleScript(*m);
    return LuaRgsHelper::Put<bool>(true);
}

int LuaToGameFunc::AddonLoadCallback(lua_State* L) {
    auto callback = lua_isnoneornil(L, 1)
                        ? nullptr
                        : LuaRgsHelper::MakeDelegateV<std::string>(LuaRgsHelper::Get<ScriptFunctionPtr>(1));
    if (!callback) {
        LuaToAddonMgr::AddonLoadedCallback = nullptr;
        return 0;
    }
    LuaToAddonMgr::AddonLoadedCallback = [callback](lua_State* state, std::string_view name) {
        callback->InvokeL(state, std::string(name));
    };
    return 0;
}

int LuaToGameFunc::PCallLuaFile(lua_State* L) {
    const std::string file = LuaRgsHelper::Get<std::string>(1);
    const int top = lua_gettop(L);
    if (!LuaToAddonMgr::LoadRawFile(file, ".bytes")) return 0;
    if (lua_istable(L, 3)) {
        lua_pushvalue(L, 3);
        lua_setfenv(L, -2);
    }
    LuaToAddonMgr::PushTraceback(L);
    lua_insert(L, top + 1);
    if (lua_pcall(L, 0, LUA_MULTRET, top + 1) != 0) {
        const char* msg = lua_tostring(L, -1);
        FWDebugUtil::LogError("[CallLuaFile] failed call file {0}, err {1}", file, msg ? msg : "Unknown Lua Error");
        lua_settop(L, top);
        return 0;
    }
    lua_remove(L, top + 1);
    return lua_gettop(L) - top;
}

int LuaToGameFunc::GetTickCount(lua_State* L) { return LuaRgsHelper::Put<int32_t>(LuaToAddonMgr::GetTickCount()); }

int LuaToGameFunc::GetUpdateTickCount(lua_State* L) {
    const GlobalTimer* timer = GlobalTimer::instance.get();
    return LuaRgsHelper::Put<int32_t>(timer ? timer->tickUpdate : 0);
}

int LuaToGameFunc::_Internal_CreateTimer(lua_State* L) {
    if (!lua_isfunction(L, 1)) LuaRgsHelper::RgsError(false, "bad timer update function");
    ScriptFunctionPtr fn = LuaRgsHelper::Get<ScriptFunctionPtr>(1);
    const std::string name = LuaRgsHelper::Get<std::string>(2);
    const int kind = LuaRgsHelper::Get<int32_t>(3);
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
    if (auto* c = dynamic_cast<engine::Component*>(obj)) go = c->gameObject();
    if (!go) {
        const engine::Type* type = key->ObjectType();
        FWDebugUtil::LogError("timer queue self pointer is bad type : {0} = {1}", type ? type->FullName() : "null",
                              key->ToString());
        return 0;
    }
    LuaTimerQueue* queue = go->GetComponent<LuaTimerQueue>();
    if (!queue) queue = go->AddComponent<LuaTimerQueue>();
    return LuaRgsHelper::Put<LuaRgsTableXPtr>(queue->table);
}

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
        if (timer) timer->luaGCLogEnable = value != 0;
    }
    return LuaRgsHelper::Put<int32_t>(value);
}

}  // namespace quillon
