/*
 * Takes a scene load from request to finished event, with its state in static members. Load reads
 * the description and starts LoadSafeWrap on the root object; the wrapper hands the stages to
 * SceneLoadInfo, tidies up after them, raises the finished event and goes through the
 * forced-synchronous phase. StopLoad puts the same settings back when a new request cuts the
 * stages short, so a setting the wrapper switches on has to be switched back in both places.
 */
#include "content/SceneLoad.h"

#include <lua.hpp>

#include "app/CoroutineTool.h"
#include "app/FWDebugUtil.h"
#include "app/GameApp.h"
#include "content/AssetBundleManager.h"
#include "content/AssetBundleWorker.h"
#include "content/PkgFunctions.h"
#include "content/SceneDataTool.h"
#include "engine/Application.h"
#include "engine/Time.h"
#include "script/runtime/LuaToAddonMgr.h"
#include "ui/OrlUI2DParent.h"

namespace quillon {

bool SceneLoad::IsAssetUnsafe() { return mIsLoadScene || AssetBundleManager::UnloadUnusedAssetsPosted(); }

float SceneLoad::progress() {
    // The value is stored as well as returned, so that it can still be read once the load has
    // dropped mLoadInfo.
    if (const auto& info = mLoadInfo) m_fLastProgress = info->progress();
    return m_fLastProgress;
}

void SceneLoad::RaiseSceneEvent(std::string_view eventName) {
    // A copy: a listener may start another load, which changes the id.
    const std::string id = SceneDataTool::mNameId;
    const FWArg arg(id);
    OrlUI2DParent::CallOnEvent(eventName, std::span<const FWArg>(&arg, 1));
}

void SceneLoad::RestoreFrameRate() { engine::Application::set_targetFrameRate(GameApp::mSaveFPS); }

void SceneLoad::StopLoad() {
    // The routine is stopped first, so that it cannot take another step on the names and requests
    // cleared below. If its host is gone, the rest is still put right.
    if (engine::Behaviour* host = mHost.get()) host->StopCoroutine(mCoroutine);
    mCoroutine = {};
    AssetBundleWorker::EnableWork2(false);
    SceneLoadInfo::Clear();
    mLoadInfo.reset();
    mIsLoadScene = false;
    RestoreFrameRate();
}

void SceneLoad::Load(std::string_view nameId, bool blackFill) {
    m_fLastProgress = 0;
    // The last phase of an earlier load may have left synchronous serving on; this load's requests
    // are meant to run asynchronously.
    AssetBundleManager::mForceSync = false;
    // The earlier load never reaches its end: its requests, thread gate and frame rate
    // are put right here.
    if (mCoroutine) StopLoad();
    // Path and id are set before the description is read, so they name the requested scene even
    // when reading fails and no load starts.
    SceneDataTool::mScenePath = "ScenesList/" + std::string(nameId);
    SceneDataTool::mNameId = nameId;
    if (!SceneDataTool::LoadCFG(SceneDataTool::mScenePath + "/index")) return;
    GameApp* app = GameApp::mInstance.get();
    if (!app || !app->isActiveAndEnabled()) {
        FWDebugUtil::LogError("SceneLoad {0} : no root object to load on", nameId);
        return;
    }
    // Remembered so that StopLoad stops the routine on the object that started it, whatever
    // GameApp::mInstance is by then.
    mHost = app;
    mCoroutine = app->StartCoroutine(
        CoroutineTool::BoostCoroutine("SceneLoadWrap", LoadSafeWrap(std::string(nameId), blackFill)));
}

engine::Routine SceneLoad::LoadSafeWrap(std::string nameId, bool blackFill) {
    mIsLoadScene = true;
    const uint32_t start = engine::Time::TickCount();
    engine::Application::set_targetFrameRate(-1);
    auto info = std::make_shared<SceneLoadInfo>();
    // The nested routine is a member function of this object. The local pointer keeps the object
    // alive while the routine is suspended, whoever resets mLoadInfo.
    mLoadInfo = info;
    engine::Application::set_backgroundLoadingPriority(engine::ThreadPriority::High);
    AssetBundleWorker::EnableWork2(true);
    co_yield CoroutineTool::SafeCoroutine("SceneLoadInfo", info->Load(blackFill));

    AssetBundleWorker::EnableWork2(false);
    // The shared names and templates are dropped and the script garbage is collected before the
    // unload, so that neither still refers to assets the scene no longer needs.
    SceneLoadInfo::Clear();
    mLoadInfo.reset();
    // From here on Load no longer stops this routine: a load requested during the unload or the
    // forced-synchronous phase runs beside it.
    mCoroutine = {};
    if (lua_State* L = LuaToAddonMgr::m_L) lua_gc(L, LUA_GCCOLLECT, 0);
    AssetBundleManager::UnloadUnusedAssets();
    co_yield CoroutineTool::WaitForUnloadUnusedAssets();

    // Nothing else of the runtime collects memory.
    AssetBundleManager::ValidateAssetInfos();
    FWDebugUtil::LogNote("SceneLoad {0} done : time={1}ms, lumo3 handle={2}, dep ab={3}", nameId,
                         engine::Time::TickCount() - start, PkgFunctions::countOfFileOpened(),
                         AssetBundleManager::mAssetBundlesLoaded.size());
    mIsLoadScene = false;
    // A failing listener must not keep the frame rate uncapped.
    try {
        RaiseSceneEvent("SCENE_LOAD_FINISHED");
    } catch (...) {
        FWDebugUtil::Exception(std::current_exception(), "SCENE_LOAD_FINISHED");
    }

    if (!mForceSync) {
        RestoreFrameRate();
        co_return;
    }
    AssetBundleManager::mForceSync = true;
    const uint32_t syncStart = engine::Time::TickCount();
    AssetBundleManager::mForceSyncCount = 0;
    // The loads are counted in windows of 5 frames. Five loads within frames 1 to 5 end the phase;
    // six keep it going to frame 10 with the count back at zero. The 5000 ms limit is also tested
    // only on each fifth frame, so the phase can overrun it by a few frames.
    for (int frames = 1;; ++frames) {
        co_yield nullptr;
        if (frames % kForceSyncCheckFrames != 0) continue;
        if (AssetBundleManager::mForceSyncCount < kForceSyncMinLoads ||
            engine::Time::TickCount() - syncStart >= kForceSyncMaxMs) {
            AssetBundleManager::mForceSync = false;
            FWDebugUtil::LogNote("[SceneLoad] done force sync");
            // A load that started meanwhile keeps the rate uncapped and restores it itself.
            if (!mIsLoadScene) RestoreFrameRate();
            co_return;
        }
        AssetBundleManager::mForceSyncCount = 0;
    }
}

void SceneLoad::Preload(std::string_view file) {
    // The list is missing before the first call and again after a load has taken it, so names
    // given from then on wait for the next load. The capacity is only reserved and does not limit
    // the list.
    if (!mPreloadAssetsList) {
        mPreloadAssetsList = std::make_unique<std::vector<std::string>>();
        mPreloadAssetsList->reserve(kPreloadCapacity);
    }
    for (const std::string& name : *mPreloadAssetsList) {
        if (name == file) return;
    }
    mPreloadAssetsList->emplace_back(file);
}

void SceneLoad::PreloadClear() {
    if (!mCachePreloadAssetsDic) return;
    for (const auto& [name, obj] : *mCachePreloadAssetsDic) FWDebugUtil::LogNote("Preload not hit : {0}", name);
    mCachePreloadAssetsDic.reset();
}

engine::Object* SceneLoad::GetPreloadAsset(std::string_view file, std::string_view) {
    if (mCachePreloadAssetsDic) {
        auto it = mCachePreloadAssetsDic->find(std::string(file));
        if (it != mCachePreloadAssetsDic->end()) {
            engine::Object* obj = it->second.get();
            // An entry is handed out once. A second request for the same file, or one whose object
            // has died, falls through to the direct load.
            mCachePreloadAssetsDic->erase(it);
            if (obj) return obj;
        }
    }
    return AssetBundleManager::Load(file);
}

engine::Routine SceneLoad::UnloadRoutine() {
    if (mScene0) {
        // Scene1 has no destructor that does this: dropping the scene without EndScene would call
        // Destroy on none of its objects.
        mScene0->EndScene();
        mScene0.reset();
    }
    co_yield CoroutineTool::waitForEndOfFrame;
}

void SceneLoad::Reset() {
    if (mCoroutine) StopLoad();
    mCoroutine = {};
    mHost.reset();
    m_fLastProgress = 0;
    SceneLoadInfo::Clear();
    mLoadInfo.reset();
    mScene0.reset();
    mIsLoadScene = false;
    mForceSync = true;
    tickLimit = 50;
    mPreloadAssetsList.reset();
    mCachePreloadAssetsDic.reset();
    SceneDataTool::Reset();
}

}  // namespace quillon
