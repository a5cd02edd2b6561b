/*
 * Hands out, parks and frees template instances, with one entry per template name. An item is
 * listed in its entry's spawnedObjects for as long as it belongs to the entry, and in freeObjects
 * as well while it is parked. Spawn takes from the end of freeObjects or makes a new item, Recycle
 * puts it back, and Clear and CheckCacheIdle pass parked items on to FreeItem. In the asynchronous
 * mode Spawn returns an empty placeholder and queues a request, and CheckCommit later instantiates
 * the template under it.
 */
#include "content/PrefabPool.h"

#include <algorithm>

#include "app/FWDebugUtil.h"
#include "content/AssetBundleManager.h"
#include "content/AssetBundleUri.h"
#include "content/PrefabManager.h"
#include "engine/Time.h"

namespace quillon {
namespace {

int32_t Now() { return static_cast<int32_t>(engine::Time::TickCount()); }

// Milliseconds from `since` to `now` on the wrapping tick count.
int32_t Elapsed(int32_t now, int32_t since) {
    // Unsigned subtraction keeps the age right across the wrap: from 2147483647 to -2147483648 it
    // gives 1 ms. Ages beyond 2147483647 ms, nearly 25 days, come out negative and so count as
    // young.
    return static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(since));
}

template <class T>
void Erase(std::vector<T*>& list, T* item) {
    // Removes the first match and keeps the order of the rest; an item that is not listed is
    // ignored.
    if (auto it = std::find(list.begin(), list.end(), item); it != list.end()) list.erase(it);
}

}  // namespace

PrefabPool::PrefabPool(std::string_view name) : prefabTypeName(name) {
    cacheDict.reserve(kCacheCapacity);
    cacheList.reserve(kCacheCapacity);
    sharedObjects.reserve(kSharedCapacity);
    // Without a manager the pool still works, but no idle sweep reaches it and RequestCache queues
    // nothing.
    if (PrefabManager* mgr = ownerMgr.get()) mgr->pools.push_back(this);
    // The toolkit's panel on the section comes with the toolkit.
    MakeSection();
}

PrefabPool::PrefabPool(const engine::Type& componentType) : PrefabPool(componentType.Name()) {}

PrefabPool::~PrefabPool() {
    if (PrefabManager* mgr = ownerMgr.get()) Erase(mgr->pools, this);
    // Nothing may use an item of a pool that is gone.
    for (const auto& cache : cacheList) {
        for (PrefabItem* item : cache->spawnedObjects) delete item;
    }
    for (PrefabItem* item : sharedObjects) delete item;
}

void PrefabPool::MakeSection() {
    PrefabManager* mgr = ownerMgr.get();
    engine::GameObject* section = engine::GameObject::Create(prefabTypeName, mgr ? mgr->gameObject() : nullptr);
    poolSharedSection = section->transform();
}

void PrefabPool::DeleteEntries() {
    for (const auto& cache : cacheList) {
        for (PrefabItem* item : cache->spawnedObjects) {
            const bool parked =
                std::find(cache->freeObjects.begin(), cache->freeObjects.end(), item) != cache->freeObjects.end();
            // Recycle ignores an item without an entry, so a holder that returns its item later
            // does not touch the deleted entry.
            item->cache = nullptr;
            // An item in use may still be held by whoever spawned it; it stays, released.
            if (parked) delete item;
        }
    }
    // The dictionary holds bare pointers to entries that cacheList owns, so it is emptied first.
    cacheDict.clear();
    cacheList.clear();
}

std::unique_ptr<PrefabPool::Cache> PrefabPool::OnCreateCache(std::string_view filePath) {
    auto cache = std::make_unique<Cache>();
    cache->pool = this;
    cache->file = filePath;
    cache->tick = Now();
    cache->freeObjects.reserve(kItemCapacity);
    cache->spawnedObjects.reserve(kItemCapacity);
    return cache;
}

