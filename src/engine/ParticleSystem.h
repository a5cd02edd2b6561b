// A particle system, as far as content configures it: the shape particles are emitted
// from. Headless: no particles are simulated.
#pragma once

#include "engine/Component.h"
#include "engine/Mesh.h"
#include "engine/SerializedField.h"

namespace engine {

class ParticleSystem final : public Component {
    ENGINE_TYPE(ParticleSystem, Component, "Engine")
public:
    // The emitter's shape; a mesh shape emits from `mesh`.
    struct ShapeModule {
        Ref<Mesh> mesh;
        static void DescribeFields(RecordFields<ShapeModule>& fields) { fields.Field("mesh", &ShapeModule::mesh); }
    };

    ParticleSystem() = default;
    static void DescribeFields(FieldList& fields) { fields.Field("shape", &ParticleSystem::mShape); }

    ShapeModule& shape() { return mShape; }
    const ShapeModule& shape() const { return mShape; }

private:
    ShapeModule mShape;
};

}  // namespace engine
