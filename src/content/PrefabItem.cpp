/*
 * Returns an item to its pool or strikes it from both pool lists, doing nothing without a cache.
 */
#include "content/PrefabItem.h"

#include <algorithm>

#include "content/PrefabPool.h"

namespace quillon {

void PrefabItem::GreenRecycle() {
    if (cache && cache->pool) cache->pool->Recycle(this);
}

void PrefabItem::Remove() {
    if (!cache) return;
    std::erase(cache->freeObjects, this);
    std::erase(cache->spawnedObjects, this);
}

}  // namespace quillon
