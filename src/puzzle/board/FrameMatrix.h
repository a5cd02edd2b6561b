// Matrices between a transform's local space and the local space of one of its
// ancestors (the world for none), built once from the local values, for loops that
// convert many points between the same two frames: the transform's own point
// conversions walk the whole chain of parents at every call. Main thread only.
#pragma once

#include "engine/Math.h"
#include "engine/Transform.h"

namespace quillon {

// Local to ancestor: what ancestor->InverseTransformPoint(t->TransformPoint(p)) gives.
inline engine::Matrix4x4 LocalToAncestor(const engine::Transform* t, const engine::Transform* ancestor) {
    engine::Matrix4x4 m = engine::Matrix4x4::identity();
    for (const engine::Transform* x = t; x && x != ancestor; x = x->parent()) {
        m = engine::Matrix4x4::TRS(x->localPosition(), x->localRotation(), x->localScale()) * m;
    }
    return m;
}

// The inverse of LocalToAncestor.
inline engine::Matrix4x4 AncestorToLocal(const engine::Transform* t, const engine::Transform* ancestor) {
    engine::Matrix4x4 m = engine::Matrix4x4::identity();
    for (const engine::Transform* x = t; x && x != ancestor; x = x->parent()) {
        m = m * engine::Matrix4x4::InverseTRS(x->localPosition(), x->localRotation(), x->localScale());
    }
    return m;
}

// Whether `ancestor` is above `t` (none, the world, is above everything).
inline bool IsAncestor(const engine::Transform* t, const engine::Transform* ancestor) {
    if (!ancestor) return true;
    for (const engine::Transform* x = t ? t->parent() : nullptr; x; x = x->parent()) {
        if (x == ancestor) return true;
    }
    return false;
}

}  // namespace quillon
