// Draws the mesh its object's MeshFilter names.
#pragma once

#include "engine/Renderer.h"

namespace engine {

class MeshRenderer final : public Renderer {
    ENGINE_TYPE(MeshRenderer, Renderer, "Engine")
public:
    MeshRenderer() = default;
};

}  // namespace engine
