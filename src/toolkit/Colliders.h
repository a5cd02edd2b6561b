// The hit colliders of an object, as the toolkit's input widgets switch them.
#pragma once

#include "engine/Collider2D.h"
#include "engine/GameObject.h"

namespace toolkit {

// Whether the 3D box collider (with `with2D`, else the 2D one) of `go` is on; false without one.
inline bool CollidersEnabled(const engine::GameObject* go, bool with2D) {
    if (!go) return false;
    if (auto* box = go->GetComponent<engine::BoxCollider>()) return box->enabled();
    if (auto* box = with2D ? go->GetComponent<engine::BoxCollider2D>() : nullptr) return box->enabled();
    return false;
}

// Switches the 3D box collider of `go`, and with `with2D` its 2D one too.
inline void SetCollidersEnabled(engine::GameObject* go, bool enabled, bool with2D) {
    if (!go) return;
    if (auto* box = go->GetComponent<engine::BoxCollider>()) box->set_enabled(enabled);
    if (auto* box = with2D ? go->GetComponent<engine::BoxCollider2D>() : nullptr) box->set_enabled(enabled);
}

}  // namespace toolkit
