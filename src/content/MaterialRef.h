// A material reference asset: the material and the textures it names by logical name,
// loaded before the reference is handed out. Only the fields are kept here.
#pragma once

#include <string>
#include <vector>

#include "engine/Material.h"
#include "engine/ScriptableObject.h"

namespace quillon {

class MaterialRef final : public engine::ScriptableObject {
    ENGINE_TYPE(MaterialRef, engine::ScriptableObject, "")
public:
    struct TexturePair {
        std::string mKey;    // the material's texture property
        std::string mValue;  // logical name of the texture
    };
    engine::Ref<engine::Material> m_Material;
    std::vector<TexturePair> m_Textures;

    explicit MaterialRef(std::string_view name = {}) : engine::ScriptableObject(name) {}
};

}  // namespace quillon
