// Up to ten attachment points that sprite-animation clips key on their object: a position
// in sprite pixels (y growing downwards) and an angle in degrees each. Reads them back in
// world space through the object's sprite renderer and transform. Main thread only.
#pragma once

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/SpriteRenderer.h"
#include "engine/Transform.h"

namespace quillon {

class SpriteAnimNodesList : public engine::Behaviour {
    ENGINE_TYPE(SpriteAnimNodesList, engine::Behaviour, "")
public:
    static constexpr int NUM_NODES = 10;

    SpriteAnimNodesList() = default;
    static void DescribeFields(engine::FieldList& fields);

    engine::Vector2 m_node0, m_node1, m_node2, m_node3, m_node4, m_node5, m_node6, m_node7, m_node8, m_node9;
    float m_ang0 = 0, m_ang1 = 0, m_ang2 = 0, m_ang3 = 0, m_ang4 = 0, m_ang5 = 0, m_ang6 = 0, m_ang7 = 0, m_ang8 = 0,
          m_ang9 = 0;

    // The node's own fields; (0, 0) and 0 for an id outside 0 to 9.
    engine::Vector2 GetPositionRaw(int nodeId) const;
    float GetAngleRaw(int nodeId) const;
    // The node in world space; with `ignoredPivot` measured from the sprite's centre
    // instead of its pivot. (0, 0, 0) without a renderer showing a sprite.
    engine::Vector3 GetPosition(int nodeId, bool ignoredPivot);
    // The node's angle in world degrees, mirrored by a flip that a negative scale does not
    // undo; 0 without a renderer showing a sprite.
    float GetAngle(int nodeId);
    // Every node back to (0, 0) and 0.
    void Reset();

protected:
    void Awake() override;

private:
    engine::SpriteRenderer* Renderer();

    engine::Ref<engine::SpriteRenderer> mSpriteRenderer;
    engine::Ref<engine::Transform> mTransformCache;
};

}  // namespace quillon
