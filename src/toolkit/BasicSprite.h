// The common kind of textured widget: draws a rectangle of a texture (outer, in texture
// fractions) whose border (in texels) frames an inner rectangle, in one of five ways:
//   Simple    one quad over the drawn rectangle;
//   Sliced    nine quads: corners keep their size (shrunk to fit a rectangle smaller than
//             the borders), sides and centre stretch; the centre may be left out;
//   Tiled     the inner rectangle repeated from the bottom-left corner, the last tiles
//             cut with their texture coordinates;
//   Filled    a part of the quad by the fill amount, from the left (bottom), or from the
//             right (top) when inverted; radial fills are drawn as horizontal;
//   Advanced  like Sliced, each side and the centre sliced, tiled or left out.
// Flipping mirrors the texture inside the outer rectangle. The draw region (fractions of
// the rectangle, left, bottom, right, top) cuts the drawn rectangle, borders kept whole.
// Templates name the kind "spriteType" ("type" names the component class there).
#pragma once

#include <cstdint>
#include <functional>

#include "engine/Math.h"
#include "toolkit/Widget.h"

namespace toolkit {

enum class SpriteType : int32_t { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3, Advanced = 4 };
enum class Flip : int32_t { Nothing = 0, Horizontally = 1, Vertically = 2, Both = 3 };
enum class FillDirection : int32_t { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };
enum class AdvancedType : int32_t { Invisible = 0, Sliced = 1, Tiled = 2 };
const engine::Type& SpriteTypeType();
const engine::Type& FlipType();
const engine::Type& FillDirectionType();
const engine::Type& AdvancedTypeType();

class BasicSprite : public Widget {
    ENGINE_TYPE(BasicSprite, Widget, "Toolkit")
public:
    // A tiled fill draws at most this many tiles; a larger one draws nothing (and says so once).
    static constexpr int kMaxTiles = 16384;

    // After a fill: the widget, the offset at which its vertices begin, and the lists.
    using PostFillCallback = std::function<void(Widget*, int, GrowList<engine::Vector3>&, GrowList<engine::Vector2>&,
                                                GrowList<engine::Color>&)>;

    static void DescribeFields(engine::FieldList& fields);

    SpriteType type() const { return mType; }
    void set_type(SpriteType t);
    Flip flip() const { return mFlip; }
    void set_flip(Flip f);
    FillDirection fillDirection() const { return mFillDirection; }
    void set_fillDirection(FillDirection d);
    float fillAmount() const { return mFillAmount; }
    void set_fillAmount(float a);
    bool invert() const { return mInvert; }
    void set_invert(bool i);
    bool fillCenter() const { return mFillCenter; }
    void set_fillCenter(bool f);
    AdvancedType centerType = AdvancedType::Sliced;
    AdvancedType leftType = AdvancedType::Sliced;
    AdvancedType rightType = AdvancedType::Sliced;
    AdvancedType bottomType = AdvancedType::Sliced;
    AdvancedType topType = AdvancedType::Sliced;
    const engine::Vector4& drawRegion() const { return mDrawRegion; }
    void set_drawRegion(const engine::Vector4& r);
    PostFillCallback onPostFill;

    // Units per texel.
    virtual float pixelSize() const { return 1; }
    engine::Vector4 drawingDimensions() const override;

protected:
    BasicSprite() = default;
    // The fill of the type, flipped, then the post-fill callback. `outer` and `inner` are
    // in texture fractions; tiles are the inner rectangle's size in texels times the pixel size.
    void Fill(GrowList<engine::Vector3>& verts, GrowList<engine::Vector2>& uvs, GrowList<engine::Color>& cols,
              const engine::Rect& outer, const engine::Rect& inner);

private:
    SpriteType mType = SpriteType::Simple;
    Flip mFlip = Flip::Nothing;
    FillDirection mFillDirection = FillDirection::Horizontal;
    float mFillAmount = 1;
    bool mInvert = false;
    bool mFillCenter = true;
    engine::Vector4 mDrawRegion{0, 0, 1, 1};
};

}  // namespace toolkit
