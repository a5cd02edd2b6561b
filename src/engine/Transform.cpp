/*
 * Keeps the scene hierarchy and converts between local and world space. Only local values are
 * stored; world values are worked out on request by walking up the parents, so moving a parent
 * needs no update of its children. A link is held on two sides, as the child's parent pointer and
 * as an entry in the parent's list or, for a top object, in the scene's root list. Detach and
 * SetParent change both sides together.
 */
#include "engine/Transform.h"

#include <algorithm>

#include "engine/GameObject.h"

namespace engine {

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return mChildren[static_cast<size_t>(index)];
}

namespace {
template <typename T>
int IndexIn(const std::vector<T*>& list, const T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    return it == list.end() ? 0 : static_cast<int>(it - list.begin());
}
}  // namespace

int Transform::GetSiblingIndex() const {
    if (mParent) return IndexIn(mParent->mChildren, this);
    return IndexIn(GameObject::SceneRoots(), static_cast<const GameObject*>(gameObject()));
}

void Transform::SetSiblingIndex(int index) {
    if (!mParent) return;
    auto& list = mParent->mChildren;
    list.erase(std::find(list.begin(), list.end(), this));
    // The item is already out of the list, so the list size is its last valid slot: of three
    // children, index 5 is clamped to 2 and puts it at the end.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
}

// Each step looks at direct children only and takes the first one with the name, without going
// back: if two children are called a, a/b is searched under the first alone.
Transform* Transform::Find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty() && at) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        // Empty parts are skipped, so a//b and /a/b/ both look for a and then b.
        if (part.empty()) continue;
        const Transform* next = nullptr;
        for (Transform* child : at->mChildren) {
            if (child->gameObject()->name() == part) {
                next = child;
                break;
            }
        }
        at = next;
    }
    // Still being at this means the path held no names, as with an empty path or a lone slash, and
    // that counts as not found.
    return const_cast<Transform*>(at == this ? nullptr : at);
}

// The walk starts at this, so a transform counts as its own child; SetParent relies on that to
// refuse a transform as its own parent.
bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->mParent) {
        if (t == other) return true;
    }
    return false;
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->mParent) t = t->mParent;
    return t;
}

void Transform::OnBeforeDestroy() {
    // A transform goes only with its scene object; destroying it alone takes the object.
    if (GameObject* go = gameObject()) {
        Object::DestroyImmediate(go);
        return;
    }
    Component::OnBeforeDestroy();
}

void Transform::Detach() {
    GameObject* go = gameObject();
    if (mParent) {
        auto& list = mParent->mChildren;
        list.erase(std::find(list.begin(), list.end(), this));
        mParent = nullptr;
    } else {
        auto& roots = const_cast<std::vector<GameObject*>&>(GameObject::SceneRoots());
        auto it = std::find(roots.begin(), roots.end(), go);
        if (it != roots.end()) roots.erase(it);
    }
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == mParent) return;
    if (parent && parent->IsChildOf(this)) return;  // would make a cycle
    // Both must be read before Detach, because they are computed through the old parent.
    const Vector3 worldPos = position();
    const Quaternion worldRot = rotation();
    Detach();
    mParent = parent;
    if (parent) {
        parent->mChildren.push_back(this);
    } else {
        auto& roots = const_cast<std::vector<GameObject*>&>(GameObject::SceneRoots());
        roots.push_back(gameObject());
    }
    // Only position and rotation are restored. The local scale stays as it was, so the world scale
    // can change with the new parent.
    if (worldPositionStays) {
        set_position(worldPos);
        set_rotation(worldRot);
    }
    gameObject()->PropagateActive();
}

Quaternion Transform::rotation() const {
    return mParent ? mParent->rotation() * mLocalRotation : mLocalRotation;
}

void Transform::set_rotation(const Quaternion& world) {
    mLocalRotation = mParent ? mParent->rotation().Inverse() * world : world;
}

Vector3 Transform::lossyScale() const { return mParent ? mParent->lossyScale().Scale(mLocalScale) : mLocalScale; }

// The same operations, in the same order, as asking the parent for its rotation, scale
// and position one by one: the results match those bit for bit.
Transform::WorldPose Transform::Pose() const {
    if (!mParent) return {mLocalPosition, mLocalRotation, mLocalScale};
    const WorldPose up = mParent->Pose();
    // Scale, then rotate, then move: under an unrotated parent at x = 10 with scale 2, a local x
    // of 1 lands at 12.
    return {up.rotation.Rotate(mLocalPosition.Scale(up.scale)) + up.position, up.rotation * mLocalRotation,
            up.scale.Scale(mLocalScale)};
}

Vector3 Transform::TransformPoint(const Vector3& local) const {
    const WorldPose pose = Pose();
    return pose.rotation.Rotate(local.Scale(pose.scale)) + pose.position;
}

Vector3 Transform::position() const {
    if (!mParent) return mLocalPosition;
    return mParent->TransformPoint(mLocalPosition);
}

Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
    const WorldPose pose = Pose();
    const Vector3 s = pose.scale;
    const Vector3 v = pose.rotation.Inverse().Rotate(world - pose.position);
    // Position, rotation and scale are undone in the reverse order of TransformPoint. An axis with
    // zero scale has no inverse and gives 0 instead of a division by zero.
    return {s.x != 0 ? v.x / s.x : 0, s.y != 0 ? v.y / s.y : 0, s.z != 0 ? v.z / s.z : 0};
}

void Transform::set_position(const Vector3& world) {
    mLocalPosition = mParent ? mParent->InverseTransformPoint(world) : world;
}

}  // namespace engine
