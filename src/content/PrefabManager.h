// The object-pool manager, on the scene object "PrefabManager" at the top of the scene:
// the list of every pool, the shared object pool, the slow idle sweep over the pools
// (paused while SceneLoad::IsAssetUnsafe holds) and the per-frame commit of the
// asynchronous pools' template loads. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "content/PrefabPool.h"
#include "content/Request.h"
#include "engine/Behaviour.h"
#include "engine/Routine.h"

namespace quillon {

class PrefabPool_ObjectsPool;

class PrefabManager final : public engine::Behaviour {
    ENGINE_TYPE(PrefabManager, engine::Behaviour, "")
public:
    // A pending asynchronous template load of a pool's entry.
    struct CacheRequest {
        PrefabPool* pool = nullptr;
        PrefabPool::Cache* cache = nullptr;
        Request* request = nullptr;  // null when the template was loaded already
    };

    static constexpr size_t kPoolCapacity = 10;
    static constexpr size_t kRequestCapacity = 20;
    static constexpr float kNoPoolWait = 30;
    static constexpr float kSweepSpread = 60;  // seconds over which one round visits every pool
    static constexpr float kMinPoolWait = 1;
    static constexpr float kMaxPoolWait = 10;

    static inline engine::Ref<PrefabManager> mInstance;
    static inline PrefabPool_ObjectsPool* objectsPool = nullptr;

    std::vector<PrefabPool*> pools;  // every pool, in construction order
    std::vector<CacheRequest*> requests;
    std::vector<CacheRequest*> freeRequests;  // taken from the end

    // Once: the manager's object, its two routines and the shared object pool.
    static void Init();
    // `Clear` on every pool.
    static void Clear();
    // `RetrySection` on every pool, then forgets every request.
    static void RetryPrefabPool();

    // A request record: a recycled one when there is one.
    CacheRequest* TakeRequest();
    void PutRequest(CacheRequest* record);

    PrefabManager();
    ~PrefabManager() override;

protected:
    void OnDestroy() override;

private:
    engine::Routine CheckIdle();
    engine::Routine CheckAsync();
    void CommitRequests();

    std::unique_ptr<PrefabPool_ObjectsPool> mObjectsPool;
    std::vector<std::unique_ptr<CacheRequest>> mRequestStore;
    std::optional<engine::WaitForSeconds> mPoolWait;
    size_t mPoolWaitCount = 0;
};

}  // namespace quillon
