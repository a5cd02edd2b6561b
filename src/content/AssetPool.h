// A pool of loaded assets of one engine type by logical name, so that many users share
// one loaded asset and a name nobody has used for `mAssetLife` ms is let go. An entry
// (`Cache`) is a small object users may keep: it knows its name and state, holds the
// asset while loaded and loads it again after the pool let it go. Entries are never
// deleted while a pool lives: a failed entry leaves the sweep's list but stays findable
// by name, so a name that failed keeps giving null without a new log line. Asynchronous
// loads finish in the manager's per-frame pass (AssetPoolManager). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Object.h"
#include "engine/Transform.h"
#include "engine/Type.h"

namespace quillon {

class AssetPoolManager;

class AssetPool {
public:
    enum class CacheState : int32_t { None = 0, Fail = 1, Done = 2, Async = 3 };

    // One entry. Users hold it through a shared pointer; it outlives its pool (its
    // `pool` then reads null and loads fail).
    class Cache {
    public:
        AssetPool* pool = nullptr;
        engine::Ref<engine::Object> asset;  // the loaded asset while Done
        std::string fileUri;
        int32_t tick = 0;  // tick count of the last use, in ms
        CacheState mIsState = CacheState::None;

        bool IsFail() const { return mIsState == CacheState::Fail; }
        bool IsDone() const { return mIsState == CacheState::Done; }
        bool IsAsync() const { return mIsState == CacheState::Async; }

        // The asset, loaded again (or adopted from the content layer) when the entry holds
        // none; false when it failed. Renews the entry's use time.
        bool Load();
        // An asynchronous use of the entry (AssetPool::LoadCacheAsync).
        bool LoadAsync();
        // A Done entry lets its asset go.
        void Clear();
    };
    using CachePtr = std::shared_ptr<Cache>;

    static constexpr size_t kCacheCapacity = 20;
    static constexpr int32_t kAssetLifeMs = 120000;
    static constexpr int32_t kCheckIdleEntries = 21;  // entries one sweep step looks at

    static inline engine::Ref<AssetPoolManager> mOwnerMgr;

    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };

    std::string mPoolName;
    engine::Ref<engine::Transform> mPoolParent;
    // Entries by logical name (exact case); they own the entries the list points at.
    std::unordered_map<std::string, CachePtr, NameHash, std::equal_to<>> mCacheDic;
    std::vector<Cache*> mCacheList;  // in creation order; the idle sweep walks it
    int32_t mAssetLife = kAssetLifeMs;
    const engine::Type* mAssetType = &engine::Object::StaticType();

    AssetPool();
    virtual ~AssetPool();
    AssetPool(const AssetPool&) = delete;
    AssetPool& operator=(const AssetPool&) = delete;

    // Names the pool after the type, makes its holder object under the manager's object
    // and joins the manager's list. The manager must exist.
    void InitPool(const engine::Type& elemType);

    // The entry of `uri` (made when missing) loaded synchronously; null when that fails.
    // A user that keeps the entry copies the pointer.
    const CachePtr& Load(std::string_view uri);
    // The entry of `uri` (made when missing) after an asynchronous use; null when that
    // failed. The entry may still be loading: its user polls the state.
    const CachePtr& LoadAsync(std::string_view uri);
    template <class T>
    T* LoadAsset(std::string_view uri) {
        const CachePtr& c = Load(uri);
        engine::Object* obj = c ? c->asset.get() : nullptr;
        return obj && obj->GetType().IsAssignableTo(T::StaticType()) ? static_cast<T*>(obj) : nullptr;
    }
    // The entry of `uri`, or null when the pool has none.
    const CachePtr& Find(std::string_view uri) const;
    const CachePtr& NewCache(std::string_view u);

    // Every Done entry lets its asset go.
    virtual void Clear();
    // Forgets the sweep's list (names stay findable) and makes the holder object anew.
    virtual void Mgr_Reset();
    // One step of the idle sweep from `index`: the index to go on with, -1 when done.
    int32_t Mgr_CheckIdle(int32_t index);

    // A synchronous load of the entry's asset; false (logged once) when it fails.
    bool LoadCacheAsset(Cache& cache);
    // An asynchronous use: false when the entry failed; true when it is loaded or loading.
    bool LoadCacheAsync(Cache& cache);

    static int32_t Now();
    // Milliseconds from `since` to `now` on the wrapping tick count.
    static int32_t Elapsed(int32_t now, int32_t since) {
        return static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(since));
    }

    static const CachePtr kNoCache;

private:
    void MakeParent();
    const CachePtr& Entry(std::string_view uri);
};

}  // namespace quillon
