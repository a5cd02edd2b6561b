/*
 * Indexes the paths on its direct children by name. Init must run before FindPathWay, and again
 * after children are added or renamed.
 */
#include "ui/PathWayManager.h"

#include "app/FWDebugUtil.h"
#include "engine/GameObject.h"

namespace quillon {

void PathWayManager::Init() {
    mPathsDic.clear();
    for (const engine::Transform* child : transform()->children()) {
        PathWay* path = child->gameObject()->GetComponent<PathWay>();
        if (!path) continue;
        // Must come before the insert, because it sets the mWayName used as key.
        path->CachePointsArray(true);
        if (!mPathsDic.emplace(path->mWayName, path).second) {
            FWDebugUtil::LogWarning("PathWayManager: a second path named {0} is left out", path->mWayName);
        }
    }
}

PathWay* PathWayManager::FindPathWay(std::string_view name) const {
    const auto it = mPathsDic.find(name);
    return it == mPathsDic.end() ? nullptr : it->second.get();
}

}  // namespace quillon
