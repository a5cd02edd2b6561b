// Finds the shaders widgets draw with. The widget shaders ship as content under
// "gl-shader/UI/"; a fixed table maps each name the widgets ask for to its content name.
// A name the table does not hold, content that is missing, or a shader the device cannot
// run falls back to the engine's built-in shader of that name.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/Shader.h"

namespace quillon {

class WidgetShaderMgr {
public:
    static constexpr std::string_view kContentFolder = "gl-shader/";
    static constexpr std::string_view kWidgetFolder = "gl-shader/UI/";

    // With `fullPath`, `name` is a content name loaded as it is (during play even when that
    // gives none or an unsupported shader). Without it, during play, a mapped name loads
    // its content shader when the device supports it. Otherwise the built-in lookup.
    static engine::Shader* Load(std::string_view name, bool fullPath);

    // Shader name to content name, 32 entries.
    static const std::unordered_map<std::string, std::string>& mShader2Path();
};

}  // namespace quillon
