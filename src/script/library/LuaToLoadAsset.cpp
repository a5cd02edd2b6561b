/*
 * Hands assets to scripts by name, destroys one kind of them on request and reports load counters.
 * LoadAsset gives its asset to a callback on the callback's own Lua state, while CacheAsset
 * returns it to the caller. Both push through LuaToAddonMgr, whose current state m_L decides which
 * stack receives the object.
 */
#include "script/library/LuaToLoadAsset.h"

#include <memory>
#include <string>

#include "bridge/ScriptFunction.h"
#include "content/AssetBundleManager.h"
#include "content/Lumo3AssetInfo.h"
#include "content/SceneLoad.h"
#include "script/runtime/LuaRgsHelper.h"
#include "script/runtime/LuaToAddonMgr.h"

namespace quillon {

int LuaToLoadAsset::LoadAsset(lua_State* L) {
    if (!LuaRgsHelper::CheckTypes(1, TypeOf<std::string>(), TypeOf<ScriptFunctionPtr>())) {
        LuaRgsHelper::RgsError(false, "invalid arguments to method: LoadAsset");
    }
    const std::string name = LuaRgsHelper::Get<std::string>(1);
    const ScriptFunctionPtr fn = LuaRgsHelper::Get<ScriptFunctionPtr>(2);
    engine::Object* asset = SceneLoad::GetPreloadAsset(name, "");
    if (!asset) return 0;
    // On the function's own state, which throws its script error to the entry point.
    lua_State* state = fn->RefL();
    // The guard is built from the old m_L before the next line replaces it. PushObject takes no
    // state, so m_L must point at the function's state for the asset to land where PCall(1) looks
    // for its argument.
    LuaRgsHelper::SafeCall::GuardL guard(LuaToAddonMgr::m_L);
    LuaToAddonMgr::m_L = state;
    LuaToAddonMgr::PushObject(asset);
    const int results = fn->PCall(1);
    // PCall reports how many results it left, for example 2; popping that many keeps them from
    // piling up on the function's state.
    lua_pop(state, results);
    return 0;
}

int LuaToLoadAsset::UnloadAsset(lua_State* L) {
    const std::string name = LuaRgsHelper::Get<std::string>(1);
    if (name.empty() || !AssetBundleManager::GetAsset(name)) return 0;
    const std::shared_ptr<Lumo3AssetInfo> info = AssetBundleManager::GetAssetInfo(name);
    if (info && info->mSourceType == SourceType::Package &&
        info->mFileType == static_cast<uint8_t>(Lumo3FileType::Texture2D)) {
        AssetBundleManager::DestroyAsset(name);
    }
    // Any other asset stays: the engine layer has no unload of a single asset that it could
    // load again later.
    return 0;
}

int LuaToLoadAsset::CacheAsset(lua_State* L) {
    LuaToAddonMgr::PushObject(AssetBundleManager::Cache(LuaRgsHelper::Get<std::string>(1)));
    return 1;
}

int LuaToLoadAsset::GetRequestCount(lua_State* L) {
    return LuaRgsHelper::Put<int32_t>(AssetBundleManager::RequestCount());
}

int LuaToLoadAsset::GetAssetLoadCount(lua_State* L) {
    return LuaRgsHelper::Put<int32_t>(AssetBundleManager::mLoadCount);
}

}  // namespace quillon
