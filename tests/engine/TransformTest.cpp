#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Transform.h"

namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

// The world position asked of each parent in turn: its rotation, its scale, then its own
// position, the way a point is carried up the hierarchy one level at a time.
Vector3 ParentByParent(const Transform* t) {
    const Transform* up = t->parent();
    if (!up) return t->localPosition();
    return up->rotation().Rotate(t->localPosition().Scale(up->lossyScale())) + ParentByParent(up);
}

// Replays and hashes rest on these: the world pose from one walk up the chain must be the
// parent-by-parent result bit for bit, on a chain turned and scaled unevenly at every level.
TEST(TransformTest, WorldPoseFromOneWalkMatchesParentByParent) {
    GameObject* root = GameObject::Create("Root");
    root->transform()->set_localPosition({13.25f, -7.5f, 2});
    root->transform()->set_localRotation(Quaternion::Euler(0, 0, 33));
    root->transform()->set_localScale({0.75f, 1.3f, 1});
    GameObject* at = root;
    for (int level = 1; level <= 6; ++level) {
        GameObject* child = GameObject::Create("Level", at);
        Transform* t = child->transform();
        t->set_localPosition({3.1f * level, -1.7f / level, 0.25f});
        t->set_localRotation(Quaternion::Euler(5.0f * level, 0, -17.0f * level));
        t->set_localScale({1.1f, 0.9f + 0.05f * level, 1});
        at = child;
    }
    for (const Transform* t = at->transform(); t; t = t->parent()) {
        EXPECT_EQ(t->position(), ParentByParent(t));
    }

    const Transform* leaf = at->transform();
    const Transform* mid = leaf->parent()->parent();
    const Vector3 local{-4.5f, 9.25f, 0};
    const Vector3 world = mid->TransformPoint(local);
    EXPECT_EQ(world, mid->rotation().Rotate(local.Scale(mid->lossyScale())) + ParentByParent(mid));
    const Vector3 s = mid->lossyScale();
    const Vector3 v = mid->rotation().Inverse().Rotate(world - ParentByParent(mid));
    EXPECT_EQ(mid->InverseTransformPoint(world), Vector3(v.x / s.x, v.y / s.y, v.z / s.z));
    EXPECT_NEAR(mid->InverseTransformPoint(world).x, local.x, 1e-3f);
    EXPECT_NEAR(mid->InverseTransformPoint(world).y, local.y, 1e-3f);

    engine::Object::DestroyImmediate(root);
}

}  // namespace
