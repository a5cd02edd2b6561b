// The shared object pool "ObjectsPool", through which the rest of the system spawns and
// returns instances (PrefabPoolExtensions). It knows exactly the instances that are out,
// by engine instance id, so that it can take back only what it handed out.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "content/PrefabPool.h"

namespace quillon {

class PrefabPool_ObjectsPool final : public PrefabPool {
public:
    static constexpr const char* kName = "ObjectsPool";

    PrefabPool_ObjectsPool();

    // Parks the item of `obj` when the pool handed it out; false when it did not.
    bool GreenRecycle(engine::GameObject* obj);
    // Forgets `obj` when it is out (something else destroyed it).
    void GreenDestroyer(engine::GameObject* obj);

    void PrefabPool_OnSpawnItem(PrefabItem* newItem) override;
    void RetrySection() override;

    // The instance of this engine instance id is out of the pool.
    bool IsOut(int32_t instanceId) const { return objectToPrefabDict.count(instanceId) > 0; }

private:
    using Registry = std::unordered_map<int32_t, PrefabItem*>;
    void Unregister(Registry::iterator it);
    // Frees the items that are out: nothing but the registry holds them.
    void ReleaseOutItems();

    Registry objectToPrefabDict;
    // Registry nodes of returned instances, kept so that a spawn registers without allocating.
    std::vector<Registry::node_type> mFreeNodes;
};

}  // namespace quillon
