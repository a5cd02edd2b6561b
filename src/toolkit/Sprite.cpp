/*
 * Looks up a named sprite in an atlas and supplies its material, border and texture rectangles to
 * the basic sprite, which builds the geometry. The sprite is looked up by name at each use and no
 * pointer to it is kept. With no atlas or no match the getters fall back to neutral values and
 * OnFill adds nothing.
 */
#include "toolkit/Sprite.h"

#include <cmath>

namespace toolkit {

void Sprite::DescribeFields(engine::FieldList& fields) {
    BasicSprite::DescribeFields(fields);
    fields.Field("atlas", &Sprite::set_atlasRef, &Sprite::atlas)
        .Field("spriteName", &Sprite::set_spriteNameText, &Sprite::spriteName);
}

void Sprite::set_atlas(ToolkitAtlas* atlas) {
    if (mAtlas.get() == atlas) return;
    mAtlas = atlas;
    MarkAsChanged();
    // Another atlas can bring another material, so the draw calls must be grouped anew. A change
    // of name keeps the atlas and its material, and so only marks the widget changed.
    RequestRebatch();
}

void Sprite::set_spriteName(std::string_view name) {
    if (mSpriteName == name) return;
    mSpriteName = name;
    MarkAsChanged();
}

const SpriteData* Sprite::GetAtlasSprite() const {
    const ToolkitAtlas* a = mAtlas.get();
    return a ? a->GetSprite(mSpriteName) : nullptr;
}

engine::Material* Sprite::material() const {
    const ToolkitAtlas* a = mAtlas.get();
    return a ? a->spriteMaterial() : nullptr;
}

engine::Vector4 Sprite::border() const {
    const SpriteData* s = GetAtlasSprite();
    if (!s) return {};
    // The order is left, bottom, right, top.
    return {static_cast<float>(s->borderLeft), static_cast<float>(s->borderBottom), static_cast<float>(s->borderRight),
            static_cast<float>(s->borderTop)};
}

float Sprite::pixelSize() const {
    const ToolkitAtlas* a = mAtlas.get();
    return a ? a->finalAtlas()->pixelSize() : 1.0f;
}

bool Sprite::premultipliedAlpha() const {
    const ToolkitAtlas* a = mAtlas.get();
    return a && a->premultipliedAlpha();
}

void Sprite::MakePixelPerfect() {
    Widget::MakePixelPerfect();
    const SpriteData* s = GetAtlasSprite();
    if (!s) return;
    // Other types with a border keep the size the base call left, since their middle is meant to
    // stretch.
    if (type() == SpriteType::Simple || type() == SpriteType::Filled || !s->hasBorder()) {
        const float ps = pixelSize();
        // Rounded to the nearest whole unit: a width of 25 at pixel size 0.5 is 12.5 and becomes
        // 13.
        const int w = static_cast<int>(std::lround(static_cast<float>(s->width) * ps));
        const int h = static_cast<int>(std::lround(static_cast<float>(s->height) * ps));
        const Aspect keep = aspect();
        // The aspect rule is lifted while width and height are set together, then restored.
        set_aspect(Aspect::Free);
        SetDimensions(w, h);
        set_aspect(keep);
    }
}

void Sprite::OnFill(GrowList<engine::Vector3>& verts, GrowList<engine::Vector2>& uvs, GrowList<engine::Color>& cols) {
    const SpriteData* s = GetAtlasSprite();
    engine::Texture2D* tex = mainTexture();
    // Besides missing data this stops an empty texture, whose size is a divisor below.
    if (!s || !tex || tex->width() <= 0 || tex->height() <= 0) return;
    const auto W = static_cast<float>(tex->width()), H = static_cast<float>(tex->height());
    // Sprite rectangles count from the texture's top left; texture coordinates from its bottom left.
    auto toUV = [&](float x, float y, float w, float h) { return engine::Rect{x / W, 1 - (y + h) / H, w / W, h / H}; };
    const auto x = static_cast<float>(s->x), y = static_cast<float>(s->y);
    const auto w = static_cast<float>(s->width), h = static_cast<float>(s->height);
    // On a texture 256 high, a sprite at y = 0 with height 64 starts at 1 - 64 / 256 = 0.75 and is
    // 0.25 high.
    const engine::Rect outer = toUV(x, y, w, h);
    // The part inside the borders. The top border is added to y because y still counts downward
    // here; without borders this equals the outer rectangle.
    const engine::Rect inner =
        toUV(x + static_cast<float>(s->borderLeft), y + static_cast<float>(s->borderTop),
             w - static_cast<float>(s->borderLeft + s->borderRight), h - static_cast<float>(s->borderBottom + s->borderTop));
    Fill(verts, uvs, cols, outer, inner);
}

}  // namespace toolkit
