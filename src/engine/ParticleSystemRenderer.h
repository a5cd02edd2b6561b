// Draws the particles of the ParticleSystem on its object, as quads or as copies of a mesh.
#pragma once

#include "engine/Mesh.h"
#include "engine/Renderer.h"

namespace engine {

class ParticleSystemRenderer final : public Renderer {
    ENGINE_TYPE(ParticleSystemRenderer, Renderer, "Engine")
public:
    ParticleSystemRenderer() = default;
    static void DescribeFields(FieldList& fields) {
        Renderer::DescribeFields(fields);
        fields.Field("mesh", &ParticleSystemRenderer::mMesh);
    }

    // The mesh each particle shows; null: a quad.
    Mesh* mesh() const { return mMesh.get(); }
    void set_mesh(Mesh* mesh) { mMesh = mesh; }

private:
    Ref<Mesh> mMesh;
};

}  // namespace engine