bool PrefabPool::LoadAsset(Cache* cache) {
    cache->asset = AssetBundleManager::Load<engine::ObjectTemplate>(cache->file);
    if (!cache->asset) {
        // Spawn answers null for a failed entry without another attempt. Clear and the idle sweep
        // reset only Done entries, so in the normal mode the name stays failed until RetrySection
        // drops its entry.
        cache->state = CacheState::Fail;
        FWDebugUtil::LogError("[PrefabPool] failed load asset {0}", cache->file);
        return false;
    }
    cache->state = CacheState::Done;
    return true;
}

void PrefabPool::InstantiateItem(PrefabItem* item, engine::Transform* parent) {
    Cache* cache = item->cache;
    // Only an instantiation renews the template's age; handing out a parked instance does not, so
    // a template can be let go while its instances are still in circulation.
    cache->tick = Now();
    const int32_t start = cache->tick;
    engine::GameObject* go = cache->asset->Instantiate(parent ? parent->gameObject() : nullptr);
    item->mGo = go;
    // A fresh instance has not been through the load hook yet, even when its item is a reused one.
    item->bIsLoaded = false;
    go->transform()->set_localPosition(engine::Vector3::zero());
    go->transform()->set_localRotation(engine::Quaternion::identity());
    if (AssetBundleUri::mIsWarnEnable) {
        const int32_t ms = Elapsed(Now(), start);
        // The limit is exclusive: 10 ms passes silently, 11 ms is logged.
        if (ms > kBigInstantiateMs) FWDebugUtil::LogNote("[Big Instantiate]{0}, {1}", ms, cache->file);
    }
}

PrefabItem* PrefabPool::Spawn(std::string_view file, engine::GameObject* parent2) {
    Cache* cache = nullptr;
    if (auto it = cacheDict.find(file); it != cacheDict.end()) {
        cache = it->second;
    } else {
        cacheList.push_back(OnCreateCache(file));
        cache = cacheList.back().get();
        // The entry was allocated on its own, so this pointer survives the growth of cacheList.
        cacheDict.emplace(cache->file, cache);
        if (mIsAsync) {
            RequestCache(cache);
        } else {
            LoadAsset(cache);
        }
    }
    // Checked after the load above too, so a first spawn whose template fails ends here without
    // trying a second time.
    if (cache->IsFail()) return nullptr;

    PrefabItem* item = nullptr;
    while (!cache->freeObjects.empty()) {
        // The most recently parked item goes first, which leaves the older ones at the front to
        // age until the sweep takes them.
        PrefabItem* parked = cache->freeObjects.back();
        cache->freeObjects.pop_back();
        // An item whose root or instance was destroyed from outside is dropped, and the search
        // goes on with the next one.
        if (parked->mRoot && parked->mGo) {
            item = parked;
            break;
        }
        FWDebugUtil::LogWarning("PrefabItem, {0}", cache->file);
        DropItem(parked);
    }
    if (!item) {
        if (mIsAsync) {
            // Does nothing when a request is already pending. The item taken next joins
            // spawnedObjects without an instance, which is how CheckCommit recognises the ones it
            // has to fill.
            RequestCache(cache);
            item = GetSharedItem(cache);
        } else {
            // The entry can be known and yet have no template, after Clear or the idle sweep let
            // go of it; it is loaded again here.
            if (!cache->asset && !LoadAsset(cache)) return nullptr;
            if (mIsSharedRecycle) {
                item = GetSharedItem(cache);
                InstantiateItem(item, item->mRoot->transform());
            } else {
                item = new PrefabItem();
                item->cache = cache;
                cache->spawnedObjects.push_back(item);
                InstantiateItem(item, poolSharedSection.get());
                // In the normal mode root and instance are one object, so destroying the root
                // frees both.
                item->mRoot = item->mGo;
            }
        }
    }
    engine::GameObject* root = item->mRoot.get();
    root->transform()->SetParent(parent2 ? parent2->transform() : nullptr, false);
    root->SetActive(true);
    ++cache->counts.spawns;
    PrefabPool_OnSpawnItem(item);
    // The flag limits the hook to the first spawn of an instance; a placeholder still waiting for
    // its instance is passed over.
    if (item->mGo && !item->bIsLoaded) {
        item->bIsLoaded = true;
        PrefabPool_PrefabItemLoad(item);
    }
    return item;
}

