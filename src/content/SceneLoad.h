// Scene loading. A scene is a set of object templates named by a scene description
// (SceneDataTool), instantiated under the two root objects "GUI" and "GameNode" and
// destroyed together when the next scene replaces it (Scene1). `Load` runs the load as a
// frame-stepped routine on the root object over several frames: the frame rate is
// uncapped, loading priority raised and the second loader thread opened; the previous
// scene goes ("SCENE_UNLOAD"), the templates load within a per-frame budget with at most
// 40 loads in flight, the scene is built, the script state is collected and
// "SCENE_LOAD_FINISHED" raised; then asynchronous loads are served synchronously until
// their rate drops, and only then is the saved frame rate restored. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "content/Scene1.h"
#include "content/SceneLoadInfo.h"
#include "engine/Behaviour.h"
#include "engine/Routine.h"

namespace quillon {

class SceneLoad {
public:
    static constexpr size_t kPreloadCapacity = 50;
    static constexpr int kForceSyncCheckFrames = 5;
    static constexpr int32_t kForceSyncMinLoads = 6;
    static constexpr uint32_t kForceSyncMaxMs = 5000;

    static inline const engine::WaitForSeconds wait500ms{0.5f};
    static inline const engine::WaitForSeconds wait1s{1.0f};

    static inline engine::Coroutine mCoroutine;  // the load routine, until its nested load ended
    static inline float m_fLastProgress = 0;
    static inline std::shared_ptr<SceneLoadInfo> mLoadInfo;  // the routine holds it too
    static inline std::unique_ptr<Scene1> mScene0;
    static inline bool mIsLoadScene = false;
    static inline bool mForceSync = true;  // run the forced-synchronous phase after each load
    static inline int32_t tickLimit = 50;  // ms a frame of the asset stage may take
    static inline std::unique_ptr<std::vector<std::string>> mPreloadAssetsList;
    static inline std::unique_ptr<std::unordered_map<std::string, engine::Ref<engine::Object>>> mCachePreloadAssetsDic;

    // Starts loading scene `nameId`; a load still in its stages is ended first. Nothing
    // starts when the description does not read.
    static void Load(std::string_view nameId, bool blackFill);
    // 0 to 1 while a load runs; the last value computed afterwards.
    static float progress();
    static bool IsLoading() { return mIsLoadScene; }
    static void set_IsLoading(bool v) { mIsLoadScene = v; }
    // True while a scene loads or an unload of unused assets is posted; pool sweeps wait.
    static bool IsAssetUnsafe();

    // Names `file` for the next load to load with its templates.
    static void Preload(std::string_view file);
    // Drops the preloaded assets nobody took, each logged.
    static void PreloadClear();
    // The preloaded asset of `file`, taken out of the preload cache; otherwise `file`
    // loaded at once. `e` is not used.
    static engine::Object* GetPreloadAsset(std::string_view file, std::string_view e);
    template <class T>
    static T* GetPreloadAsset(std::string_view file, std::string_view e) {
        engine::Object* obj = GetPreloadAsset(file, e);
        return obj && obj->GetType().IsAssignableTo(T::StaticType()) ? static_cast<T*>(obj) : nullptr;
    }
    // Ends the current scene (the caller checks there is one) and waits for the end of the frame.
    static engine::Routine UnloadRoutine();

    // Raises `eventName` on the UI event bus with the id of the scene being loaded.
    static void RaiseSceneEvent(std::string_view eventName);

    // Back to the state before the first load (tests).
    static void Reset();

private:
    static engine::Routine LoadSafeWrap(std::string nameId, bool blackFill);
    // Ends the load routine that is still in its stages, with what its end would do.
    static void StopLoad();
    static void RestoreFrameRate();

    static inline engine::Ref<engine::Behaviour> mHost;  // the object the routine runs on
};

}  // namespace quillon
