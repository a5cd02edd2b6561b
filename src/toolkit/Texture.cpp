/*
 * Draws a texture through the fill code of its base class, handing it an outer and an inner
 * rectangle in texture fractions. Texture, material and shader are each optional here and fall
 * back to another source when null. A setter that gets the value already held does nothing;
 * otherwise it marks the widget as changed.
 */
#include "toolkit/Texture.h"

#include <cmath>

namespace toolkit {

void Texture::DescribeFields(engine::FieldList& fields) {
    BasicSprite::DescribeFields(fields);
    fields.Field("mainTexture", &Texture::set_textureRef, &Texture::textureRef)
        .Field("material", &Texture::set_materialRef, &Texture::material);
}

engine::Texture2D* Texture::mainTexture() const {
    if (engine::Texture2D* t = mTexture.get()) return t;
    engine::Material* m = mMaterial.get();
    return m ? m->mainTexture() : nullptr;
}

// Compares with its own texture only, so null goes back to the material's. Draw calls are created
// from a material, texture and shader, hence the rebatch here and in the setters of the other two;
// border and rectangle only alter the geometry.
void Texture::set_mainTexture(engine::Texture2D* tex) {
    if (mTexture.get() == tex) return;
    mTexture = tex;
    MarkAsChanged();
    RequestRebatch();
}

void Texture::set_material(engine::Material* m) {
    if (mMaterial.get() == m) return;
    mMaterial = m;
    MarkAsChanged();
    RequestRebatch();
}

engine::Shader* Texture::shader() const {
    if (engine::Shader* s = mShader.get()) return s;
    return Widget::shader();
}

void Texture::set_shader(engine::Shader* s) {
    if (mShader.get() == s) return;
    mShader = s;
    MarkAsChanged();
    RequestRebatch();
}

void Texture::set_border(const engine::Vector4& b) {
    if (b == mBorder) return;
    mBorder = b;
    MarkAsChanged();
}

void Texture::set_uvRect(const engine::Rect& r) {
    if (r == mRect) return;
    mRect = r;
    MarkAsChanged();
}

void Texture::MakePixelPerfect() {
    Widget::MakePixelPerfect();
    engine::Texture2D* tex = mainTexture();
    if (!tex) return;
    const bool noBorder = mBorder == engine::Vector4{};
    if (type() == SpriteType::Simple || type() == SpriteType::Filled || noBorder) {
        // The aspect is Free while both sizes are set and is put back afterwards. A 256 by 128
        // texture with a rectangle of width 0.5 and height 1 becomes 128 by 128.
        const Aspect keep = aspect();
        set_aspect(Aspect::Free);
        SetDimensions(static_cast<int>(std::lround(static_cast<float>(tex->width()) * mRect.width)),
                      static_cast<int>(std::lround(static_cast<float>(tex->height()) * mRect.height)));
        set_aspect(keep);
    }
}

void Texture::OnFill(GrowList<engine::Vector3>& verts, GrowList<engine::Vector2>& uvs, GrowList<engine::Color>& cols) {
    engine::Texture2D* tex = mainTexture();
    // The sizes are divisors below, so an empty texture draws nothing.
    if (!tex || tex->width() <= 0 || tex->height() <= 0) return;
    const auto W = static_cast<float>(tex->width()), H = static_cast<float>(tex->height());
    // Border texels become fractions: on a texture 100 texels wide with the full rectangle, a
    // border of x 10 and z 20 gives an inner x of 0.1 and width of 0.7.
    const engine::Rect inner{mRect.x + mBorder.x / W, mRect.y + mBorder.y / H, mRect.width - (mBorder.x + mBorder.z) / W,
                             mRect.height - (mBorder.y + mBorder.w) / H};
    Fill(verts, uvs, cols, mRect, inner);
}

}  // namespace toolkit
