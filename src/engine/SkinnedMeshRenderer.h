// Draws its own mesh, deformed by bones (none here).
#pragma once

#include "engine/Mesh.h"
#include "engine/Renderer.h"

namespace engine {

// Keeps the mesh in a counted field of its own, empty until set, and adds it to the base
// renderer's fields under the name sharedMesh, so the base ones are listed first.
class SkinnedMeshRenderer final : public Renderer {
    ENGINE_TYPE(SkinnedMeshRenderer, Renderer, "Engine")
public:
    SkinnedMeshRenderer() = default;
    static void DescribeFields(FieldList& fields) {
        Renderer::DescribeFields(fields);
        fields.Field("sharedMesh", &SkinnedMeshRenderer::mSharedMesh);
    }

    Mesh* sharedMesh() const { return mSharedMesh.get(); }
    void set_sharedMesh(Mesh* mesh) { mSharedMesh = mesh; }

private:
    Ref<Mesh> mSharedMesh;
};

}  // namespace engine
