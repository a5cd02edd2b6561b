// 2D hit shapes: they lie in their object's local x-y plane (z = 0) and are hit where a
// ray crosses that plane.
#pragma once

#include "engine/Collider.h"

namespace engine {

class Collider2D : public Component, public ColliderShape {
    ENGINE_TYPE(Collider2D, Component, "Engine")
public:
    bool enabled() const { return mEnabled; }
    void set_enabled(bool enabled) { mEnabled = enabled; }
    static void DescribeFields(FieldList& fields) { fields.Field("enabled", &Collider2D::mEnabled); }

    Component& shapeComponent() override { return *this; }
    bool shapeEnabled() const override { return mEnabled; }

protected:
    Collider2D() = default;
    void OnAttached() override { AddShape(); }
    void OnDetaching() override { RemoveShape(); }

private:
    bool mEnabled = true;
};

// A rectangle of `size` around `offset`, in its object's local plane.
class BoxCollider2D final : public Collider2D {
    ENGINE_TYPE(BoxCollider2D, Collider2D, "Engine")
public:
    BoxCollider2D() = default;
    static void DescribeFields(FieldList& fields) {
        Collider2D::DescribeFields(fields);
        fields.Field("offset", &BoxCollider2D::mOffset).Field("size", &BoxCollider2D::mSize);
    }
    const Vector2& offset() const { return mOffset; }
    void set_offset(const Vector2& o) { mOffset = o; }
    const Vector2& size() const { return mSize; }
    void set_size(const Vector2& s) { mSize = s; }

    bool IntersectShape(const Ray& ray, float& distance) const override;

private:
    Vector2 mOffset;
    Vector2 mSize{1, 1};
};

}  // namespace engine
