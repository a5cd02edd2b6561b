/*
 * Resolves a shader name through a table derived from two name lists, with the engine's own lookup
 * as the last resort. Load is the entry point: it asks the table only during play, and a content
 * shader that is null or unsupported drops through to the engine lookup instead of being returned.
 * Extending a list is enough to map a new name, provided content exists under the derived path.
 */
#include "ui/WidgetShaderMgr.h"

#include <array>

#include "content/AssetBundleManager.h"
#include "engine/Application.h"

namespace quillon {
namespace {

// The Bright and Gray shaders keep their own names as content names; the others are
// stored as "Unlit - <name>".
constexpr std::array<std::string_view, 8> kPlainNames = {
    "Hidden/Unlit/BrightShader 1", "Hidden/Unlit/BrightShader 2", "Hidden/Unlit/BrightShader 3", "Unlit/BrightShader",
    "Hidden/Unlit/GrayShader 1",   "Hidden/Unlit/GrayShader 2",   "Hidden/Unlit/GrayShader 3",   "Unlit/GrayShader",
};

// The array size must match the list: spare slots would hold empty names and add an empty key to
// the table.
constexpr std::array<std::string_view, 24> kUnlitNames = {
    "Hidden/Unlit/Premultiplied Colored (TextureClip)",
    "Hidden/Unlit/Premultiplied Colored 1",
    "Hidden/Unlit/Premultiplied Colored 2",
    "Hidden/Unlit/Premultiplied Colored 3",
    "Unlit/Premultiplied Colored",
    "Hidden/Unlit/Text (TextureClip)",
    "Hidden/Unlit/Text 1",
    "Hidden/Unlit/Text 2",
    "Hidden/Unlit/Text 3",
    "Unlit/Text",
    "Hidden/Unlit/Transparent Colored (TextureClip)",
    "Hidden/Unlit/Transparent Colored 1",
    "Hidden/Unlit/Transparent Colored 2",
    "Hidden/Unlit/Transparent Colored 3",
    "Unlit/Transparent Colored",
    "Unlit/Transparent Colored (Packed) (TextureClip)",
    "Hidden/Unlit/Transparent Masked 1",
    "Hidden/Unlit/Transparent Masked 2",
    "Hidden/Unlit/Transparent Masked 3",
    "Unlit/Transparent Masked",
    "Hidden/Unlit/Transparent Packed 1",
    "Hidden/Unlit/Transparent Packed 2",
    "Hidden/Unlit/Transparent Packed 3",
    "Unlit/Transparent Packed",
};

// Without a slash rfind gives npos, and adding 1 wraps to 0, so the whole name is kept.
// "Unlit/Text" gives "Text".
std::string_view LastPart(std::string_view name) { return name.substr(name.rfind('/') + 1); }

}  // namespace

// Built once on the first call and constant from then on, so references into it stay valid.
const std::unordered_map<std::string, std::string>& WidgetShaderMgr::mShader2Path() {
    static const std::unordered_map<std::string, std::string> table = [] {
        std::unordered_map<std::string, std::string> t;
        t.reserve(kPlainNames.size() + kUnlitNames.size());
        for (std::string_view name : kPlainNames) {
            // "Unlit/GrayShader" becomes "gl-shader/UI/GrayShader".
            t.emplace(name, std::string(kWidgetFolder) + std::string(LastPart(name)));
        }
        for (std::string_view name : kUnlitNames) {
            // "Hidden/Unlit/Text 1" becomes "gl-shader/UI/Unlit - Text 1". Folders are dropped, so
            // two names that differ only in their folder would share one content shader.
            t.emplace(name, std::string(kWidgetFolder) + "Unlit - " + std::string(LastPart(name)));
        }
        return t;
    }();
    return table;
}

engine::Shader* WidgetShaderMgr::Load(std::string_view name, bool fullPath) {
    if (fullPath) return AssetBundleManager::ABLoadShader(name);
    // A name that already starts with the content folder is no key of the table, so it goes
    // straight to the engine lookup unless `fullPath` is set.
    if (engine::Application::isPlaying() && !name.starts_with(kContentFolder)) {
        const auto& table = mShader2Path();
        if (const auto it = table.find(std::string(name)); it != table.end()) {
            engine::Shader* shader = AssetBundleManager::ABLoadShader(it->second);
            if (shader && shader->isSupported()) return shader;
        }
    }
    return engine::Shader::Find(name);
}

}  // namespace quillon
