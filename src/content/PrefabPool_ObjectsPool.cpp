/*
 * Adds to the base pool a registry of the instances that are out, keyed by engine instance id. The
 * spawn hook registers an instance, and GreenRecycle or GreenDestroyer removes it again, so an
 * object that is not registered is left alone. The emptied map nodes circulate through mFreeNodes.
 */
#include "content/PrefabPool_ObjectsPool.h"

namespace quillon {
namespace {
constexpr size_t kRegistryCapacity = 20;
}  // namespace

PrefabPool_ObjectsPool::PrefabPool_ObjectsPool() : PrefabPool(kName) { objectToPrefabDict.reserve(kRegistryCapacity); }

void PrefabPool_ObjectsPool::PrefabPool_OnSpawnItem(PrefabItem* newItem) {
    engine::GameObject* go = newItem->mGo.get();
    if (!go) return;
    const int32_t id = go->GetInstanceID();
    if (objectToPrefabDict.count(id)) return;
    if (mFreeNodes.empty()) {
        objectToPrefabDict.emplace(id, newItem);
        return;
    }
    // A map key can be changed only while its node is outside the map, so the spare node is
    // relabelled before it is inserted.
    Registry::node_type node = std::move(mFreeNodes.back());
    mFreeNodes.pop_back();
    node.key() = id;
    node.mapped() = newItem;
    objectToPrefabDict.insert(std::move(node));
}

// Extracting invalidates the iterator, so callers read the item from it beforehand.
void PrefabPool_ObjectsPool::Unregister(Registry::iterator it) { mFreeNodes.push_back(objectToPrefabDict.extract(it)); }

bool PrefabPool_ObjectsPool::GreenRecycle(engine::GameObject* obj) {
    if (!obj) return false;
    auto it = objectToPrefabDict.find(obj->GetInstanceID());
    if (it == objectToPrefabDict.end()) return false;
    PrefabItem* item = it->second;
    Recycle(item);
    Unregister(it);
    return true;
}

void PrefabPool_ObjectsPool::GreenDestroyer(engine::GameObject* obj) {
    if (!obj) return;
    auto it = objectToPrefabDict.find(obj->GetInstanceID());
    if (it == objectToPrefabDict.end()) return;
    PrefabItem* item = it->second;
    Unregister(it);
    // Counted while the item still has its entry, as Remove takes it out of there.
    if (item->cache) ++item->cache->counts.destroys;
    // The object is gone: nothing holds the item any more.
    item->Remove();
    delete item;
}

void PrefabPool_ObjectsPool::ReleaseOutItems() {
    for (auto& [id, item] : objectToPrefabDict) {
        // Each item leaves its entry's lists before it is deleted; otherwise DeleteEntries would
        // walk over freed items.
        item->Remove();
        delete item;
    }
    objectToPrefabDict.clear();
}

void PrefabPool_ObjectsPool::RetrySection() {
    // The items that are out go with their entries.
    ReleaseOutItems();
    PrefabPool::RetrySection();
}

}  // namespace quillon
