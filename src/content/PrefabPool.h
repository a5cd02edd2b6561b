// A pool of object-template instances by logical name. A spawn hands out a parked
// instance of the name, or a new one; a returned instance is deactivated and parked
// under the pool's section object. A slow sweep destroys instances parked for more than
// `framesLifeItem` ms, one per call, and lets go of templates not instantiated for more
// than `framesLifeCache` ms (instances in use keep working; the next spawn that needs a
// new instance loads the template again). A template that fails to load is logged once
// and every later spawn of its name gives null.
//
// Besides the normal mode the pool has a shared-root mode (instances live under
// placeholder roots that are kept when an instance goes) and an asynchronous mode (a
// spawn hands out a placeholder at once; the manager loads the template and
// instantiates it over the following frames). The system's one pool uses neither.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "content/PrefabItem.h"
#include "engine/GameObject.h"
#include "engine/ObjectTemplate.h"

namespace quillon {

class PrefabManager;

enum class PrefabPoolCacheState : int32_t { None = 0, Fail = 1, Done = 2, Async = 3 };

// What became of the instances of one template. Destroys are counted apart from returns:
// an instance parked too long is destroyed by the idle sweep after it came back, so a
// pool that got back everything it handed out has as many recycles as spawns, whatever
// the sweep did meanwhile.
struct PrefabPoolCounts {
    int64_t spawns = 0;    // instances handed out
    int64_t recycles = 0;  // instances parked again
    int64_t destroys = 0;  // instances destroyed: parked ones swept or cleared, and any destroyed from outside
    bool operator==(const PrefabPoolCounts&) const = default;
};

// One template entry of a pool.
struct PrefabPoolCache {
    PrefabPool* pool = nullptr;
    std::string file;
    int32_t tick = 0;  // tick count at creation, at every instantiation and at an asynchronous commit
    PrefabPoolCacheState state = PrefabPoolCacheState::None;
    engine::Ref<engine::ObjectTemplate> asset;
    std::vector<PrefabItem*> freeObjects;     // parked, most recently parked last
    std::vector<PrefabItem*> spawnedObjects;  // every live item, parked or in use; the entry owns them
    PrefabPoolCounts counts;

    bool IsFail() const { return state == PrefabPoolCacheState::Fail; }
    bool IsDone() const { return state == PrefabPoolCacheState::Done; }
};

class PrefabPool {
public:
    using CacheState = PrefabPoolCacheState;
    using Cache = PrefabPoolCache;

    static constexpr int32_t kLifeItemMs = 30000;
    static constexpr int32_t kLifeCacheMs = 180000;
    static constexpr size_t kCacheCapacity = 20;
    static constexpr size_t kSharedCapacity = 50;
    static constexpr size_t kItemCapacity = 10;
    static constexpr int32_t kBigInstantiateMs = 10;

    // The manager whose object the sections live under and whose list every pool joins.
    static inline engine::Ref<PrefabManager> ownerMgr;

    // Names compare exactly.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    std::unordered_map<std::string, Cache*, NameHash, std::equal_to<>> cacheDict;
    std::vector<std::unique_ptr<Cache>> cacheList;  // the same entries in creation order
    engine::Ref<engine::Transform> poolSharedSection;
    std::vector<PrefabItem*> sharedObjects;  // parked placeholder roots
    std::string prefabTypeName;
    int32_t framesLifeItem = kLifeItemMs;
    int32_t framesLifeCache = kLifeCacheMs;
    bool mIsSharedRecycle = false;
    bool mIsAsync = false;

    explicit PrefabPool(std::string_view name);
    // The same, named after a component type.
    explicit PrefabPool(const engine::Type& componentType);
    virtual ~PrefabPool();
    PrefabPool(const PrefabPool&) = delete;
    PrefabPool& operator=(const PrefabPool&) = delete;

    // An item of `file` attached under `parent2` (the scene root when null) and active; null
    // when the template does not load.
    PrefabItem* Spawn(std::string_view file, engine::GameObject* parent2);
    // Parks an item; nothing when it is parked already.
    void Recycle(PrefabItem* itemSpawned);
    // Lets go of every loaded template and frees every parked item; items in use stay.
    void Clear();
    // The counts of the template `file` since its entry was made; zero for a name the pool
    // has no entry for.
    PrefabPoolCounts Counts(std::string_view file) const;
    // One step of the idle sweep from entry `index`: the index to go on with after an
    // instance was destroyed, -1 when the pool is done.
    int32_t CheckCacheIdle(int32_t index);
    // Instantiates the entry's waiting items, one unit of `count` each; what is left.
    int32_t CheckCommit(Cache* cache, int32_t count);

    virtual void PrefabPool_OnSpawnItem(PrefabItem* newItem) {}
    // The first spawn of an instance.
    virtual void PrefabPool_PrefabItemLoad(PrefabItem* newItem) {}
    virtual std::unique_ptr<Cache> OnCreateCache(std::string_view filePath);
    // Forgets every entry and makes the section object anew (parked instances go with it).
    virtual void RetrySection();
    // A placeholder root was parked.
    virtual void PrefabPool_PrefabItemFree(PrefabItem* item) {}

protected:
    bool LoadAsset(Cache* cache);
    void RequestCache(Cache* cache);
    PrefabItem* GetSharedItem(Cache* cache);
    void PutSharedItem(PrefabItem* itemSpawned);
    void FreeItem(PrefabItem* item);
    // Drops a parked item whose objects went from outside.
    void DropItem(PrefabItem* item);
    void InstantiateItem(PrefabItem* item, engine::Transform* parent);

private:
    void MakeSection();
    void DeleteEntries();
};

}  // namespace quillon
