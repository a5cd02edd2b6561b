// A basic sprite that shows a whole texture, or the part of it its rectangle (in texture
// fractions) names, with a border in texels for sliced drawing.
#pragma once

#include "engine/Material.h"
#include "engine/Shader.h"
#include "engine/Texture2D.h"
#include "toolkit/BasicSprite.h"

namespace toolkit {

class Texture : public BasicSprite {
    ENGINE_TYPE(Texture, BasicSprite, "Toolkit")
public:
    Texture() = default;
    static void DescribeFields(engine::FieldList& fields);

    // The texture of its own, else the material's.
    engine::Texture2D* mainTexture() const override;
    void set_mainTexture(engine::Texture2D* tex) override;
    engine::Material* material() const override { return mMaterial.get(); }
    void set_material(engine::Material* m) override;
    engine::Shader* shader() const override;
    void set_shader(engine::Shader* s) override;
    engine::Vector4 border() const override { return mBorder; }
    void set_border(const engine::Vector4& b) override;
    const engine::Rect& uvRect() const { return mRect; }
    void set_uvRect(const engine::Rect& r);

    // Simple and filled textures, and those without a border, take the texels' size.
    void MakePixelPerfect() override;
    void OnFill(GrowList<engine::Vector3>& verts, GrowList<engine::Vector2>& uvs,
                GrowList<engine::Color>& cols) override;

private:
    void set_textureRef(engine::Ref<engine::Texture2D> t) { set_mainTexture(t.get()); }
    // Its own texture only, not the material's.
    engine::Texture2D* textureRef() const { return mTexture.get(); }
    void set_materialRef(engine::Ref<engine::Material> m) { set_material(m.get()); }

    engine::Ref<engine::Texture2D> mTexture;
    engine::Ref<engine::Material> mMaterial;
    engine::Ref<engine::Shader> mShader;
    engine::Vector4 mBorder;
    engine::Rect mRect{0, 0, 1, 1};
};

}  // namespace toolkit
