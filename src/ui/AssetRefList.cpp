/*
 * Awake turns the live entries of `assets` into strong handles, skipping empty ones, and OnDestroy
 * drops them.
 */
#include "ui/AssetRefList.h"

namespace quillon {

void AssetRefList::Awake() {
    mHeld.clear();
    mHeld.reserve(assets.size());
    for (const engine::Ref<engine::Object>& asset : assets) {
        if (engine::Object* o = asset.get()) mHeld.push_back(engine::ObjectHandle::Strong(o));
    }
}

void AssetRefList::OnDestroy() { mHeld.clear(); }

}  // namespace quillon
