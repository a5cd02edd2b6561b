// Hit shapes for ray queries. A 3D collider (`Collider`, a box here) and a 2D collider
// (`Collider2D`, a box in its object's plane) are different kinds: game code asks for
// "the 3D collider, else the 2D one". Both can be switched off; a switched-off collider,
// or one on an inactive object, is not hit. Physics finds every collider through the
// shape list below.
#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ray.h"
#include "engine/SerializedField.h"

namespace engine {

// What Physics asks of a hit shape of either kind.
class ColliderShape {
public:
    virtual ~ColliderShape() = default;
    virtual Component& shapeComponent() = 0;
    virtual bool shapeEnabled() const = 0;
    // Where `ray` meets the shape, as a distance along it; false when it misses.
    virtual bool IntersectShape(const Ray& ray, float& distance) const = 0;

    // Every shape attached to a scene object, in the order they were attached.
    static const std::vector<ColliderShape*>& all();

protected:
    void AddShape();
    void RemoveShape();
};

class Collider : public Component, public ColliderShape {
    ENGINE_TYPE(Collider, Component, "Engine")
public:
    bool enabled() const { return mEnabled; }
    void set_enabled(bool enabled) { mEnabled = enabled; }
    static void DescribeFields(FieldList& fields) { fields.Field("enabled", &Collider::mEnabled); }

    Component& shapeComponent() override { return *this; }
    bool shapeEnabled() const override { return mEnabled; }

protected:
    Collider() = default;
    void OnAttached() override { AddShape(); }
    void OnDetaching() override { RemoveShape(); }

private:
    bool mEnabled = true;
};

// A box of `size` around `center`, in its object's local space.
class BoxCollider final : public Collider {
    ENGINE_TYPE(BoxCollider, Collider, "Engine")
public:
    BoxCollider() = default;
    static void DescribeFields(FieldList& fields) {
        Collider::DescribeFields(fields);
        fields.Field("center", &BoxCollider::mCenter).Field("size", &BoxCollider::mSize);
    }
    const Vector3& center() const { return mCenter; }
    void set_center(const Vector3& c) { mCenter = c; }
    const Vector3& size() const { return mSize; }
    void set_size(const Vector3& s) { mSize = s; }

    bool IntersectShape(const Ray& ray, float& distance) const override;

private:
    Vector3 mCenter;
    Vector3 mSize = Vector3::one();
};

}  // namespace engine