// The caller has already taken the item off freeObjects; here it leaves spawnedObjects, and
// whatever is left of its root is destroyed.
void PrefabPool::DropItem(PrefabItem* item) {
    if (item->cache) {
        Erase(item->cache->spawnedObjects, item);
        ++item->cache->counts.destroys;
    }
    if (engine::GameObject* root = item->mRoot.get()) engine::Object::Destroy(root);
    delete item;
}

void PrefabPool::Recycle(PrefabItem* itemSpawned) {
    Cache* cache = itemSpawned ? itemSpawned->cache : nullptr;
    if (!cache) return;
    auto& parked = cache->freeObjects;
    // Parking an item twice would let two later spawns hand out the same instance.
    if (std::find(parked.begin(), parked.end(), itemSpawned) != parked.end()) return;
    // The idle sweep measures the item's age from this moment.
    itemSpawned->Tick = Now();
    if (engine::GameObject* root = itemSpawned->mRoot.get()) {
        root->SetActive(false);
        root->transform()->SetParent(poolSharedSection.get(), false);
    }
    parked.push_back(itemSpawned);
    ++cache->counts.recycles;
}

// Expects the item to be off freeObjects already, as it may be deleted here. In the shared-root
// and asynchronous modes the item survives with its root and moves to sharedObjects.
void PrefabPool::FreeItem(PrefabItem* item) {
    if (item->cache) {
        Erase(item->cache->spawnedObjects, item);
        ++item->cache->counts.destroys;
    }
    if (mIsAsync || mIsSharedRecycle) {
        PutSharedItem(item);
        return;
    }
    if (engine::GameObject* root = item->mRoot.get()) engine::Object::Destroy(root);
    delete item;
}

void PrefabPool::Clear() {
    for (size_t i = cacheList.size(); i-- > 0;) {
        Cache* cache = cacheList[i].get();
        // Failed entries keep their state, and an Async entry is left alone because the manager
        // still holds a record for it.
        if (cache->IsDone()) {
            cache->state = CacheState::None;
            cache->asset.reset();
        }
        while (!cache->freeObjects.empty()) {
            PrefabItem* item = cache->freeObjects.back();
            cache->freeObjects.pop_back();
            FreeItem(item);
        }
    }
    // Runs after the entries are emptied, because in the shared-root and asynchronous modes
    // FreeItem has just added more roots to this list.
    for (PrefabItem* item : sharedObjects) {
        if (engine::GameObject* root = item->mRoot.get()) engine::Object::Destroy(root);
        delete item;
    }
    sharedObjects.clear();
}

PrefabPoolCounts PrefabPool::Counts(std::string_view file) const {
    auto it = cacheDict.find(file);
    return it == cacheDict.end() ? PrefabPoolCounts{} : it->second->counts;
}

int32_t PrefabPool::CheckCacheIdle(int32_t index) {
    if (cacheList.empty()) return -1;
    const int32_t now = Now();
    for (size_t i = static_cast<size_t>(std::max(index, 0)); i < cacheList.size(); ++i) {
        Cache* cache = cacheList[i].get();
        // Instances already made are left alone; only the template goes, once its last
        // instantiation is more than framesLifeCache ms ago.
        if (cache->IsDone() && Elapsed(now, cache->tick) > framesLifeCache) {
            cache->state = CacheState::None;
            cache->asset.reset();
        }
        auto& parked = cache->freeObjects;
        // Goes from the most recently parked item back. With ages of 50 s, 40 s and 5 s and the 30
        // s limit, the 40 s item goes in this call and the 50 s one in the next.
        for (size_t k = parked.size(); k-- > 0;) {
            PrefabItem* item = parked[k];
            if (Elapsed(now, item->Tick) > framesLifeItem) {
                parked.erase(parked.begin() + static_cast<std::ptrdiff_t>(k));
                FreeItem(item);
                // Returns the same index, so the next call looks at this entry again before moving
                // on.
                return static_cast<int32_t>(i);
            }
        }
    }
    return -1;
}

