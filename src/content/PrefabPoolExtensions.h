// How the rest of the system takes object-template instances from the shared object
// pool and hands them back. PrefabManager::Init must have run first; without the pool a
// spawn gives null.
#pragma once

#include <string_view>

#include "content/PrefabItem.h"
#include "engine/GameObject.h"
#include "engine/Math.h"

namespace quillon {

class PrefabPoolExtensions {
public:
    // The component T of an instance of `file` under `parent` at local `position`, with
    // no rotation and unit scale; null when nothing spawns or the instance has no T.
    template <class T>
    static T* Spawn(engine::GameObject* parent, std::string_view file, const engine::Vector3& position) {
        PrefabItem* item = SpawnItem(parent, file, position);
        engine::GameObject* go = item ? item->mGo.get() : nullptr;
        return go ? go->GetComponent<T>() : nullptr;
    }
    // The instance itself, at local position zero.
    static engine::GameObject* SpawnGameObject(engine::GameObject* parent, std::string_view file);
    // Parks `obj` when the shared pool handed it out; destroys it otherwise, unless it
    // carries a PrefabDestroyer that says it is parked already.
    static void GreenRecycle(engine::GameObject* obj);
    // The shared pool forgets `obj`.
    static void GreenDestroyer(engine::GameObject* obj);

private:
    static PrefabItem* SpawnItem(engine::GameObject* parent, std::string_view file, const engine::Vector3& position);
};

}  // namespace quillon
