/*
 * Entries move between None, Async, Done and Fail here. A synchronous use fills the entry within
 * the call; an asynchronous one adopts an asset at hand or queues a record with the manager, whose
 * completion pass later writes the result into the entry. The map owns the entries, while the list
 * holds raw pointers to them for the idle sweep, which releases assets that have gone unused too
 * long.
 */
#include "content/AssetPool.h"

#include <algorithm>

#include "app/FWDebugUtil.h"
#include "content/AssetBundleManager.h"
#include "content/AssetPoolManager.h"
#include "engine/GameObject.h"
#include "engine/Time.h"

namespace quillon {

const AssetPool::CachePtr AssetPool::kNoCache;

// The cast lets the count wrap to negative. Elapsed subtracts unsigned, so ages survive that: from
// 2147483000 to -2147483296 is 1000 ms.
int32_t AssetPool::Now() { return static_cast<int32_t>(engine::Time::TickCount()); }

// An entry that still holds its asset just gets its tick renewed. Fail is tested first, so a name
// that failed is neither tried nor logged again.
bool AssetPool::Cache::Load() {
    if (IsFail()) return false;
    if (!asset && (!pool || !pool->LoadCacheAsset(*this))) return false;
    tick = Now();
    return true;
}

bool AssetPool::Cache::LoadAsync() { return pool && pool->LoadCacheAsync(*this); }

// An Async entry must keep its state until its pending load completes, and a Fail one stays
// failed. Back at None, the next use loads the asset again.
void AssetPool::Cache::Clear() {
    if (!IsDone()) return;
    mIsState = CacheState::None;
    asset.reset();
}

AssetPool::AssetPool() {
    mCacheDic.reserve(kCacheCapacity);
    mCacheList.reserve(kCacheCapacity);
}

AssetPool::~AssetPool() {
    // Users may still hold entries; they must not reach a pool that is gone.
    for (auto& [name, cache] : mCacheDic) cache->pool = nullptr;
    if (AssetPoolManager* mgr = mOwnerMgr.get()) std::erase(mgr->mPoolsList, this);
}

void AssetPool::InitPool(const engine::Type& elemType) {
    mPoolName = elemType.Name();
    mAssetType = &elemType;
    MakeParent();
    if (AssetPoolManager* mgr = mOwnerMgr.get()) mgr->mPoolsList.push_back(this);
}

void AssetPool::MakeParent() {
    AssetPoolManager* mgr = mOwnerMgr.get();
    mPoolParent = engine::GameObject::Create(mPoolName, mgr ? mgr->gameObject() : nullptr)->transform();
}

const AssetPool::CachePtr& AssetPool::Find(std::string_view uri) const {
    auto it = mCacheDic.find(uri);
    return it == mCacheDic.end() ? kNoCache : it->second;
}

const AssetPool::CachePtr& AssetPool::NewCache(std::string_view u) {
    auto cache = std::make_shared<Cache>();
    cache->pool = this;
    cache->fileUri = u;
    // The raw pointer is taken before the move below empties `cache`. Entry comes here only after
    // Find gave null, so the map gains a new name.
    mCacheList.push_back(cache.get());
    return mCacheDic.insert_or_assign(std::string(u), std::move(cache)).first->second;
}

// A rehash does not move the map's elements, so the returned reference stays good as more names
// are added.
const AssetPool::CachePtr& AssetPool::Entry(std::string_view uri) {
    const CachePtr& found = Find(uri);
    return found ? found : NewCache(uri);
}

const AssetPool::CachePtr& AssetPool::Load(std::string_view uri) {
    const CachePtr& cache = Entry(uri);
    return cache->Load() ? cache : kNoCache;
}

const AssetPool::CachePtr& AssetPool::LoadAsync(std::string_view uri) {
    const CachePtr& cache = Entry(uri);
    return LoadCacheAsync(*cache) ? cache : kNoCache;
}

bool AssetPool::LoadCacheAsset(Cache& cache) {
    if (engine::Object* held = Request::EngineObject(AssetBundleManager::GetAsset(cache.fileUri))) {
        cache.asset = held;
        cache.mIsState = CacheState::Done;
        return true;
    }
    engine::Object* obj = Request::EngineObject(AssetBundleManager::Load(cache.fileUri, *mAssetType));
    if (!obj) {
        cache.mIsState = CacheState::Fail;
        FWDebugUtil::LogError("[AssetPool] failed load asset {0}", cache.fileUri);
        return false;
    }
    cache.asset = obj;
    cache.mIsState = CacheState::Done;
    return true;
}

bool AssetPool::LoadCacheAsync(Cache& cache) {
    switch (cache.mIsState) {
        case CacheState::Fail:
            return false;
        case CacheState::Async:
            return true;
        case CacheState::Done:
            if (cache.asset) {
                cache.tick = Now();
                return true;
            }
            // The engine destroyed the asset behind the pool's back: load it again.
            cache.mIsState = CacheState::None;
            break;
        case CacheState::None:
            break;
    }
    if (engine::Object* held = Request::EngineObject(AssetBundleManager::GetAsset(cache.fileUri))) {
        cache.asset = held;
        cache.mIsState = CacheState::Done;
        return true;
    }
    Request* request = AssetBundleManager::LoadAsync(cache.fileUri, *mAssetType);
    if (!request) request = AssetBundleManager::LoadAsync(cache.fileUri, *mAssetType);
    if (!request) {
        // No load could be started twice over: the entry fails instead of waiting for nothing.
        cache.mIsState = CacheState::Fail;
        return false;
    }
    if (request->IsDone()) {
        engine::Object* obj = request->asset();
        request->Release();
        if (!obj) {
            cache.mIsState = CacheState::Fail;
            return false;
        }
        cache.asset = obj;
        cache.mIsState = CacheState::Done;
        cache.tick = Now();
        return true;
    }
    AssetPoolManager* mgr = mOwnerMgr.get();
    // Without a manager nothing would complete the load, so the request is released and the entry
    // stays None, free to be tried again.
    if (!mgr) {
        request->Release();
        return false;
    }
    AssetPoolManager::CacheRequest* record = mgr->TakeRequest();
    record->pool = this;
    // The record shares ownership of the entry, so the completion pass has a live object to write
    // to.
    record->cache = Find(cache.fileUri);
    record->request = request;
    mgr->mRequestsList.push_back(record);
    cache.mIsState = CacheState::Async;
    return true;
}

void AssetPool::Clear() {
    for (auto& [name, cache] : mCacheDic) cache->Clear();
}

void AssetPool::Mgr_Reset() {
    mCacheList.clear();
    if (engine::Transform* parent = mPoolParent.get()) engine::Object::DestroyImmediate(parent->gameObject());
    MakeParent();
}

// A step ends early after one release or removal, which spreads the work over calls. With 50
// entries and nothing to do, the steps from 0 return 21, then 42, then -1 once `i` reaches 50.
// Async entries are passed over.
int32_t AssetPool::Mgr_CheckIdle(int32_t index) {
    if (mCacheList.empty()) return -1;
    const int32_t now = Now();
    const auto count = static_cast<int32_t>(mCacheList.size());
    for (int32_t i = std::max(index, 0), end = index + kCheckIdleEntries; i < end; ++i) {
        if (i >= count) return -1;
        Cache* cache = mCacheList[static_cast<size_t>(i)];
        if (cache->IsDone() && Elapsed(now, cache->tick) > mAssetLife) {
            cache->Clear();
            return i + 1;
        }
        if (cache->IsFail()) {
            // This drops just the pointer; the map still owns the entry. The next entry slides
            // into place `i`, so the sweep goes on from `i`, not `i + 1`.
            mCacheList.erase(mCacheList.begin() + i);
            return i;
        }
    }
    return index + kCheckIdleEntries;
}

}  // namespace quillon
