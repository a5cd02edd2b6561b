// The component that names the mesh a scene object shows.
#pragma once

#include "engine/Component.h"
#include "engine/Mesh.h"
#include "engine/SerializedField.h"

namespace engine {

class MeshFilter final : public Component {
    ENGINE_TYPE(MeshFilter, Component, "Engine")
public:
    MeshFilter() = default;
    static void DescribeFields(FieldList& fields) { fields.Field("sharedMesh", &MeshFilter::mSharedMesh); }

    Mesh* sharedMesh() const { return mSharedMesh.get(); }
    void set_sharedMesh(Mesh* mesh) { mSharedMesh = mesh; }

private:
    Ref<Mesh> mSharedMesh;
};

}  // namespace engine
