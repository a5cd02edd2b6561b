// A shader as materials name it. Headless, so a shader is its name, whether this device
// supports it, the render queue it draws in and the properties it declares. Shaders are
// the built-in ones, named one a line by the built-in text resource "builtin_shaders"
// (blank lines and surrounding spaces ignored; supported, queue 2000, no properties),
// and shader assets (".shader" files), JSON of the form
//   {"name": "Unlit/EffectFlowLight", "supported": true, "queue": 3000,
//    "properties": [{"name": "_MainTex", "type": "Texture"},
//                   {"name": "_SizeX", "type": "Float", "default": 4},
//                   {"name": "_TintColor", "type": "Color", "default": [1, 1, 1, 1]}]}
// every member optional except "name"; types Float, Int, Color, Vector, Texture.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Object.h"

namespace engine {

enum class ShaderPropertyType : uint8_t { Float, Int, Color, Vector, Texture };

struct ShaderProperty {
    std::string name;
    ShaderPropertyType type = ShaderPropertyType::Float;
    std::array<float, 4> defaultValue{};  // a number in the first place; a colour or vector in all four
};

class Shader final : public Object {
    ENGINE_TYPE(Shader, Object, "Engine")
public:
    static constexpr std::string_view kBuiltinList = "builtin_shaders";
    static constexpr int kDefaultRenderQueue = 2000;
    static constexpr int kMaxRenderQueue = 5000;
    static constexpr size_t kMaxProperties = 256;
    static constexpr size_t kMaxNameLength = 256;

    // The shader named `name` (exact case): a shader asset loaded so far, else a built-in
    // one; null when no shader has that name. A name gives the same object while it lives.
    static Shader* Find(std::string_view name);
    // A shader asset from its JSON form; null with `error` set when it does not check out.
    static Shader* FromJson(std::span<const uint8_t> bytes, std::string& error);

    // Counts the shaders made so far, so a name that found none is looked up again only
    // once another shader exists.
    static uint32_t Epoch() { return sEpoch; }

    bool isSupported() const { return mSupported; }
    int renderQueue() const { return mRenderQueue; }
    const std::vector<ShaderProperty>& properties() const { return mProperties; }
    // The declared property of that name; null when the shader declares none.
    const ShaderProperty* FindProperty(std::string_view name) const;

private:
    explicit Shader(std::string_view name, bool supported = true) : Object(name), mSupported(supported) { ++sEpoch; }
    friend class Object;

    static inline uint32_t sEpoch = 0;

    bool mSupported;
    bool mAsset = false;
    int mRenderQueue = kDefaultRenderQueue;
    std::vector<ShaderProperty> mProperties;
};

}  // namespace engine
