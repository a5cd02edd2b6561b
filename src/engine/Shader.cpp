/*
 * Builds shaders from JSON assets and finds shaders by name. FromJson validates the whole document
 * before it creates anything, then enters the shader in the list behind Found. Find searches that
 * same list first and only then creates a built-in shader, provided the built-in list names it.
 * Asset shaders therefore take precedence over built-in ones of the same name.
 */
#include "engine/Shader.h"

#include <nlohmann/json.hpp>

#include "engine/JsonDepth.h"
#include "engine/JsonNumber.h"
#include "engine/Resources.h"
#include "engine/TextAsset.h"

namespace engine {
namespace {

// A shader asset nests no deeper than its properties' default values.
constexpr int kMaxDepth = 4;

// Gives a view into the caller's text, empty when it is all blanks. Stripping '\r' lets lists with
// Windows line endings match: " Unlit\r" becomes "Unlit".
std::string_view Trimmed(std::string_view s) {
    const size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// Compares whole lines, so "Unlit" does not match a line "Unlit/Color".
bool Listed(std::string_view text, std::string_view name) {
    while (!text.empty()) {
        const size_t end = text.find('\n');
        if (Trimmed(text.substr(0, end)) == name) return true;
        // The last line may lack a newline. Without this break, npos + 1 would wrap to 0, nothing
        // would be removed and the loop would never end.
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return false;
}

// Shaders handed out or loaded so far; an entry reads null once its shader has gone.
std::vector<Ref<Shader>>& Found() {
    static std::vector<Ref<Shader>> found;
    return found;
}

bool ParseType(const nlohmann::json& value, ShaderPropertyType& type) {
    static constexpr std::pair<std::string_view, ShaderPropertyType> kTypes[] = {
        {"Float", ShaderPropertyType::Float},     {"Int", ShaderPropertyType::Int},
        {"Color", ShaderPropertyType::Color},     {"Vector", ShaderPropertyType::Vector},
        {"Texture", ShaderPropertyType::Texture},
    };
    if (!value.is_string()) return false;
    for (const auto& [name, t] : kTypes) {
        if (value.get_ref<const std::string&>() == name) {
            type = t;
            return true;
        }
    }
    return false;
}

// Float and Int set only the first of the four numbers; Color and Vector need exactly four. A
// failure midway can leave `out` partly written, which is harmless because ParseProperty's caller
// then drops the property.
bool ParseDefault(const nlohmann::json& value, ShaderPropertyType type, std::array<float, 4>& out) {
    switch (type) {
        case ShaderPropertyType::Float:
        case ShaderPropertyType::Int:
            return JsonFloat(value, out[0]);
        case ShaderPropertyType::Color:
        case ShaderPropertyType::Vector:
            if (!value.is_array() || value.size() != 4) return false;
            for (size_t i = 0; i < 4; ++i) {
                if (!JsonFloat(value[i], out[i])) return false;
            }
            return true;
        case ShaderPropertyType::Texture:
            return false;  // textures have no default but none
    }
    return false;
}

// The type is read before the loop over the members because the form of "default" depends on it,
// and the JSON library hands out keys in sorted order, "default" ahead of "type".
bool ParseProperty(const nlohmann::json& item, ShaderProperty& p, std::string& error) {
    if (!item.is_object() || !item.contains("name") || !item["name"].is_string() || !item.contains("type") ||
        !ParseType(item["type"], p.type)) {
        error = "shader property needs a \"name\" and a \"type\" of Float, Int, Color, Vector or Texture";
        return false;
    }
    p.name = item["name"].get<std::string>();
    if (p.name.empty() || p.name.size() > Shader::kMaxNameLength) {
        error = "shader property name of " + std::to_string(p.name.size()) + " bytes";
        return false;
    }
    // Set ahead of the loop so that a "default" in the asset replaces white.
    if (p.type == ShaderPropertyType::Color) p.defaultValue = {1, 1, 1, 1};
    for (const auto& [key, value] : item.items()) {
        if (key == "name" || key == "type") continue;
        if (key != "default" || !ParseDefault(value, p.type, p.defaultValue)) {
            error = "shader property " + p.name + " has an unknown or mistyped member \"" + key + "\"";
            return false;
        }
    }
    return true;
}

}  // namespace

Shader* Shader::Find(std::string_view name) {
    if (name.empty()) return nullptr;
    std::vector<Ref<Shader>>& found = Found();
    // Entries whose shader has gone are removed first, since the loop below dereferences each one.
    std::erase_if(found, [](const Ref<Shader>& s) { return !s; });
    Shader* builtin = nullptr;
    for (const Ref<Shader>& s : found) {
        if (s->name() != name) continue;
        if (s->mAsset) return s.get();
        // A built-in match is only remembered, as an asset of the same name may follow later in
        // the list.
        builtin = s.get();
    }
    if (builtin) return builtin;
    const auto* list = Resources::Load<TextAsset>(kBuiltinList);
    if (!list || !Listed(list->text(), name)) return nullptr;
    Shader* shader = Object::Create<Shader>(name);
    // Entered in the list so that the next Find returns this same shader while it lives.
    found.emplace_back(shader);
    return shader;
}

Shader* Shader::FromJson(std::span<const uint8_t> bytes, std::string& error) {
    // Checked on the raw bytes, before the parser builds anything. The deepest valid form has four
    // levels: the document, the "properties" array, a property object and its array of default
    // numbers.
    if (!JsonDepth::Within(bytes, kMaxDepth)) {
        error = "shader nested too deeply";
        return nullptr;
    }
    const nlohmann::json doc = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = "shader is not a JSON object";
        return nullptr;
    }
    std::string name;
    bool supported = true;
    int queue = kDefaultRenderQueue;
    std::vector<ShaderProperty> properties;
    // Each branch tests both key and value, so a known key with a wrong type or an out-of-range
    // value ends in the last branch and fails the whole shader.
    for (const auto& [key, value] : doc.items()) {
        if (key == "name" && value.is_string()) {
            name = value.get<std::string>();
        } else if (key == "supported" && value.is_boolean()) {
            supported = value.get<bool>();
        } else if (key == "queue" && value.is_number_integer() && value.get<int64_t>() >= 0 &&
                   value.get<int64_t>() <= kMaxRenderQueue) {
            // The range was tested on the 64-bit value, so an oversized number is refused rather
            // than cut down to int first.
            queue = static_cast<int>(value.get<int64_t>());
        } else if (key == "properties" && value.is_array() && value.size() <= kMaxProperties) {
            for (const nlohmann::json& item : value) {
                ShaderProperty p;
                if (!ParseProperty(item, p, error)) return nullptr;
                properties.push_back(std::move(p));
            }
        } else {
            error = "shader has an unknown or mistyped member \"" + key + "\"";
            return nullptr;
        }
    }
    // Tested after the loop because a missing "name" shows only once all members have been seen.
    if (name.empty() || name.size() > kMaxNameLength) {
        error = "shader needs a \"name\" of 1 to 256 bytes";
        return nullptr;
    }
    Shader* shader = Object::Create<Shader>(name, supported);
    // Marks the shader as loaded from an asset, which is what makes Find prefer it.
    shader->mAsset = true;
    shader->mRenderQueue = queue;
    shader->mProperties = std::move(properties);
    Found().emplace_back(shader);
    return shader;
}

// The pointer leads into this shader's own property list, so it must not outlive the shader. If
// two properties share a name, the first is returned.
const ShaderProperty* Shader::FindProperty(std::string_view name) const {
    for (const ShaderProperty& p : mProperties) {
        if (p.name == name) return &p;
    }
    return nullptr;
}

}  // namespace engine
