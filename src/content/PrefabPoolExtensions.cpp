/*
 * Gives the rest of the program static calls onto the shared object pool. Spawning goes through
 * SpawnItem, which resets the root's local transform, and returning goes through GreenRecycle,
 * which parks the object or destroys it if the pool does not know it. The calls tolerate a missing
 * pool, since each one reads PrefabManager::objectsPool anew.
 */
#include "content/PrefabPoolExtensions.h"

#include "app/GCOptimize.h"
#include "content/PrefabDestroyer.h"
#include "content/PrefabManager.h"
#include "content/PrefabPool_ObjectsPool.h"
#include "ui/OrlUITools.h"

namespace quillon {

PrefabItem* PrefabPoolExtensions::SpawnItem(engine::GameObject* parent, std::string_view file,
                                            const engine::Vector3& position) {
    PrefabPool_ObjectsPool* pool = PrefabManager::objectsPool;
    PrefabItem* item = pool ? pool->Spawn(file, parent) : nullptr;
    if (!item) return nullptr;
    engine::Transform* t = item->mRoot->transform();
    // A parked instance may still carry the transform of its last use, so position, rotation and
    // scale are all written on each spawn.
    t->set_localPosition(position);
    t->set_localRotation(engine::Quaternion::identity());
    t->set_localScale(engine::Vector3::one());
    return item;
}

engine::GameObject* PrefabPoolExtensions::SpawnGameObject(engine::GameObject* parent, std::string_view file) {
    PrefabItem* item = SpawnItem(parent, file, engine::Vector3::zero());
    return item ? item->mGo.get() : nullptr;
}

void PrefabPoolExtensions::GreenRecycle(engine::GameObject* obj) {
    PrefabPool_ObjectsPool* pool = PrefabManager::objectsPool;
    if (!pool || !obj) return;
    auto* destroyer = GCOptimize::X_GetComponent<PrefabDestroyer>(obj);
    if (pool->GreenRecycle(obj)) {
        if (destroyer) destroyer->mIsDestroy = true;
        return;
    }
    // An object that is parked already is no longer registered as out, so the pool refuses it;
    // without this flag a second return would destroy an instance the pool still keeps.
    if (destroyer && destroyer->mIsDestroy) return;
    OrlUITools::DestroyGameObject(obj);
}

void PrefabPoolExtensions::GreenDestroyer(engine::GameObject* obj) {
    if (PrefabPool_ObjectsPool* pool = PrefabManager::objectsPool) pool->GreenDestroyer(obj);
}

}  // namespace quillon
