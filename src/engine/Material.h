// A material: a shader, a render queue and property values by name (floats, integers,
// colours, vectors and textures with their offset and scale). The colour is the
// property "_Color" and the main texture "_MainTex". Stored in content as JSON:
//   {"shader": text, "mainTexture": asset name, "color": [r, g, b, a], "renderQueue": -1..5000,
//    "properties": {"_SizeX": 4, "_Speed": 0.5, "_TintColor": [r, g, b, a],
//                   "_Offset": {"vector": [x, y, z, w]},
//                   "_FlowLightTex": {"texture": asset name or null, "offset": [x, y], "scale": [x, y]}}}
// every member optional: a whole number is an integer property, any other number a
// float; textures are looked up in the same bundle (or among the built-in resources)
// when the material loads. Render queue -1 (the default) draws in the shader's queue.
// A material that reads a property it holds no value for gets the shader's default.
// A new material can be made from another, `Object::Create<Material>(source)`: same
// name, shader, values and render queue, changed apart from the source from then on.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Shader.h"
#include "engine/Texture2D.h"

namespace engine {

class Material final : public Object {
    ENGINE_TYPE(Material, Object, "Engine")
public:
    static constexpr int kDefaultRenderQueue = Shader::kDefaultRenderQueue;
    static constexpr int kShaderQueue = -1;
    static constexpr std::string_view kMainTexture = "_MainTex";
    static constexpr std::string_view kColor = "_Color";

    // A value the material holds.
    struct Property {
        std::string name;
        ShaderPropertyType type = ShaderPropertyType::Float;
        std::array<float, 4> value{};  // a number in the first place; a colour or vector in all four
        Ref<Texture2D> texture;
        Vector2 offset{0, 0};
        Vector2 scale{1, 1};
    };

    const std::string& shaderName() const { return mShaderName; }
    // The shader the material was made with, else the one its name finds; null for none.
    Shader* shader() const;
    void set_shader(Shader* shader);

    // A property the shader declares or the material holds a value for.
    bool HasProperty(std::string_view name) const;
    float GetFloat(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    int GetInt(std::string_view name) const;
    void SetInt(std::string_view name, int value);
    Color GetColor(std::string_view name) const;
    void SetColor(std::string_view name, const Color& value);
    Vector4 GetVector(std::string_view name) const;
    void SetVector(std::string_view name, const Vector4& value);
    Texture2D* GetTexture(std::string_view name) const;
    void SetTexture(std::string_view name, Texture2D* texture);
    Vector2 GetTextureOffset(std::string_view name) const;
    void SetTextureOffset(std::string_view name, const Vector2& offset);
    Vector2 GetTextureScale(std::string_view name) const;
    void SetTextureScale(std::string_view name, const Vector2& scale);
    const std::vector<Property>& properties() const { return mProperties; }

    Texture2D* mainTexture() const { return GetTexture(kMainTexture); }
    void set_mainTexture(Texture2D* texture) { SetTexture(kMainTexture, texture); }
    // White unless set.
    Color color() const { return GetColor(kColor); }
    void set_color(const Color& c) { SetColor(kColor, c); }
    // The material's own queue, else (-1) its shader's, else 2000.
    int renderQueue() const;
    // -1 to 5000; -1: the shader's.
    void set_renderQueue(int queue);

private:
    Material(std::string_view name, std::string_view shader) : Object(name), mShaderName(shader) {}
    Material(std::string_view name, Shader* shader)
        : Object(name), mShaderName(shader ? shader->name() : std::string()), mShader(shader) {}
    // Only through Object::Create, which owns the copy.
    Material(const Material& source)
        : Object(source.name()),
          mShaderName(source.mShaderName),
          mShader(source.mShader),
          mProperties(source.mProperties),
          mRenderQueue(source.mRenderQueue) {}
    friend class Object;

    const Property* Find(std::string_view name) const;
    // The entry of `name` as `type`, made when missing.
    Property& Slot(std::string_view name, ShaderPropertyType type);
    const ShaderProperty* Declared(std::string_view name) const;

    std::string mShaderName;
    Ref<Shader> mShader;
    // The shader found by name, and the shader epoch of that lookup.
    mutable Ref<Shader> mFound;
    mutable uint32_t mFoundEpoch = UINT32_MAX;
    std::vector<Property> mProperties;  // a handful; looked up by name
    int mRenderQueue = kShaderQueue;
};

}  // namespace engine
