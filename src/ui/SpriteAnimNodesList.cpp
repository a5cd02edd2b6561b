/*
 * Turns sprite-pixel attachment points into world positions and angles. Two tables of member
 * pointers give the numbered fields an index, which field registration, the raw getters and Reset
 * share. The world getters start from the raw values and bring in the renderer's flips and the
 * object's transform; the renderer is looked up on first use.
 */
#include "ui/SpriteAnimNodesList.h"

#include <string>

#include "app/GCOptimize.h"
#include "engine/GameObject.h"

namespace quillon {
namespace {

using Nodes = SpriteAnimNodesList;
// Entry i must point at the field numbered i, since DescribeFields builds the names from the same
// index; a swapped entry would bind a name to the wrong field.
constexpr engine::Vector2 Nodes::*kPositions[Nodes::NUM_NODES] = {
    &Nodes::m_node0, &Nodes::m_node1, &Nodes::m_node2, &Nodes::m_node3, &Nodes::m_node4,
    &Nodes::m_node5, &Nodes::m_node6, &Nodes::m_node7, &Nodes::m_node8, &Nodes::m_node9};
constexpr float Nodes::*kAngles[Nodes::NUM_NODES] = {&Nodes::m_ang0, &Nodes::m_ang1, &Nodes::m_ang2, &Nodes::m_ang3,
                                                     &Nodes::m_ang4, &Nodes::m_ang5, &Nodes::m_ang6, &Nodes::m_ang7,
                                                     &Nodes::m_ang8, &Nodes::m_ang9};

bool IsNode(int nodeId) { return nodeId >= 0 && nodeId < Nodes::NUM_NODES; }

}  // namespace

void SpriteAnimNodesList::DescribeFields(engine::FieldList& fields) {
    Behaviour::DescribeFields(fields);
    for (int i = 0; i < NUM_NODES; ++i) {
        fields.Field("m_node" + std::to_string(i), kPositions[i]).Field("m_ang" + std::to_string(i), kAngles[i]);
    }
}

void SpriteAnimNodesList::Awake() { mTransformCache = transform(); }

engine::Vector2 SpriteAnimNodesList::GetPositionRaw(int nodeId) const {
    return IsNode(nodeId) ? this->*kPositions[nodeId] : engine::Vector2{};
}

float SpriteAnimNodesList::GetAngleRaw(int nodeId) const { return IsNode(nodeId) ? this->*kAngles[nodeId] : 0.0f; }

engine::SpriteRenderer* SpriteAnimNodesList::Renderer() {
    if (!mSpriteRenderer) mSpriteRenderer = GCOptimize::X_GetComponent<engine::SpriteRenderer>(this);
    return mSpriteRenderer.get();
}

engine::Vector3 SpriteAnimNodesList::GetPosition(int nodeId, bool ignoredPivot) {
    engine::SpriteRenderer* renderer = Renderer();
    const engine::Sprite* sprite = renderer ? renderer->sprite() : nullptr;
    if (!sprite) return {};
    const engine::Vector2 raw = GetPositionRaw(nodeId);
    // Raw y grows downwards, so it is negated. With raw (10, 20), a 100 by 60 sprite and its pivot
    // at (50, 0), ignoredPivot adds (0, 30) and gives (10, 10); at 100 pixels per unit that is
    // (0.1, 0.1).
    engine::Vector3 p{raw.x, -raw.y, 0};
    if (ignoredPivot) {
        p.x += sprite->rect().width * 0.5f - sprite->pivot().x;
        p.y += sprite->rect().height * 0.5f - sprite->pivot().y;
    }
    p = p * (1 / sprite->pixelsPerUnit());
    if (renderer->flipX()) p.x = -p.x;
    if (renderer->flipY()) p.y = -p.y;
    const engine::Transform* t = transform();
    p = t->rotation().Rotate(p);
    const engine::Vector3 scale = t->lossyScale();
    return engine::Vector3{p.x * scale.x, p.y * scale.y, p.z * scale.z} + t->position();
}

float SpriteAnimNodesList::GetAngle(int nodeId) {
    engine::SpriteRenderer* renderer = Renderer();
    if (!renderer || !renderer->sprite()) return 0;
    // From a raw angle of 30, mirroring on x alone gives 150, on y alone -30, and on both -150.
    // The sum with the rotation is not brought back into a fixed range.
    float a = GetAngleRaw(nodeId);
    const engine::Transform* t = transform();
    const engine::Vector3 scale = t->lossyScale();
    // A flip and a negative scale on the same axis cancel out.
    if (renderer->flipX() != (scale.x < 0)) a = 180 - a;
    if (renderer->flipY() != (scale.y < 0)) a = -a;
    return a + t->rotation().eulerAngles().z;
}

void SpriteAnimNodesList::Reset() {
    for (int i = 0; i < NUM_NODES; ++i) {
        this->*kPositions[i] = {};
        this->*kAngles[i] = 0;
    }
}

}  // namespace quillon
