/*
 * Builds and tears down the tree of scene objects and carries changes of active state through it.
 * The tree itself lives in the transforms: each object owns one, and walks go from transform to
 * child transform and back to the object. Objects created without a parent are listed in a shared
 * root list, where path searches start. An object counts as active only if it and all its
 * ancestors are, so SetActive has to refresh behaviours in the whole subtree.
 */
#include "engine/GameObject.h"

#include <algorithm>
#include <deque>

#include "engine/Behaviour.h"

namespace engine {
namespace {
std::vector<GameObject*>& Roots() {
    static std::vector<GameObject*> roots;
    return roots;
}
}  // namespace

GameObject::GameObject(std::string_view name) : Object(name) {}

GameObject* GameObject::Create(std::string_view name, GameObject* parent) {
    GameObject* go = Object::Create<GameObject>(name);
    go->mTransform = Object::Create<Transform>();
    go->mTransform->mGameObject = go;
    // The transform is also a component and the first in the list, so component searches find it
    // too.
    go->mComponents.push_back(go->mTransform);
    if (parent) {
        go->mTransform->mParent = parent->mTransform;
        parent->mTransform->mChildren.push_back(go->mTransform);
    } else {
        Roots().push_back(go);
    }
    return go;
}

const std::vector<GameObject*>& GameObject::SceneRoots() { return Roots(); }

GameObject* GameObject::Find(std::string_view path) {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    const size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (GameObject* root : Roots()) {
        if (root->name() != first) continue;
        if (slash == std::string_view::npos) return root;
        // For "a/b/c" the root must be named "a" and its transform looks up "b/c". If that fails,
        // the search goes on, since another root may share the name.
        if (Transform* t = root->mTransform->Find(path.substr(slash + 1))) return t->gameObject();
    }
    return nullptr;
}

void GameObject::GetComponentsInChildren(const Type& type, bool includeInactive, std::vector<Component*>& out) const {
    // Ancestors are checked once here; Collect then needs only each child's own flag.
    if (includeInactive || activeInHierarchy()) Collect(type, includeInactive, out);
}

void GameObject::Collect(const Type& type, bool includeInactive, std::vector<Component*>& out) const {
    GetComponents(type, out);
    for (Transform* child : mTransform->children()) {
        // Skipping an inactive child drops its whole branch, even descendants whose own flag is
        // set.
        if (includeInactive || child->gameObject()->mActive) child->gameObject()->Collect(type, includeInactive, out);
    }
}

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = mTransform; t; t = t->parent()) {
        if (!t->gameObject()->mActive) return false;
    }
    return true;
}

void GameObject::SetActive(bool active) {
    // Setting the same value again must not run the callbacks.
    if (mActive == active) return;
    mActive = active;
    PropagateActive();
}

void GameObject::PropagateActive() {
    // Snapshots, because callbacks may add or remove components and children. Their
    // buffers are kept, one pair per depth of the walk, so that a warm change of the
    // active state allocates nothing (pooled objects are parked and woken all the time).
    static std::deque<std::vector<Component*>> componentSnapshots;
    static std::deque<std::vector<Transform*>> childSnapshots;
    static size_t depth = 0;
    if (componentSnapshots.size() <= depth) {
        componentSnapshots.emplace_back();
        childSnapshots.emplace_back();
    }
    // These references stay valid while deeper calls append buffers, because a deque does not move
    // its elements when it grows at the end. A vector of vectors would leave them dangling.
    std::vector<Component*>& comps = componentSnapshots[depth];
    std::vector<Transform*>& kids = childSnapshots[depth];
    struct Level {
        size_t& depth;
        ~Level() { --depth; }
    } level{++depth};
    // Depth is already raised here, so a SetActive made from a callback takes the next pair
    // instead of overwriting this one. An object at depth 0 uses pair 0 and its children reuse
    // pair 1 in turn; the destructor lowers depth even if a callback throws.
    comps.assign(mComponents.begin(), mComponents.end());
    for (Component* c : comps) {
        // An earlier callback in this walk may have destroyed a component that is still in the
        // snapshot.
        if (auto* b = dynamic_cast<Behaviour*>(c); b && !b->destroyed()) b->Refresh();
    }
    kids.assign(mTransform->children().begin(), mTransform->children().end());
    for (Transform* child : kids) child->gameObject()->PropagateActive();
}

void GameObject::SetLayerRecursively(int layer) {
    mLayer = layer;
    for (Transform* child : mTransform->children()) child->gameObject()->SetLayerRecursively(layer);
}

void GameObject::Attach(Component* c) {
    c->mGameObject = this;
    mComponents.push_back(c);
    // Runs last, so the component can already reach its object and its siblings.
    c->OnAttached();
}

void GameObject::Remove(Component* c) {
    auto it = std::find(mComponents.begin(), mComponents.end(), c);
    if (it != mComponents.end()) mComponents.erase(it);
}

Component* GameObject::GetComponent(const Type& type) const {
    for (Component* c : mComponents) {
        if (c->GetType().IsAssignableTo(type)) return c;
    }
    return nullptr;
}

void GameObject::GetComponents(const Type& type, std::vector<Component*>& out) const {
    for (Component* c : mComponents) {
        if (c->GetType().IsAssignableTo(type)) out.push_back(c);
    }
}

void GameObject::OnBeforeDestroy() {
    // Children first, then own components (the transform last), as an engine tears down.
    while (!mTransform->children().empty()) {
        // The loop ends only because destroying a child takes its transform out of this list; that
        // step must stay part of the child's teardown.
        Object::DestroyImmediate(mTransform->children().back()->gameObject());
    }
    for (size_t i = mComponents.size(); i-- > 0;) {
        // Destroying one component may remove others. If four are listed and destroying index 3
        // also removes index 2, two remain, index 2 is skipped and the walk goes on at 1.
        if (i >= mComponents.size()) continue;
        Component* c = mComponents[i];
        if (c != mTransform) Object::DestroyImmediate(c);
    }
    mTransform->Detach();
    Transform* t = mTransform;
    mComponents.clear();
    // The list is emptied and the back pointer cleared before the transform is destroyed, so its
    // teardown no longer finds this half-dismantled object.
    t->mGameObject = nullptr;
    Object::DestroyImmediate(t);
    mTransform = nullptr;
}

}  // namespace engine
