// A material reference asset: the material and the textures it names by logical name,
// loaded before the reference is handed out; the catalogue hands out the material.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/Material.h"
#include "engine/ScriptableObject.h"

namespace quillon {

class MaterialRef final : public engine::ScriptableObject {
    ENGINE_TYPE(MaterialRef, engine::ScriptableObject, "")
public:
    struct TextureData {
        std::string mKey;    // the material's texture property
        std::string mValue;  // logical name of the texture
    };
    engine::Ref<engine::Material> m_Material;
    std::vector<TextureData> m_Textures;

    // The material with every texture that loads set under its property; null without a
    // material. `name` is the entry being loaded, for the log.
    engine::Material* Load(std::string_view name);

    explicit MaterialRef(std::string_view name = {}) : engine::ScriptableObject(name) {}
};

}  // namespace quillon
