/*
 * Builds an engine object from an asset's stored bytes, and maps file extensions to asset kinds.
 * Decode derives the object name from the path, then sends the bytes to the parser for the kind.
 * Textures, templates, fonts and audio are checked before an object is created, so refusing them
 * leaves nothing to undo. Materials are read from JSON here and can still fail after creation, in
 * which case the half-filled object is destroyed. References to other assets go through the
 * caller's resolver, and the reason for a refusal goes into the error string.
 */
#include "engine/AssetDecoder.h"

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "engine/AnimationClip.h"
#include "engine/AnimatorController.h"
#include "engine/AnimatorOverrideController.h"
#include "engine/AssetPath.h"
#include "engine/AudioClip.h"
#include "engine/Font.h"
#include "engine/JsonDepth.h"
#include "engine/JsonNumber.h"
#include "engine/Material.h"
#include "engine/ObjectTemplate.h"
#include "engine/Shader.h"
#include "engine/TextAsset.h"
#include "engine/Texture2D.h"

namespace engine {
namespace {

// Four levels fit the deepest valid material: the document, its "properties", one property's
// object and the number array under "vector".
constexpr int kMaxMaterialDepth = 4;

// The result keeps its dot, so "fonts/A.ttf" gives ".ttf". A dot before the last slash belongs to
// a folder: "v1.2/readme" has its dot at 2 and its slash at 4, and gives an empty extension.
std::string_view Extension(std::string_view fileName) {
    const size_t slash = fileName.find_last_of('/');
    const size_t dot = fileName.find_last_of('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
    return fileName.substr(dot);
}

// The length must match exactly. A failure part way leaves the earlier elements written, so
// callers may use the output only after true.
bool Numbers(const nlohmann::json& value, size_t count, float* out) {
    if (!value.is_array() || value.size() != count) return false;
    for (size_t i = 0; i < count; ++i) {
        if (!JsonFloat(value[i], out[i])) return false;
    }
    return true;
}

// An empty resolver counts as not found. The type is tested again on the result because the
// resolver returns a plain Object and the static_cast below would not notice a wrong type.
Texture2D* ResolveTexture(const std::string& name, const AssetDecoder::Resolver& resolve, std::string& error) {
    Object* found = resolve ? resolve(name, Texture2D::StaticType()) : nullptr;
    if (found && found->GetType().IsAssignableTo(Texture2D::StaticType())) return static_cast<Texture2D*>(found);
    error = "material texture " + name + " not found";
    return nullptr;
}

// One member of "properties": a number, a colour, {"vector": ...} or {"texture": ...}.
bool DecodeProperty(Material& m, const std::string& name, const nlohmann::json& value,
                    const AssetDecoder::Resolver& resolve, std::string& error) {
    float v[4] = {};
    // Integers are tested before floats so that 3 is stored as an int and 3.0 as a float. An
    // integer outside the 32-bit range, such as 2147483648, is refused and does not fall through
    // to the float case.
    if (value.is_number_integer()) {
        const int64_t i = value.get<int64_t>();
        if (i < INT32_MIN || i > INT32_MAX) return false;
        m.SetInt(name, static_cast<int>(i));
        return true;
    }
    if (JsonFloat(value, v[0])) {
        m.SetFloat(name, v[0]);
        return true;
    }
    if (Numbers(value, 4, v)) {
        m.SetColor(name, {v[0], v[1], v[2], v[3]});
        return true;
    }
    if (!value.is_object() || value.empty()) return false;
    // "vector" must be the sole member. Combined with "offset", for example, it falls through to
    // the texture form and is refused there.
    if (value.size() == 1 && value.contains("vector")) {
        if (!Numbers(value["vector"], 4, v)) return false;
        m.SetVector(name, {v[0], v[1], v[2], v[3]});
        return true;
    }
    // An offset or scale is accepted only beside a "texture" member, though that texture may be
    // null.
    if (!value.contains("texture")) return false;
    for (const auto& [key, member] : value.items()) {
        if (key == "texture" && (member.is_null() || member.is_string())) {
            Texture2D* texture = nullptr;
            // A null texture is stored as such, while a name that cannot be resolved fails the
            // property with the error already filled in. Members handled earlier in the loop may
            // have been applied by then, so on false the caller has to discard the material.
            if (member.is_string() && !(texture = ResolveTexture(member.get<std::string>(), resolve, error)))
                return false;
            m.SetTexture(name, texture);
        } else if ((key == "offset" || key == "scale") && Numbers(member, 2, v)) {
            (key == "offset" ? m.SetTextureOffset(name, {v[0], v[1]}) : m.SetTextureScale(name, {v[0], v[1]}));
        } else {
            return false;
        }
    }
    return true;
}

Object* DecodeMaterial(std::string_view name, std::span<const uint8_t> bytes, const AssetDecoder::Resolver& resolve,
                       std::string& error) {
    // The depth is checked on the raw bytes before parsing, so excessive nesting is refused before
    // the parser builds a tree from it.
    if (!JsonDepth::Within(bytes, kMaxMaterialDepth)) {
        error = "material nested too deeply";
        return nullptr;
    }
    // With exceptions turned off, malformed JSON comes back as a discarded value, which the next
    // test catches.
    const nlohmann::json doc = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = "material is not a JSON object";
        return nullptr;
    }
    std::string shader;
    std::string texture;
    // Points into the parsed document, so it stays valid only while that document lives and is not
    // changed.
    const nlohmann::json* properties = nullptr;
    // Left unset until Numbers succeeds; hasColor guards the one read of it.
    float color[4];
    bool hasColor = false;
    int queue = Material::kShaderQueue;
    // Members may come in any order, so this loop only collects them and the material is built
    // afterwards. A known name with the wrong type or range ends in the same refusal as an unknown
    // name.
    for (const auto& [key, value] : doc.items()) {
        if (key == "shader" && value.is_string()) {
            shader = value.get<std::string>();
        } else if (key == "mainTexture" && value.is_string()) {
            texture = value.get<std::string>();
        } else if (key == "renderQueue" && value.is_number_integer() &&
                   value.get<int64_t>() >= Material::kShaderQueue && value.get<int64_t>() <= Shader::kMaxRenderQueue) {
            queue = static_cast<int>(value.get<int64_t>());
        } else if (key == "color" && Numbers(value, 4, color)) {
            hasColor = true;
        } else if (key == "properties" && value.is_object() && value.size() <= Shader::kMaxProperties) {
            properties = &value;
        } else {
            error = "material has an unknown or mistyped member \"" + key + "\"";
            return nullptr;
        }
    }
    Texture2D* main = nullptr;
    // The main texture is resolved before the material is created, so a missing one can return at
    // once without cleanup. An empty name means no main texture.
    if (!texture.empty() && !(main = ResolveTexture(texture, resolve, error))) return nullptr;
    Material* m = Object::Create<Material>(name, shader);
    if (main) m->set_mainTexture(main);
    if (hasColor) m->set_color({color[0], color[1], color[2], color[3]});
    m->set_renderQueue(queue);
    if (properties) {
        for (const auto& [key, value] : properties->items()) {
            if (key.empty() || key.size() > Shader::kMaxNameLength || !DecodeProperty(*m, key, value, resolve, error)) {
                // A failed texture lookup has already written a more exact message, which is kept.
                // This relies on the error string being empty when Decode is called.
                if (error.empty())
                    error = "material property \"" + key + "\" is not a number, colour, vector or texture";
                // From creation on, a failure has to destroy the material, or it would outlive the
                // failed decode with only some of its properties set.
                Object::DestroyImmediate(m);
                return nullptr;
            }
        }
    }
    return m;
}

}  // namespace

// Compares the whole last extension without regard to ASCII case: "A.TEX" is a texture,
// "a.tex.txt" is text. ".overrideController" therefore cannot be mistaken for ".controller".
AssetKind AssetDecoder::KindForFile(std::string_view fileName) {
    const std::string_view ext = Extension(fileName);
    if (AssetPath::EqualsIgnoreCase(ext, ".tex")) return AssetKind::Texture2D;
    if (AssetPath::EqualsIgnoreCase(ext, ".mat")) return AssetKind::Material;
    if (AssetPath::EqualsIgnoreCase(ext, ".prefab")) return AssetKind::ObjectTemplate;
    if (AssetPath::EqualsIgnoreCase(ext, ".ttf") || AssetPath::EqualsIgnoreCase(ext, ".otf")) return AssetKind::Font;
    if (AssetPath::EqualsIgnoreCase(ext, ".wav")) return AssetKind::AudioClip;
    if (AssetPath::EqualsIgnoreCase(ext, ".shader")) return AssetKind::Shader;
    if (AssetPath::EqualsIgnoreCase(ext, ".anim")) return AssetKind::AnimationClip;
    if (AssetPath::EqualsIgnoreCase(ext, ".controller")) return AssetKind::AnimatorController;
    if (AssetPath::EqualsIgnoreCase(ext, ".overrideController")) return AssetKind::AnimatorOverrideController;
    return AssetKind::TextAsset;
}

const Type& AssetDecoder::TypeOf(AssetKind kind) {
    switch (kind) {
        case AssetKind::TextAsset:
            return TextAsset::StaticType();
        case AssetKind::Texture2D:
            return Texture2D::StaticType();
        case AssetKind::Material:
            return Material::StaticType();
        case AssetKind::ObjectTemplate:
            return ObjectTemplate::StaticType();
        case AssetKind::Font:
            return Font::StaticType();
        case AssetKind::AudioClip:
            return AudioClip::StaticType();
        case AssetKind::Shader:
            return Shader::StaticType();
        case AssetKind::AnimationClip:
            return AnimationClip::StaticType();
        case AssetKind::AnimatorController:
            return AnimatorController::StaticType();
        case AssetKind::AnimatorOverrideController:
            return AnimatorOverrideController::StaticType();
    }
    // Reached only for a value outside the enum, such as 11. A new kind needs a case here, in
    // Decode and in the extension table if files are to map to it.
    return Object::StaticType();
}

// Only the last extension is removed: "ui/Home.v2.tex" gives "Home.v2". A dot in first place is
// kept, so ".hidden" does not end up with an empty name.
std::string AssetDecoder::ObjectName(std::string_view assetPath) {
    const size_t slash = assetPath.find_last_of('/');
    std::string_view file = slash == std::string_view::npos ? assetPath : assetPath.substr(slash + 1);
    const size_t dot = file.find_last_of('.');
    if (dot != std::string_view::npos && dot > 0) file = file.substr(0, dot);
    return std::string(file);
}

Object* AssetDecoder::Decode(AssetKind kind, std::string_view assetPath, std::span<const uint8_t> bytes,
                             const Resolver& resolve, std::string& error) {
    const std::string name = ObjectName(assetPath);
    switch (kind) {
        case AssetKind::TextAsset:
            // Text takes any bytes, including none, and has no failure path.
            return Object::Create<TextAsset>(name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
        case AssetKind::Texture2D: {
            RawTextureHeader header;
            if (!Texture2D::ParseRawHeader(bytes, header, error)) return nullptr;
            Texture2D* t = Object::Create<Texture2D>(name, header.width, header.height, header.format,
                                                     static_cast<int>(header.mipCount));
            t->set_filterMode(header.filterMode);
            t->set_wrapMode(header.wrapMode);
            // The pixel data starts right after the header. The subspan needs at least
            // kRawHeaderSize bytes, so the header check must stay ahead of it.
            t->LoadRawTextureData(bytes.subspan(Texture2D::kRawHeaderSize));
            return t;
        }
        case AssetKind::Material:
            return DecodeMaterial(name, bytes, resolve, error);
        case AssetKind::ObjectTemplate: {
            ObjectTemplate::Node root;
            if (!ObjectTemplate::Parse(bytes, root, error)) return nullptr;
            return Object::Create<ObjectTemplate>(name, std::move(root));
        }
        case AssetKind::Font:
            // Emptiness is the one thing checked here; the font data itself is not parsed at this
            // point.
            if (bytes.empty()) {
                error = "empty font file";
                return nullptr;
            }
            return Object::Create<Font>(name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
        case AssetKind::AudioClip: {
            int frames = 0, channels = 0, frequency = 0;
            if (!AudioClip::ParseWav(bytes, frames, channels, frequency, error)) return nullptr;
            // Only the timing figures reach the clip; the samples stay behind in the caller's
            // bytes.
            return AudioClip::Create(name, frames, channels, frequency);
        }
        case AssetKind::Shader:
            // Named after the shader, as materials name it, not after the file.
            return Shader::FromJson(bytes, error);
        case AssetKind::AnimationClip:
            return AnimationClip::FromJson(name, bytes, error);
        case AssetKind::AnimatorController:
            return AnimatorController::FromJson(name, bytes, resolve, error);
        case AssetKind::AnimatorOverrideController:
            return AnimatorOverrideController::FromJson(name, bytes, resolve, error);
    }
    error = "unknown asset kind";
    return nullptr;
}

}  // namespace engine