int32_t PrefabPool::CheckCommit(Cache* cache, int32_t count) {
    if (!cache->asset) {
        cache->state = CacheState::Fail;
        return count;
    }
    for (PrefabItem* item : cache->spawnedObjects) {
        if (count <= 0) break;
        // Passes over items that were filled in an earlier frame and those whose root was
        // destroyed meanwhile. With a count of 3 and four items waiting, three are filled, 0 is
        // returned and the fourth waits for the next call.
        if (item->mGo || !item->mRoot) continue;
        InstantiateItem(item, item->mRoot->transform());
        --count;
    }
    return count;
}

void PrefabPool::RequestCache(Cache* cache) {
    PrefabManager* mgr = ownerMgr.get();
    // One pending record serves every item of the entry, so further spawns before the commit add
    // no request.
    if (!mgr || cache->state == CacheState::Async) return;
    PrefabManager::CacheRequest* record = mgr->TakeRequest();
    record->pool = this;
    record->cache = cache;
    // With the template at hand there is nothing to wait for; the null request makes the record
    // ready for the next commit.
    record->request = cache->asset ? nullptr : AssetBundleManager::LoadAsync<engine::ObjectTemplate>(cache->file);
    mgr->requests.push_back(record);
    cache->state = CacheState::Async;
}

PrefabItem* PrefabPool::GetSharedItem(Cache* cache) {
    PrefabItem* item = nullptr;
    if (!sharedObjects.empty()) {
        item = sharedObjects.back();
        sharedObjects.pop_back();
    } else {
        item = new PrefabItem();
        item->mRoot =
            engine::GameObject::Create(cache->file, poolSharedSection ? poolSharedSection->gameObject() : nullptr);
    }
    item->cache = cache;
    cache->spawnedObjects.push_back(item);
    return item;
}

// Empties a placeholder and parks it for any later entry. The item must have left its entry's
// lists before, since its entry pointer is cleared here and the item may be deleted.
void PrefabPool::PutSharedItem(PrefabItem* itemSpawned) {
    engine::GameObject* root = itemSpawned->mRoot.get();
    if (!root) {
        delete itemSpawned;
        return;
    }
    engine::GameObject* instance = itemSpawned->mGo.get();
    itemSpawned->mGo.reset();
    if (root != instance) {
        if (instance) engine::Object::DestroyImmediate(instance);
        // Destruction has to be immediate: the loop ends on childCount, which a deferred Destroy
        // would not lower within this call.
        while (root->transform()->childCount() > 0) {
            engine::Object::DestroyImmediate(
                root->transform()->GetChild(root->transform()->childCount() - 1)->gameObject());
        }
        root->set_name("shared");
        itemSpawned->cache = nullptr;
        sharedObjects.push_back(itemSpawned);
        PrefabPool_PrefabItemFree(itemSpawned);
        return;
    }
    // Root and instance are the same object here, so no placeholder remains to be kept.
    engine::Object::Destroy(root);
    delete itemSpawned;
}

// Drops the item records before their objects: parked instances and placeholder roots sit under
// the section and go when it is destroyed. The new section is made last, so that later spawns and
// recycles have a parent again.
void PrefabPool::RetrySection() {
    DeleteEntries();
    for (PrefabItem* item : sharedObjects) delete item;
    sharedObjects.clear();
    if (engine::Transform* section = poolSharedSection.get()) engine::Object::DestroyImmediate(section->gameObject());
    MakeSection();
}

}  // namespace quillon
