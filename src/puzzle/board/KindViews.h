// Small helpers shared by the kind objects of the board (the views of special bubbles
// and the monsters): parts found by child path, a sprite shown at its natural size, and
// a spawn from the shared object pool.
#pragma once

#include <string_view>

#include "content/PrefabPoolExtensions.h"
#include "engine/GameObject.h"
#include "toolkit/Sprite.h"
#include "ui/OrlUIPrefs.h"

namespace quillon::KindViews {

// The component T on the child at `path` (segments separated by "/"), or none.
template <class T>
T* PartAt(const engine::GameObject* go, std::string_view path) {
    engine::GameObject* child = OrlUIPrefs::GO_FindCall_X(go, path);
    return child ? child->GetComponent<T>() : nullptr;
}

// The sprite named `name`, sized by its natural size in the atlas with a free aspect.
inline void SetNaturalSprite(toolkit::Sprite* sprite, std::string_view name) {
    if (!sprite) return;
    sprite->set_spriteName(name);
    sprite->set_aspect(toolkit::Aspect::Free);
    sprite->MakePixelPerfect();
}

// An instance of the template under `parent` at local zero; its T, or none.
template <class T>
T* Spawn(engine::GameObject* parent, std::string_view path) {
    return PrefabPoolExtensions::Spawn<T>(parent, path, engine::Vector3::zero());
}

}  // namespace quillon::KindViews
