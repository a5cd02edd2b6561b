// What draws a scene object, by kind: a mesh, a skinned mesh or particles. Headless, so
// a renderer only names the material and mesh it would draw with.
#pragma once

#include "engine/Component.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/SerializedField.h"

namespace engine {

class Renderer : public Component {
    ENGINE_TYPE(Renderer, Component, "Engine")
public:
    static void DescribeFields(FieldList& fields) { fields.Field("sharedMaterial", &Renderer::mSharedMaterial); }

    Material* sharedMaterial() const { return mSharedMaterial.get(); }
    void set_sharedMaterial(Material* material) { mSharedMaterial = material; }

protected:
    Renderer() = default;

private:
    Ref<Material> mSharedMaterial;
};

// Draws the mesh of the object's MeshFilter.
class MeshRenderer final : public Renderer {
    ENGINE_TYPE(MeshRenderer, Renderer, "Engine")
public:
    MeshRenderer() = default;
};

// Draws its own mesh, deformed by bones (none here).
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

// Draws the particles of the object's particle system, each as `mesh` when one is set.
class ParticleSystemRenderer final : public Renderer {
    ENGINE_TYPE(ParticleSystemRenderer, Renderer, "Engine")
public:
    ParticleSystemRenderer() = default;
    static void DescribeFields(FieldList& fields) {
        Renderer::DescribeFields(fields);
        fields.Field("mesh", &ParticleSystemRenderer::mMesh);
    }

    Mesh* mesh() const { return mMesh.get(); }
    void set_mesh(Mesh* mesh) { mMesh = mesh; }

private:
    Ref<Mesh> mMesh;
};

}  // namespace engine
