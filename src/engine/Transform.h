// Position, rotation and scale of a scene object, and its place in the hierarchy.
#pragma once

#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/SerializedField.h"

namespace engine {

class Transform final : public Component {
    ENGINE_TYPE(Transform, Component, "Engine")
public:
    Transform() = default;
    static void DescribeFields(FieldList& fields) {
        fields.Field("localPosition", &Transform::mLocalPosition)
            .Field("localEulerAngles", &Transform::set_localEulerAngles, &Transform::localEulerAngles)
            .Field("localScale", &Transform::mLocalScale);
    }

    Transform* parent() const { return mParent; }
    // Moves under `parent` (null: to the scene root), at the end of its children.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(mChildren.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return mChildren; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    // A child by name, or by a slash-separated path of names; null when missing.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform* other) const;
    Transform* root();

    const Vector3& localPosition() const { return mLocalPosition; }
    void set_localPosition(const Vector3& p) { mLocalPosition = p; }
    const Quaternion& localRotation() const { return mLocalRotation; }
    void set_localRotation(const Quaternion& q) { mLocalRotation = q; }
    const Vector3& localScale() const { return mLocalScale; }
    void set_localScale(const Vector3& s) { mLocalScale = s; }
    Vector3 localEulerAngles() const { return mLocalRotation.eulerAngles(); }
    void set_localEulerAngles(const Vector3& e) { mLocalRotation = Quaternion::Euler(e.x, e.y, e.z); }

    Vector3 position() const;
    void set_position(const Vector3& world);
    Quaternion rotation() const;
    void set_rotation(const Quaternion& world);
    Vector3 lossyScale() const;
    Vector3 TransformPoint(const Vector3& local) const;
    Vector3 InverseTransformPoint(const Vector3& world) const;
    // Directions turn with the rotation only: scale and position leave them alone.
    Vector3 TransformDirection(const Vector3& local) const { return rotation().Rotate(local); }
    Vector3 InverseTransformDirection(const Vector3& world) const { return rotation().Inverse().Rotate(world); }

protected:
    void OnBeforeDestroy() override;

private:
    friend class GameObject;
    // The world position, rotation and scale from one walk up the parents: asked one by
    // one, each level would walk the rest of the chain again for every one of them.
    struct WorldPose {
        Vector3 position;
        Quaternion rotation;
        Vector3 scale;
    };
    WorldPose Pose() const;
    void Detach();

    Transform* mParent = nullptr;
    std::vector<Transform*> mChildren;
    Vector3 mLocalPosition;
    Quaternion mLocalRotation;
    Vector3 mLocalScale = Vector3::one();
};

}  // namespace engine
