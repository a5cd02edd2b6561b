// One scene load in progress: a chain of stages (unload the previous scene, read the
// description's lists, load the templates, build the scene) with weighted progress,
// and the names and loaded templates that all loads share. Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "content/Request.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"

namespace quillon {

class SceneLoadInfo : public std::enable_shared_from_this<SceneLoadInfo> {
public:
    static constexpr int32_t assetRequestQueueSize = 50;
    static constexpr int32_t kMaxLoadsInFlight = 40;
    static constexpr size_t kCacheCapacity = 20;
    // Progress targets of the stages and the build's steps.
    static constexpr float kUnloadTarget = 0.01f;
    static constexpr float kConfigTarget = 0.03f;
    static constexpr float kAssetTarget = 0.9f;
    static constexpr float kBuildTarget = 1;
    static constexpr float kFadeInSeconds = 0.3f;
    static constexpr float kFadeOutSeconds = 1;
    static constexpr float kFadeOutDelay = 0.2f;

    engine::Ref<engine::GameObject> mGoGuiNode;
    engine::Ref<engine::GameObject> mGoSceneNode;
    engine::Ref<engine::Transform> mTransSceneNode;
    engine::Routine mStepRoutine;
    std::string mStepName;
    engine::YieldValue mStepWait;  // what the stage yielded last
    uint32_t mStepTick = 0;
    bool mIsAbort = false;  // ends the load after the current stage; nothing sets it
    bool mHasPreScene = false;
    float mStepProgress = 0;
    float mPrevProgress = 0;
    float mNextProgress = 0;

    static inline std::vector<std::string> mCachePrefabNames;
    static inline std::vector<std::string> mGameNodeNames;
    static inline std::vector<std::string> mGuiNames;
    static inline std::unordered_map<std::string, engine::Ref<engine::Object>> mCacheDic;
    static inline std::deque<Request*> mRequestQueue;  // in posting order; a null entry is a load that never started

    SceneLoadInfo();

    float progress() const;
    void StepStart(engine::Routine fn, std::string_view name, float nextProgress);
    void SetNextProgress(float v);
    void SetStepProgress(float v);
    void SetAssetProgress(int32_t loadedCount, int32_t assetCount);
    // Steps the stage once: true with what it yielded in `mStepWait`, false once it has
    // ended (an exception is written to the engine's log and ends it).
    bool StepLoop();

    template <class T>
    static T* GetAsset(std::string_view name) {
        auto it = mCacheDic.find(std::string(name));
        engine::Object* obj = it == mCacheDic.end() ? nullptr : it->second.get();
        return obj && obj->GetType().IsAssignableTo(T::StaticType()) ? static_cast<T*>(obj) : nullptr;
    }
    // An instance of the template cached under `name`, under `parent`; with `copyName` it
    // takes the template's name. Null when no template is cached under the name.
    static engine::GameObject* GetInst(std::string_view name, bool copyName, engine::GameObject* parent = nullptr);
    // Loads every name of `mCachePrefabNames` at once; what loads is cached.
    static void CacheAssets();
    // Keeps the cached objects of `preloadAssets` for GetPreloadAsset.
    static void CheckAssets(const std::vector<std::string>* preloadAssets);
    // Empties the names and the cache, and releases every request still queued.
    static void Clear();

    // The whole load; `blackScreen` fades the screen out before and in after it.
    engine::Routine Load(bool blackScreen);

private:
    engine::Routine Unload();
    engine::Routine LoadConfig();
    engine::Routine LoadAsset();
    engine::Routine BuildScene();

    bool mFadeDone = false;
};

}  // namespace quillon
