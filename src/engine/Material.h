// A material: a shader name, a main texture, a colour and a render queue. Stored in
// content as JSON: {"shader": text, "mainTexture": asset name, "color": [r, g, b, a],
// "renderQueue": integer}, every member optional; the texture is looked up in the same
// bundle (or among the built-in resources) when the material loads. A new material
// can be made from another, `Object::Create<Material>(source)`: same name, shader,
// textures, colour and render queue, changed apart from the source from then on.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Texture2D.h"

namespace engine {

class Material final : public Object {
    ENGINE_TYPE(Material, Object, "Engine")
public:
    static constexpr int kDefaultRenderQueue = 2000;
    // The property name under which the main texture is also found.
    static constexpr std::string_view kMainTexture = "_MainTex";

    const std::string& shaderName() const { return mShader; }
    Texture2D* mainTexture() const { return mMainTexture.get(); }
    void set_mainTexture(Texture2D* texture) { mMainTexture = texture; }
    // Textures by property name; the main texture is "_MainTex".
    Texture2D* GetTexture(std::string_view property) const {
        if (property == kMainTexture) return mainTexture();
        for (const auto& [name, tex] : mTextures) {
            if (name == property) return tex.get();
        }
        return nullptr;
    }
    void SetTexture(std::string_view property, Texture2D* texture) {
        if (property == kMainTexture) {
            set_mainTexture(texture);
            return;
        }
        for (auto& [name, tex] : mTextures) {
            if (name == property) {
                tex = texture;
                return;
            }
        }
        mTextures.emplace_back(std::string(property), texture);
    }
    const std::vector<std::pair<std::string, Ref<Texture2D>>>& textures() const { return mTextures; }
    const Color& color() const { return mColor; }
    void set_color(const Color& c) { mColor = c; }
    int renderQueue() const { return mRenderQueue; }
    void set_renderQueue(int q) { mRenderQueue = q; }

private:
    Material(std::string_view name, std::string_view shader) : Object(name), mShader(shader) {}
    // Only through Object::Create, which owns the copy.
    Material(const Material& source)
        : Object(source.name()),
          mShader(source.mShader),
          mMainTexture(source.mMainTexture),
          mTextures(source.mTextures),
          mColor(source.mColor),
          mRenderQueue(source.mRenderQueue) {}
    friend class Object;

    std::string mShader;
    Ref<Texture2D> mMainTexture;
    std::vector<std::pair<std::string, Ref<Texture2D>>> mTextures;  // a handful at most
    Color mColor;
    int mRenderQueue = kDefaultRenderQueue;
};

}  // namespace engine
