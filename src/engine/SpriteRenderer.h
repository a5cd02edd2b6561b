// Draws a sprite, tinted by a colour and mirrored by its flips.
#pragma once

#include "engine/Renderer.h"
#include "engine/Sprite.h"

namespace engine {

// Holds what to draw and how to tint and mirror it; the setters only store their values, with no
// check or other effect. The field list exposes the same four members by name, so a value set
// through either route is what the getters return.
class SpriteRenderer final : public Renderer {
    ENGINE_TYPE(SpriteRenderer, Renderer, "Engine")
public:
    SpriteRenderer() = default;
    static void DescribeFields(FieldList& fields) {
        // The base call comes first; without it the list would lack the renderer's own fields.
        Renderer::DescribeFields(fields);
        fields.Field("sprite", &SpriteRenderer::mSprite)
            .Field("color", &SpriteRenderer::mColor)
            .Field("flipX", &SpriteRenderer::mFlipX)
            .Field("flipY", &SpriteRenderer::mFlipY);
    }

    Sprite* sprite() const { return mSprite.get(); }
    void set_sprite(Sprite* sprite) { mSprite = sprite; }
    const Color& color() const { return mColor; }
    void set_color(const Color& color) { mColor = color; }
    bool flipX() const { return mFlipX; }
    void set_flipX(bool flip) { mFlipX = flip; }
    bool flipY() const { return mFlipY; }
    void set_flipY(bool flip) { mFlipY = flip; }

private:
    Ref<Sprite> mSprite;
    Color mColor;
    bool mFlipX = false;
    bool mFlipY = false;
};

}  // namespace engine
