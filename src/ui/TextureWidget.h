// What the UI's texture widgets share (LazyTexture, HttpTexture): a basic-sprite widget
// that draws the texture its source gives (`GetTexture`), else its own material's main
// texture, with a part of the texture (`uvRect`), a border in texels, an optional fixed
// aspect that keeps the texture's proportions inside the widget, and the geometry rules
// for odd texture sizes: a Simple or Filled widget drops the last half texel of an odd
// side, so that its texels land on whole units.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/Material.h"
#include "engine/Math.h"
#include "engine/Shader.h"
#include "engine/Texture2D.h"
#include "toolkit/BasicSprite.h"

namespace quillon {

class TextureWidget : public toolkit::BasicSprite {
    ENGINE_TYPE(TextureWidget, toolkit::BasicSprite, "")
public:
    // The shader of a widget without a material or a shader of its own.
    static constexpr std::string_view kDefaultShader = "Unlit/Transparent Colored";

    // Templates: "uvRect" [x, y, width, height], "border" [left, bottom, right, top],
    // "fixedAspect", "material" and "shader" (asset names).
    static void DescribeFields(engine::FieldList& fields);

    // The texture the widget's source holds now; none while it has none.
    virtual engine::Texture2D* GetTexture() = 0;
    // Rebuilds the widget in its panel with the current texture.
    virtual void MarkRepaint();

    // GetTexture(), else the main texture of the widget's own material. Writing is ignored.
    engine::Texture2D* mainTexture() const override;
    void set_mainTexture(engine::Texture2D*) override {}
    engine::Material* material() const override { return mMaterial.get(); }
    void set_material(engine::Material* m) override;
    // Draws with `m` from now on and destroys it once it no longer does: when another
    // material or shader replaces it, or when the widget goes. For a material whose maker
    // goes before the widget.
    void AdoptMaterial(engine::Material* m);
    // The material's shader, else the one set, else the default through WidgetShaderMgr.
    engine::Shader* shader() const override;
    void set_shader(engine::Shader* s) override;
    bool premultipliedAlpha() const override;
    engine::Vector4 border() const override { return mBorder; }
    void set_border(const engine::Vector4& b) override;
    const engine::Rect& uvRect() const { return mRectUV; }
    void set_uvRect(const engine::Rect& r);
    bool fixedAspect() const { return mFixedAspect; }
    void set_fixedAspect(bool fixed);

    // The toolkit's step, then (but for Tiled) a Simple or Filled widget, or one without a
    // border, takes the texture's size, each side rounded up to an even number.
    void MakePixelPerfect() override;
    engine::Vector4 drawingDimensions() const override;
    void OnDestroy() override;

protected:
    TextureWidget() = default;
    // The basic-sprite fill of the uvRect and its border-shrunk inner part; with
    // `samplingOffset` the coordinates are inset by a texel and counted from the top.
    void FillTexture(toolkit::GrowList<engine::Vector3>& verts, toolkit::GrowList<engine::Vector2>& uvs,
                     toolkit::GrowList<engine::Color>& cols, bool samplingOffset);
    // With a fixed aspect and a texture: the draw region that keeps the texture's
    // proportions (sides rounded up to even) centred in the widget.
    void ApplyFixedAspect();

    engine::Rect mRectUV{0, 0, 1, 1};
    mutable engine::Ref<engine::Shader> mShader;
    engine::Vector4 mBorder;
    bool mFixedAspect = false;
    mutable int32_t mPMA = -1;  // premultiplied alpha: -1 unknown, 0 no, 1 yes
    engine::Ref<engine::Material> mMaterial;
    engine::Ref<engine::Material> mAdoptedMaterial;

private:
    // Destroys the adopted material unless the widget still draws with it.
    void DropAdoptedMaterial();
    void set_uvRectArray(const std::vector<float>& v);
    void set_borderArray(const std::vector<float>& v);
    void set_materialRef(engine::Ref<engine::Material> m) { set_material(m.get()); }
    void set_shaderRef(engine::Ref<engine::Shader> s) { set_shader(s.get()); }
    std::vector<float> uvRectArray() const;
    std::vector<float> borderArray() const;
    // The shader set on the widget itself, not the material's.
    engine::Shader* shaderRef() const { return mShader.get(); }
};

}  // namespace quillon
