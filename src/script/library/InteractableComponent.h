// The click switch that scripts give any scene object: it remembers the object's 3D and
// 2D hit colliders as they are when it is added, and turns the 3D one on or off, else the
// 2D one. Colliders added later are not seen. Scripts add it at run time (`CheckArg`); no
// template carries it, so the component factory does not know it.
#pragma once

#include "engine/Collider.h"
#include "engine/Collider2D.h"
#include "engine/Component.h"
#include "engine/GameObject.h"

namespace quillon {

class InteractableComponent final : public engine::Component {
    ENGINE_TYPE(InteractableComponent, engine::Component, "")
public:
    InteractableComponent() = default;

    // The object's switch, added when it has none.
    static InteractableComponent* CheckArg(engine::GameObject* object);

    // The 3D collider's enabled state, else the 2D one's, else false.
    bool interactable() const;
    // Switches the 3D collider, else the 2D one; nothing without either.
    void set_interactable(bool on);

    engine::Ref<engine::GameObject> mGo;
    engine::Ref<engine::Collider> mCollider;
    engine::Ref<engine::Collider2D> mCollider2D;

protected:
    void OnAttached() override;
};

}  // namespace quillon
