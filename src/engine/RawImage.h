// Shows a whole texture, tinted by a colour, over its object's rectangle (screen overlays).
#pragma once

#include "engine/Renderer.h"
#include "engine/Texture2D.h"

namespace engine {

class RawImage final : public Renderer {
    ENGINE_TYPE(RawImage, Renderer, "Engine")
public:
    RawImage() = default;
    static void DescribeFields(FieldList& fields) {
        Renderer::DescribeFields(fields);
        fields.Field("texture", &RawImage::mTexture).Field("color", &RawImage::mColor);
    }

    Texture2D* texture() const { return mTexture.get(); }
    void set_texture(Texture2D* texture) { mTexture = texture; }
    const Color& color() const { return mColor; }
    void set_color(const Color& color) { mColor = color; }

private:
    Ref<Texture2D> mTexture;
    Color mColor;
};

}  // namespace engine
