#include "engine/AssetDecoder.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/AssetPath.h"
#include "engine/AudioClip.h"
#include "engine/Font.h"
#include "engine/JsonDepth.h"
#include "engine/Material.h"
#include "engine/ObjectTemplate.h"
#include "engine/TextAsset.h"
#include "engine/Texture2D.h"

namespace engine {
namespace {

constexpr int kMaxMaterialDepth = 4;

std::string_view Extension(std::string_view fileName) {
    const size_t slash = fileName.find_last_of('/');
    const size_t dot = fileName.find_last_of('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
    return fileName.substr(dot);
}

Object* DecodeMaterial(std::string_view name, std::span<const uint8_t> bytes, const AssetDecoder::Resolver& resolve,
                       std::string& error) {
    if (!JsonDepth::Within(bytes, kMaxMaterialDepth)) {
        error = "material nested too deeply";
        return nullptr;
    }
    const nlohmann::json doc = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = "material is not a JSON object";
        return nullptr;
    }
    std::string shader;
    std::string texture;
    Color color;
    int queue = Material::kDefaultRenderQueue;
    for (const auto& [key, value] : doc.items()) {
        if (key == "shader" && value.is_string()) {
            shader = value.get<std::string>();
        } else if (key == "mainTexture" && value.is_string()) {
            texture = value.get<std::string>();
        } else if (key == "renderQueue" && value.is_number_integer() && value.get<int64_t>() >= 0 &&
                   value.get<int64_t>() <= 5000) {
            queue = static_cast<int>(value.get<int64_t>());
        } else if (key == "color" && value.is_array() && value.size() == 4 &&
                   std::all_of(value.begin(), value.end(), [](const nlohmann::json& v) { return v.is_number(); })) {
            color = {value[0].get<float>(), value[1].get<float>(), value[2].get<float>(), value[3].get<float>()};
        } else {
            error = "material has an unknown or mistyped member \"" + key + "\"";
            return nullptr;
        }
    }
    Texture2D* main = nullptr;
    if (!texture.empty()) {
        Object* found = resolve ? resolve(texture, Texture2D::StaticType()) : nullptr;
        if (found && found->GetType().IsAssignableTo(Texture2D::StaticType())) main = static_cast<Texture2D*>(found);
        if (!main) {
            error = "material texture " + texture + " not found";
            return nullptr;
        }
    }
    Material* m = Object::Create<Material>(name, shader);
    m->set_mainTexture(main);
    m->set_color(color);
    m->set_renderQueue(queue);
    return m;
}

}  // namespace

AssetKind AssetDecoder::KindForFile(std::string_view fileName) {
    const std::string_view ext = Extension(fileName);
    if (AssetPath::EqualsIgnoreCase(ext, ".tex")) return AssetKind::Texture2D;
    if (AssetPath::EqualsIgnoreCase(ext, ".mat")) return AssetKind::Material;
    if (AssetPath::EqualsIgnoreCase(ext, ".prefab")) return AssetKind::ObjectTemplate;
    if (AssetPath::EqualsIgnoreCase(ext, ".ttf") || AssetPath::EqualsIgnoreCase(ext, ".otf")) return AssetKind::Font;
    if (AssetPath::EqualsIgnoreCase(ext, ".wav")) return AssetKind::AudioClip;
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
    }
    return Object::StaticType();
}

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
            return Object::Create<TextAsset>(name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
        case AssetKind::Texture2D: {
            RawTextureHeader header;
            if (!Texture2D::ParseRawHeader(bytes, header, error)) return nullptr;
            Texture2D* t = Object::Create<Texture2D>(name, header.width, header.height, header.format,
                                                     static_cast<int>(header.mipCount));
            t->set_filterMode(header.filterMode);
            t->set_wrapMode(header.wrapMode);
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
            if (bytes.empty()) {
                error = "empty font file";
                return nullptr;
            }
            return Object::Create<Font>(name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
        case AssetKind::AudioClip: {
            int frames = 0, channels = 0, frequency = 0;
            if (!AudioClip::ParseWav(bytes, frames, channels, frequency, error)) return nullptr;
            return AudioClip::Create(name, frames, channels, frequency);
        }
    }
    error = "unknown asset kind";
    return nullptr;
}

}  // namespace engine
