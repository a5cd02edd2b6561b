// A mesh reference asset: holds a mesh that content names through it. The catalogue
// hands out the mesh in place of the reference.
#pragma once

#include <string_view>

#include "engine/Mesh.h"
#include "engine/ScriptableObject.h"

namespace quillon {

class MeshRef final : public engine::ScriptableObject {
    ENGINE_TYPE(MeshRef, engine::ScriptableObject, "")
public:
    engine::Ref<engine::Mesh> mMesh;

    explicit MeshRef(std::string_view name = {}) : engine::ScriptableObject(name) {}
};

}  // namespace quillon
