// One instance slot of an object pool: the root that is parented, activated and parked,
// and the template instance under it (the same object unless the pool keeps separate
// placeholder roots). A slot belongs to its pool; once it is returned, its holder lets
// go of it, as the pool may free it.
#pragma once

#include <cstdint>

#include "engine/GameObject.h"

namespace quillon {

class PrefabPool;
struct PrefabPoolCache;

class PrefabItem {
public:
    PrefabPoolCache* cache = nullptr;  // its template entry; null once released
    engine::Ref<engine::GameObject> mRoot;
    engine::Ref<engine::GameObject> mGo;
    bool bIsLoaded = false;  // the first-spawn hook has run for this instance
    int32_t Tick = 0;        // milliseconds of the tick count when last parked

    // Parks the item in its entry's pool.
    void GreenRecycle();
    // Leaves its entry's lists; nothing without an entry.
    void Remove();
};

}  // namespace quillon
