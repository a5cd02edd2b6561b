/*
 * Makes sprites through one checked factory: rectangle and scale are tested before an object
 * exists, so a refused call logs and returns null.
 */
#include "engine/Sprite.h"

#include <string>

#include "engine/Debug.h"

namespace engine {

Sprite* Sprite::Create(std::string_view name, Texture2D* texture, const Rect& rect, const Vector2& pivot,
                       float pixelsPerUnit) {
    const bool inside = texture && rect.x >= 0 && rect.y >= 0 && rect.width >= 0 && rect.height >= 0 &&
                        rect.x + rect.width <= static_cast<float>(texture->width()) &&
                        rect.y + rect.height <= static_cast<float>(texture->height());
    // The negated comparison also refuses a NaN scale, which a plain <= 0 test would let through.
    if (!inside || !(pixelsPerUnit > 0)) {
        Debug::LogError(
            "Sprite: cannot make " + std::string(name) +
            (texture ? ": its rectangle lies outside the texture or pixels per unit is not above 0" : ": no texture"));
        return nullptr;
    }
    Sprite* s = Object::Create<Sprite>(name);
    s->mTexture = texture;
    s->mRect = rect;
    // The fraction is turned into pixels: (0.5, 0.5) of a 64x32 rectangle is kept as (32, 16).
    s->mPivot = {pivot.x * rect.width, pivot.y * rect.height};
    s->mPixelsPerUnit = pixelsPerUnit;
    return s;
}

}  // namespace engine
