// A component lives on one scene object and goes when it goes.
#pragma once

#include "engine/Object.h"

namespace engine {

class GameObject;
class Transform;

class Component : public Object {
    ENGINE_TYPE(Component, Object, "Engine")
public:
    GameObject* gameObject() const { return mGameObject; }
    Transform* transform() const;
    template <class T>
    T* GetComponent() const;
    std::string ToString() const override;

protected:
    Component() = default;
    void OnBeforeDestroy() override;
    // Called by the engine after the component is attached, before any callback.
    virtual void OnAttached() {}
    // Called by the engine when the component goes, before it is deleted.
    virtual void OnDetaching() {}

private:
    friend class GameObject;
    GameObject* mGameObject = nullptr;
};

}  // namespace engine
