/*
 * Draws a texture as a widget, taking the picture from GetTexture or else from the material.
 * Either a material or a bare shader is in force, and setting one clears the other. Unless a
 * shader can be swapped inside the widget's own draw call, such a change takes the widget off its
 * panel, forgets the cached alpha answer and marks it changed. Fixed aspect works by narrowing the
 * draw region that drawingDimensions reads.
 */
#include "ui/TextureWidget.h"

#include <cmath>

#include "toolkit/ToolkitDrawCall.h"
#include "ui/WidgetShaderMgr.h"

namespace quillon {
namespace {

// Adds 1 to an odd size: 127 becomes 128, and 128 stays.
int RoundUpToEven(int v) { return v + (v & 1); }

}  // namespace

void TextureWidget::DescribeFields(engine::FieldList& fields) {
    BasicSprite::DescribeFields(fields);
    fields.Field("uvRect", &TextureWidget::set_uvRectArray, &TextureWidget::uvRectArray)
        .Field("border", &TextureWidget::set_borderArray, &TextureWidget::borderArray)
        .Field("fixedAspect", &TextureWidget::set_fixedAspect, &TextureWidget::fixedAspect)
        .Field("material", &TextureWidget::set_materialRef, &TextureWidget::material)
        .Field("shader", &TextureWidget::set_shaderRef, &TextureWidget::shaderRef);
}

void TextureWidget::set_uvRectArray(const std::vector<float>& v) {
    // A list of any other length is ignored and the old rectangle stays.
    if (v.size() == 4) set_uvRect({v[0], v[1], v[2], v[3]});
}

std::vector<float> TextureWidget::uvRectArray() const {
    return {mRectUV.x, mRectUV.y, mRectUV.width, mRectUV.height};
}

std::vector<float> TextureWidget::borderArray() const { return {mBorder.x, mBorder.y, mBorder.z, mBorder.w}; }

void TextureWidget::set_borderArray(const std::vector<float>& v) {
    if (v.size() == 4) set_border({v[0], v[1], v[2], v[3]});
}

void TextureWidget::MarkRepaint() {
    RemoveFromPanel();
    mPMA = -1;
    MarkAsChanged();
}

engine::Texture2D* TextureWidget::mainTexture() const {
    // Reading the texture may ask the source to load it; that is the point of the widget.
    if (engine::Texture2D* t = const_cast<TextureWidget*>(this)->GetTexture()) return t;
    engine::Material* m = mMaterial.get();
    return m ? m->mainTexture() : nullptr;
}

void TextureWidget::set_material(engine::Material* m) {
    if (mMaterial.get() == m) return;
    RemoveFromPanel();
    mShader.reset();
    mMaterial = m;
    mPMA = -1;
    MarkAsChanged();
    // Comes after mMaterial has changed, because an adopted material that is still in use is kept.
    DropAdoptedMaterial();
}

// Takes ownership: the material is destroyed once another material or a shader replaces it, or
// with the widget, so nothing else may go on using it then.
void TextureWidget::AdoptMaterial(engine::Material* m) {
    set_material(m);  // drops an earlier adopted material
    mAdoptedMaterial = m;
}

void TextureWidget::DropAdoptedMaterial() {
    engine::Material* adopted = mAdoptedMaterial.get();
    if (!adopted || adopted == mMaterial.get()) return;
    mAdoptedMaterial.reset();
    engine::Object::DestroyImmediate(adopted);
}

void TextureWidget::OnDestroy() {
    BasicSprite::OnDestroy();
    // Cleared first, since DropAdoptedMaterial spares the material in use.
    mMaterial.reset();
    DropAdoptedMaterial();
}

engine::Shader* TextureWidget::shader() const {
    if (engine::Material* m = mMaterial.get()) return m->shader();
    if (engine::Shader* s = mShader.get()) return s;
    mShader = WidgetShaderMgr::Load(kDefaultShader, false);
    return mShader.get();
}

void TextureWidget::set_shader(engine::Shader* s) {
    if (mShader.get() == s) return;
    toolkit::ToolkitDrawCall* dc = drawCall();
    // With no material and a draw call that holds this widget alone, the shader is swapped in
    // place and the widget stays on its panel. The cached mPMA can stay, as it depends on the
    // material only.
    if (dc && !mMaterial && dc->widgets().size() == 1 && dc->widgets()[0] == this) {
        mShader = s;
        dc->set_shader(s);
        return;
    }
    RemoveFromPanel();
    mShader = s;
    mPMA = -1;
    mMaterial.reset();
    MarkAsChanged();
    DropAdoptedMaterial();
}

bool TextureWidget::premultipliedAlpha() const {
    if (mPMA == -1) {
        engine::Material* m = mMaterial.get();
        engine::Shader* s = m ? m->shader() : nullptr;
        // Decided by the name of the material's shader: one containing Premultiplied gives 1, and
        // having no material gives 0.
        mPMA = s && s->name().find("Premultiplied") != std::string::npos ? 1 : 0;
    }
    return mPMA == 1;
}

void TextureWidget::set_border(const engine::Vector4& b) {
    if (b == mBorder) return;
    mBorder = b;
    MarkAsChanged();
}

void TextureWidget::set_uvRect(const engine::Rect& r) {
    if (r == mRectUV) return;
    mRectUV = r;
    MarkAsChanged();
}

void TextureWidget::set_fixedAspect(bool fixed) {
    if (fixed == mFixedAspect) return;
    mFixedAspect = fixed;
    // Back to the full region, so that margins left by an earlier fixed aspect do not stay.
    set_drawRegion({0, 0, 1, 1});
    MarkAsChanged();
}

void TextureWidget::MakePixelPerfect() {
    Widget::MakePixelPerfect();
    if (type() == toolkit::SpriteType::Tiled) return;
    engine::Texture2D* tex = mainTexture();
    if (!tex) return;
    const bool noBorder = mBorder == engine::Vector4{};
    if (type() == toolkit::SpriteType::Simple || type() == toolkit::SpriteType::Filled || noBorder) {
        const toolkit::Aspect keep = aspect();
        // The aspect setting is lifted while both sides are set, then put back. A 127 by 64
        // texture asks for 128 by 64.
        set_aspect(toolkit::Aspect::Free);
        SetDimensions(RoundUpToEven(tex->width()), RoundUpToEven(tex->height()));
        set_aspect(keep);
    }
}

engine::Vector4 TextureWidget::drawingDimensions() const {
    const engine::Vector2 p = pivotOffset();
    const auto w = static_cast<float>(width()), h = static_cast<float>(height());
    float x0 = -p.x * w, y0 = -p.y * h;
    float x1 = x0 + w, y1 = y0 + h;
    engine::Texture2D* tex = mainTexture();
    if (tex && type() != toolkit::SpriteType::Tiled && tex->width() > 0 && tex->height() > 0 &&
        (type() == toolkit::SpriteType::Simple || type() == toolkit::SpriteType::Filled)) {
        const int U = tex->width(), V = tex->height();
        const bool flipX = flip() == toolkit::Flip::Horizontally || flip() == toolkit::Flip::Both;
        const bool flipY = flip() == toolkit::Flip::Vertically || flip() == toolkit::Flip::Both;
        // An odd texture size takes one texel's share off the quad: 5 texels across 100 units trim
        // 20, so a span of -50 to 50 becomes -50 to 30. When flipped, the opposite edge gives way.
        if (U & 1) {
            const float trim = w / static_cast<float>(U);
            if (flipX) {
                x0 += trim;
            } else {
                x1 -= trim;
            }
        }
        if (V & 1) {
            const float trim = h / static_cast<float>(V);
            if (flipY) {
                y0 += trim;
            } else {
                y1 -= trim;
            }
        }
    }
    const float bw = mFixedAspect ? 0 : mBorder.x + mBorder.z;
    const float bh = mFixedAspect ? 0 : mBorder.y + mBorder.w;
    const engine::Vector4& r = drawRegion();
    // The border's size is kept however narrow the region: over 0 to 100 with a border sum of 20,
    // a region of 0.5 to 0.5 still gives 40 to 60.
    return {engine::Lerp(x0, x1 - bw, r.x), engine::Lerp(y0, y1 - bh, r.y), engine::Lerp(x0 + bw, x1, r.z),
            engine::Lerp(y0 + bh, y1, r.w)};
}

void TextureWidget::ApplyFixedAspect() {
    if (!mFixedAspect) return;
    engine::Texture2D* tex = mainTexture();
    if (!tex || tex->width() <= 0 || tex->height() <= 0) return;
    const auto W = static_cast<float>(RoundUpToEven(tex->width()));
    const auto H = static_cast<float>(RoundUpToEven(tex->height()));
    const float r = W / H;
    const auto w = static_cast<float>(width()), h = static_cast<float>(height());
    // A widget wider than the picture gets side margins: a square texture in 200 by 100 gives p =
    // 0.25 and a region from 0.25 to 0.75, 100 units wide. Otherwise the margins go above and
    // below.
    if (r < w / h) {
        const float p = (w - h * r) / w * 0.5f;
        set_drawRegion({p, 0, 1 - p, 1});
    } else {
        const float q = (h - w / r) / h * 0.5f;
        set_drawRegion({0, q, 1, 1 - q});
    }
}

void TextureWidget::FillTexture(toolkit::GrowList<engine::Vector3>& verts, toolkit::GrowList<engine::Vector2>& uvs,
                                toolkit::GrowList<engine::Color>& cols, bool samplingOffset) {
    engine::Texture2D* tex = mainTexture();
    if (!tex || tex->width() <= 0 || tex->height() <= 0) return;
    const auto W = static_cast<float>(tex->width()), H = static_cast<float>(tex->height());
    // Rectangles in texels: left, bottom, right, top.
    const float ox0 = mRectUV.x * W, oy0 = mRectUV.y * H;
    const float ox1 = ox0 + W * mRectUV.width, oy1 = oy0 + H * mRectUV.height;
    // The border is taken in texels as left, bottom, right, top. With mRectUV starting at 0.5 on a
    // width of 200 and a left border of 20, the outer edge is at 100 and the inner one at 120.
    const float ix0 = ox0 + mBorder.x, iy0 = oy0 + mBorder.y, ix1 = ox1 - mBorder.z, iy1 = oy1 - mBorder.w;
    auto toUV = [&](float x0, float y0, float x1, float y1) {
        if (!samplingOffset) return engine::Rect{x0 / W, y0 / H, (x1 - x0) / W, (y1 - y0) / H};
        // The left and right edges move in by one texel: the full width of 100 texels gives 0.01
        // to 0.99.
        const float left = (x0 + 1) / W, right = (x1 - 1) / W;
        const float bottom = 1 - (y1 - 1) / H, top = 1 - (y0 + 1) / H;
        return engine::Rect{left, bottom, right - left, top - bottom};
    };
    Fill(verts, uvs, cols, toUV(ox0, oy0, ox1, oy1), toUV(ix0, iy0, ix1, iy1));
}

}  // namespace quillon
