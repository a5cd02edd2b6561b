/*
 * Drives the stages of a scene load one after another and turns their advance into one progress
 * value. Load starts each stage with StepStart and pumps it with StepLoop, passing on what the
 * stage yields, so a stage's waits become waits of the whole load. LoadConfig fills the shared
 * name lists, LoadAsset caches templates under those names and BuildScene looks them up again, so
 * the stages depend on this order. An exception thrown in a stage ends that stage alone, and the
 * next works with what is there.
 */
#include "content/SceneLoadInfo.h"

#include <algorithm>
#include <exception>

#include "app/CoroutineTool.h"
#include "app/FWDebugUtil.h"
#include "app/GameGlobal.h"
#include "app/TinyPerf.h"
#include "content/AssetBundleManager.h"
#include "content/AssetPoolManager.h"
#include "content/PrefabManager.h"
#include "content/Scene1.h"
#include "content/SceneDataTool.h"
#include "content/SceneLoad.h"
#include "data/LocalSave.h"
#include "engine/Debug.h"
#include "engine/ObjectTemplate.h"
#include "engine/Time.h"
#include "ui/CameraFade.h"

namespace quillon {
namespace {

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

uint32_t Now() { return engine::Time::TickCount(); }

}  // namespace

SceneLoadInfo::SceneLoadInfo() { mCacheDic.reserve(kCacheCapacity); }

float SceneLoadInfo::progress() const {
    // Halfway through the asset stage this gives 0.03 + (0.9 - 0.03) * 0.5 = 0.465.
    return Clamp01(mPrevProgress + (mNextProgress - mPrevProgress) * mStepProgress);
}

void SceneLoadInfo::StepStart(engine::Routine fn, std::string_view name, float nextProgress) {
    mStepRoutine = std::move(fn);
    mStepName = name;
    mStepTick = Now();
    mStepProgress = 0;
    // The old target becomes the new start, so the value does not fall back between stages, and a
    // stage that ended early still counts as complete.
    mPrevProgress = mNextProgress;
    mNextProgress = nextProgress;
}

void SceneLoadInfo::SetNextProgress(float v) {
    mPrevProgress = mNextProgress;
    mNextProgress = v;
}

void SceneLoadInfo::SetStepProgress(float v) { mStepProgress = Clamp01(v); }

void SceneLoadInfo::SetAssetProgress(int32_t loadedCount, int32_t assetCount) {
    // An empty list counts as finished, which also avoids the division by zero; 20 of 80 gives
    // 0.25.
    SetStepProgress(assetCount > 0 ? static_cast<float>(loadedCount) / static_cast<float>(assetCount) : 1.0f);
}

bool SceneLoadInfo::StepLoop() {
    try {
        if (mStepRoutine.MoveNext()) {
            mStepWait = std::move(mStepRoutine.Current());
            return true;
        }
    } catch (...) {
        engine::Debug::LogException("SceneLoadInfo " + mStepName + " : " +
                                    FWDebugUtil::ExceptionText(std::current_exception()));
    }
    mStepRoutine.Reset();
    return false;
}

engine::GameObject* SceneLoadInfo::GetInst(std::string_view name, bool copyName, engine::GameObject* parent) {
    auto* tpl = GetAsset<engine::ObjectTemplate>(name);
    // A name that did not load, or loaded as another type, gives null. BuildScene ignores the
    // result, so the scene is built without that object.
    if (!tpl) return nullptr;
    engine::GameObject* go = tpl->Instantiate(parent);
    if (copyName) go->set_name(tpl->name());
    return go;
}

void SceneLoadInfo::CacheAssets() {
    for (const std::string& name : mCachePrefabNames) {
        if (engine::Object* obj = AssetBundleManager::Load(name)) mCacheDic[name] = obj;
    }
}

void SceneLoadInfo::CheckAssets(const std::vector<std::string>* preloadAssets) {
    if (!preloadAssets) return;
    auto dic = std::make_unique<std::unordered_map<std::string, engine::Ref<engine::Object>>>();
    dic->reserve(preloadAssets->size());
    for (const std::string& name : *preloadAssets) {
        auto it = mCacheDic.find(name);
        // Names without a live object are left out, and GetPreloadAsset then loads them directly.
        // This has to run before Clear empties mCacheDic.
        if (it != mCacheDic.end() && it->second) dic->emplace(name, it->second);
    }
    SceneLoad::mCachePreloadAssetsDic = std::move(dic);
}

void SceneLoadInfo::Clear() {
    mCacheDic.clear();
    mCachePrefabNames.clear();
    mGuiNames.clear();
    mGameNodeNames.clear();
    // LoadAsset releases the requests it takes off the queue, so those found here have not been
    // released yet.
    for (Request* r : mRequestQueue) {
        if (r) r->Release();
    }
    mRequestQueue.clear();
}

engine::Routine SceneLoadInfo::Load(bool blackScreen) {
    if (blackScreen) {
        mFadeDone = false;
        // The fade may finish after a stopped load has let this object go. The weak pointer turns
        // the callback into a no-op then.
        std::weak_ptr<SceneLoadInfo> self = weak_from_this();
        CameraFade::StartAlphaFade(0, 1, kFadeInSeconds, 0, [self] {
            if (auto info = self.lock()) info->mFadeDone = true;
        });
        // The wait of 0.5 s is longer than the 0.3 s fade, so the screen is normally covered
        // before the old scene goes.
        co_yield SceneLoad::wait500ms;
    }
    co_yield CoroutineTool::waitForEndOfFrame;
    co_yield CoroutineTool::WaitForUnloadUnusedAssets();

    if (SceneLoad::mScene0) {
        // LoadAsset needs to know this later, when mScene0 already holds the new scene.
        mHasPreScene = true;
        StepStart(Unload(), "UnloadCallback", kUnloadTarget);
        while (StepLoop()) co_yield std::move(mStepWait);
        if (mIsAbort) co_return;
    }
    SceneLoad::mScene0 = std::make_unique<Scene1>();
    StepStart(LoadConfig(), "LoadConfigCallback", kConfigTarget);
    while (StepLoop()) co_yield std::move(mStepWait);
    if (mIsAbort) co_return;
    StepStart(LoadAsset(), "LoadAssetCallback", kAssetTarget);
    while (StepLoop()) co_yield std::move(mStepWait);
    if (mIsAbort) co_return;
    StepStart(BuildScene(), "BuildSceneCallback", kBuildTarget);
    while (StepLoop()) co_yield std::move(mStepWait);
    if (mIsAbort) co_return;

    // The second fade waits for the callback of the first, so the two do not overlap when the
    // stages finish early.
    if (blackScreen) {
        while (!mFadeDone) co_yield nullptr;
        CameraFade::StartAlphaFade(1, 0, kFadeOutSeconds, kFadeOutDelay);
    }
}

engine::Routine SceneLoadInfo::Unload() {
    // A failing listener is logged; the previous scene still ends, so that its objects
    // do not outlive it unlisted.
    try {
        SceneLoad::RaiseSceneEvent("SCENE_UNLOAD");
    } catch (...) {
        FWDebugUtil::Exception(std::current_exception(), "SCENE_UNLOAD");
    }
    // Tested again because a listener of the event may have ended the scene itself.
    if (SceneLoad::mScene0) {
        SceneLoad::mScene0->EndScene();
        SceneLoad::mScene0.reset();
    }
    co_yield CoroutineTool::waitForEndOfFrame;
}

engine::Routine SceneLoadInfo::LoadConfig() {
    mCachePrefabNames.clear();
    mGuiNames.clear();
    mGameNodeNames.clear();
    const std::string& path = SceneDataTool::mScenePath;
    // For scene "7" the GUI name "Main" becomes "ScenesList/7/gui/Main". That full path is both
    // the name to load and the key in mCacheDic, so the lists for building store the same string.
    for (const std::string& name : SceneDataTool::mInfo.GUI) {
        mCachePrefabNames.push_back(path + "/gui/" + name);
        mGuiNames.push_back(mCachePrefabNames.back());
    }
    for (const std::string& name : SceneDataTool::mInfo.GameNode) {
        mCachePrefabNames.push_back(path + "/independent/" + name);
        mGameNodeNames.push_back(mCachePrefabNames.back());
    }
    co_yield CoroutineTool::waitForEndOfFrame;
}

engine::Routine SceneLoadInfo::LoadAsset() {
    // The names that load here are cached before the previous scene's leftovers are cleared. The
    // loop below requests every name again and stores the result under the same key.
    CacheAssets();
    FWDebugUtil::Log("[LoadAssetCallback] cached assets = {0}, all assets = {1}", mCacheDic.size(),
                     mCachePrefabNames.size());
    if (mHasPreScene) {
        PrefabManager::Clear();
        AssetPoolManager::Clear();
        co_yield nullptr;
        if (!GameGlobal::IsGmGlobalFlag("DisablePreUnloadAssets")) {
            AssetBundleManager::UnloadUnusedAssets();
            co_yield CoroutineTool::WaitForUnloadUnusedAssets();
        }
    }
    // Moving the pointer out leaves it null, so the preloads belong to this load alone. They
    // follow the scene's own templates and are in neither building list, so they are cached but
    // not instantiated.
    if (std::unique_ptr<std::vector<std::string>> preload = std::move(SceneLoad::mPreloadAssetsList)) {
        mCachePrefabNames.insert(mCachePrefabNames.end(), preload->begin(), preload->end());
    }

    // The count and the names must not change while the loop is suspended, which is why StopLoad
    // stops the routine before it clears them.
    const int32_t count = static_cast<int32_t>(mCachePrefabNames.size());
    // A negative limit becomes 0; cast directly, -1 would turn into 4294967295 ms and the loop
    // would hardly ever yield.
    const uint32_t limit = static_cast<uint32_t>(std::max(SceneLoad::tickLimit, 0));
    int32_t loadIndex = 0;
    int32_t postIndex = 0;
    uint32_t start = Now();
    while (loadIndex < count) {
        // The difference of the two indexes is the number of requests in the queue, whose front
        // belongs to mCachePrefabNames[loadIndex]. With 100 names at most 40 are posted at first,
        // and the next follows once the oldest is taken off. A null request is queued too, to keep
        // this match.
        while (postIndex - loadIndex < kMaxLoadsInFlight && postIndex < count) {
            mRequestQueue.push_back(AssetBundleManager::LoadAsyncBoost(mCachePrefabNames[postIndex]));
            ++postIndex;
            // Tested after posting, so even a spent budget lets one request through per round.
            if (Now() - start > limit) break;
        }
        // The queue cannot be empty here: with nothing in flight and names left, the loop above
        // has just posted one.
        Request* oldest = mRequestQueue.front();
        // Results are taken in posting order, so a later request that is already done waits for
        // this one.
        if (oldest && !oldest->IsDone()) {
            SetAssetProgress(loadIndex, count);
            co_yield nullptr;
            start = Now();
            continue;
        }
        mRequestQueue.pop_front();
        // The asset is read first because the request is not used again after its Release.
        engine::Object* asset = oldest ? oldest->asset() : nullptr;
        if (oldest) oldest->Release();
        const std::string& name = mCachePrefabNames[loadIndex];
        if (!asset) {
            FWDebugUtil::LogError("SceneLoad {0} : failed load async asset {1} ", SceneDataTool::mScenePath, name);
        } else {
            mCacheDic[name] = asset;
        }
        // A failed load advances as well, so a missing template neither stalls the stage nor holds
        // its progress below 1.
        ++loadIndex;
        if (Now() - start > limit) {
            SetAssetProgress(loadIndex, count);
            co_yield nullptr;
            start = Now();
        }
    }

    {
        // The block ends the TinyPerf object before the next yield, so its lifetime covers just
        // these two calls.
        Zuzud::TinyPerf perf("GameGlobal", true);
        GameGlobal::OnBeginScene();
        LocalSave::OnBeginScene();
    }
    SetStepProgress(1);
    co_yield nullptr;
}

engine::Routine SceneLoadInfo::BuildScene() {
    Scene1* scene = SceneLoad::mScene0.get();
    // The root is created now but filled last, so it already exists while the interface templates
    // are instantiated.
    if (!mGameNodeNames.empty()) {
        engine::GameObject* node = engine::GameObject::Create("GameNode");
        mGoSceneNode = node;
        mTransSceneNode = node->transform();
        if (scene) scene->Add(node);
    }
    // The marks are fractions of the build stage's own range: 0.35 here means 0.9 + 0.1 * 0.35 =
    // 0.935 overall.
    SetStepProgress(0.35f);
    co_yield nullptr;

    if (!mGuiNames.empty()) {
        engine::GameObject* gui = engine::GameObject::Create("GUI");
        mGoGuiNode = gui;
        // Listed before its children are made, so that EndScene still finds the root if a template
        // throws.
        if (scene) scene->Add(gui);
        engine::Transform* t = gui->transform();
        t->set_localScale(engine::Vector3::one());
        t->set_localRotation(engine::Quaternion::identity());
        t->set_localPosition(engine::Vector3::zero());
        for (const std::string& name : mGuiNames) GetInst(name, true, gui);
    }
    SetStepProgress(0.52f);
    co_yield nullptr;

    SetStepProgress(0.74f);
    co_yield nullptr;

    // Read back through the reference, since the object may have been destroyed during the yields;
    // its templates are then skipped, as they are when no root was made.
    if (engine::GameObject* node = mGoSceneNode.get()) {
        for (const std::string& name : mGameNodeNames) GetInst(name, true, node);
    }
    SetStepProgress(0.95f);
    co_yield nullptr;

    SetStepProgress(1);
    co_yield nullptr;
}

}  // namespace quillon
