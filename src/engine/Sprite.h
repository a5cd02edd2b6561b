// A sprite: a rectangle of a texture shown at a size of pixels per unit, placed about
// its pivot. Rectangle and pivot are in the texture's pixels, from its bottom left.
#pragma once

#include <string_view>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Texture2D.h"

namespace engine {

class Sprite final : public Object {
    ENGINE_TYPE(Sprite, Object, "Engine")
public:
    static constexpr float kDefaultPixelsPerUnit = 100;

    // `pivot` as a fraction of the rectangle ((0.5, 0.5) its centre); null (engine log)
    // for a rectangle outside the texture or pixels per unit not above 0.
    static Sprite* Create(std::string_view name, Texture2D* texture, const Rect& rect,
                          const Vector2& pivot = {0.5f, 0.5f}, float pixelsPerUnit = kDefaultPixelsPerUnit);

    Texture2D* texture() const { return mTexture.get(); }
    const Rect& rect() const { return mRect; }
    // In pixels from the rectangle's bottom left.
    const Vector2& pivot() const { return mPivot; }
    float pixelsPerUnit() const { return mPixelsPerUnit; }

private:
    explicit Sprite(std::string_view name) : Object(name) {}
    friend class Object;

    Ref<Texture2D> mTexture;
    Rect mRect;
    Vector2 mPivot;
    float mPixelsPerUnit = kDefaultPixelsPerUnit;
};

}  // namespace engine
