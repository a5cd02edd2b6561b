/*
 * Reaches the transform and display name through the owning object, and unlinks the component from
 * it on destruction.
 */
#include "engine/Component.h"

#include "engine/GameObject.h"

namespace engine {

Transform* Component::transform() const { return mGameObject ? mGameObject->transform() : nullptr; }

std::string Component::ToString() const {
    return (mGameObject ? mGameObject->name() : name()) + " (" + GetType().FullName() + ")";
}

void Component::OnBeforeDestroy() {
    // Runs while the object is still linked, so detach code can use it.
    OnDetaching();
    if (mGameObject) mGameObject->Remove(this);
    mGameObject = nullptr;
}

}  // namespace engine
