/*
 * Caches the object's colliders on attachment, then reads and writes the switch through those
 * references. Both directions try the 3D collider first, so they act on the same one.
 */
#include "script/library/InteractableComponent.h"

#include "script/library/ScriptComponentArg.h"

namespace quillon {

InteractableComponent* InteractableComponent::CheckArg(engine::GameObject* object) {
    return CheckComponentArg<InteractableComponent>(object);
}

void InteractableComponent::OnAttached() {
    mGo = gameObject();
    mCollider = GetComponent<engine::Collider>();
    mCollider2D = GetComponent<engine::Collider2D>();
}

bool InteractableComponent::interactable() const {
    // A disabled 3D collider answers false here, even when an enabled 2D one is present.
    if (const engine::Collider* c = mCollider.get()) return c->enabled();
    if (const engine::Collider2D* c = mCollider2D.get()) return c->enabled();
    return false;
}

void InteractableComponent::set_interactable(bool on) {
    if (engine::Collider* c = mCollider.get()) {
        c->set_enabled(on);
    } else if (engine::Collider2D* c2 = mCollider2D.get()) {
        c2->set_enabled(on);
    }
}

}  // namespace quillon
