// The asset-pool manager, on the scene object "AssetPoolManager" at the top of the scene:
// the five pools (object templates, materials, sounds, textures, sprite-animation clips),
// the per-frame completion of their asynchronous loads, the slow idle sweep that visits
// one pool every 10 s and, after each full pass, asks the engine to unload unused assets,
// and the texture pool's tick at the end of every frame. Sweeps wait while
// SceneLoad::IsAssetUnsafe holds. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "content/AssetPool.h"
#include "content/AssetPoolX.h"
#include "content/Request.h"
#include "engine/AudioClip.h"
#include "engine/Behaviour.h"
#include "engine/Material.h"
#include "engine/ObjectTemplate.h"
#include "engine/Routine.h"

namespace quillon {

class AssetPool_SpriteAnim;
class AssetPool_Texture;

class AssetPoolManager final : public engine::Behaviour {
    ENGINE_TYPE(AssetPoolManager, engine::Behaviour, "")
public:
    // A pending asynchronous load of a pool's entry; a recycled record has all three cleared.
    struct CacheRequest {
        AssetPool* pool = nullptr;
        AssetPool::CachePtr cache;
        Request* request = nullptr;
    };

    static constexpr size_t kPoolCapacity = 10;
    static constexpr size_t kRequestCapacity = 20;
    static constexpr float kNoPoolWait = 30;
    static constexpr float kSweepSpread = 60;  // seconds over which one pass visits every pool
    static constexpr float kMinPoolWait = 1;
    static constexpr float kMaxPoolWait = 10;

    static inline engine::Ref<AssetPoolManager> mInstance;
    // Made by Init in this order; null while there is no manager.
    static inline AssetPoolX<engine::ObjectTemplate>* mPrefabPool = nullptr;
    static inline AssetPoolX<engine::Material>* mMatrlsPool = nullptr;
    static inline AssetPoolX<engine::AudioClip>* mSoundsPool = nullptr;
    static inline AssetPool_Texture* mTexturesPool = nullptr;
    static inline AssetPool_SpriteAnim* mSpritesAnimPool = nullptr;

    std::vector<AssetPool*> mPoolsList;  // every pool, in construction order
    std::vector<CacheRequest*> mRequestsList;  // pending loads, oldest first
    std::vector<CacheRequest*> mFreeRequests;  // taken from the end

    // Once: the manager's object, its two routines and the five pools.
    static void Init();
    // Lets the material, sound and texture pools go of their loaded assets (between scenes).
    static void Clear();
    // Resets every pool and forgets every pending load.
    static void ResetPool();

    void RemoveRequest(size_t index);
    // A request record: a recycled one when there is one.
    CacheRequest* TakeRequest();
    // The completion pass, then the sprite-animation pool's plays.
    void Update() override;

    AssetPoolManager();
    ~AssetPoolManager() override;

protected:
    void OnDestroy() override;

private:
    engine::Routine CheckIdle();
    engine::Routine CheckTexture();
    void CompleteRequests();
    void FreeRequest(CacheRequest* record);

    std::vector<std::unique_ptr<AssetPool>> mPools;
    std::vector<std::unique_ptr<CacheRequest>> mRequestStore;
    std::optional<engine::WaitForSeconds> mPoolWait;
    size_t mPoolWaitCount = 0;
};

}  // namespace quillon
