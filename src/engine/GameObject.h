// A scene object: a name, an active flag, a layer, a transform and components.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Transform.h"

namespace engine {

class GameObject final : public Object {
    ENGINE_TYPE(GameObject, Object, "Engine")
public:
    // Creates an active object, under `parent` when given, else at the scene root.
    static GameObject* Create(std::string_view name, GameObject* parent = nullptr);
    // The first root object with this name, or a path "a/b/c" from a root; null when missing.
    static GameObject* Find(std::string_view path);
    static const std::vector<GameObject*>& SceneRoots();

    Transform* transform() const { return mTransform; }
    bool activeSelf() const { return mActive; }
    bool activeInHierarchy() const;
    void SetActive(bool active);
    int layer() const { return mLayer; }
    void set_layer(int layer) { mLayer = layer; }
    // This object and every object below it, inactive ones included.
    void SetLayerRecursively(int layer);
    // A free-form label that code finds objects by ("HideWithIn"); "Untagged" by default.
    const std::string& tag() const { return mTag; }
    void set_tag(std::string_view tag) { mTag = tag; }
    bool CompareTag(std::string_view tag) const { return mTag == tag; }

    template <class T, class... A>
    T* AddComponent(A&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        T* c = Object::Create<T>(std::forward<A>(args)...);
        Attach(c);
        return c;
    }
    // The first component of `type` or a type derived from it.
    Component* GetComponent(const Type& type) const;
    void GetComponents(const Type& type, std::vector<Component*>& out) const;
    template <class T>
    T* GetComponent() const {
        for (Component* c : mComponents) {
            if (auto* t = dynamic_cast<T*>(c)) return t;
        }
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (Component* c : mComponents) {
            if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
        }
    }
    template <class T>
    T* GetComponentInChildren() const;
    // The components of `type` on this object and every descendant, depth first, parents
    // before children; objects inactive in the hierarchy (and all below them) only with
    // `includeInactive`.
    void GetComponentsInChildren(const Type& type, bool includeInactive, std::vector<Component*>& out) const;
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (includeInactive || activeInHierarchy()) Collect(out, includeInactive);
    }
    const std::vector<Component*>& components() const { return mComponents; }

private:
    explicit GameObject(std::string_view name);
    friend class Object;
    friend class Transform;
    friend class Component;
    void Attach(Component* c);
    void Remove(Component* c);
    void OnBeforeDestroy() override;
    void PropagateActive();
    // Below an active object, a child is active in the hierarchy when it is active itself.
    template <class T>
    void Collect(std::vector<T*>& out, bool includeInactive) const {
        GetComponents(out);
        for (Transform* child : mTransform->children()) {
            if (includeInactive || child->gameObject()->mActive) child->gameObject()->Collect(out, includeInactive);
        }
    }
    void Collect(const Type& type, bool includeInactive, std::vector<Component*>& out) const;

    Transform* mTransform = nullptr;
    std::vector<Component*> mComponents;
    bool mActive = true;
    int mLayer = 0;
    std::string mTag = "Untagged";
};

template <class T>
T* Component::GetComponent() const {
    return mGameObject ? mGameObject->GetComponent<T>() : nullptr;
}

template <class T>
T* GameObject::GetComponentInChildren() const {
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : mTransform->children()) {
        if (T* t = child->gameObject()->GetComponentInChildren<T>()) return t;
    }
    return nullptr;
}

}  // namespace engine
