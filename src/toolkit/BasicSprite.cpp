/*
 * Turns a sprite's settings into vertices, texture coordinates and colours appended to lists the
 * caller passes in. The setters store a value and call MarkAsChanged only when it differs from the
 * old one. Fill takes the drawn rectangle from drawingDimensions, cuts it and the texture at the
 * borders into a grid of three by three, and emits quads for the current kind through AddQuad or
 * AddTiles. Flipping then rewrites the texture coordinates this call added, and the post-fill
 * callback comes last, so it gets finished geometry. The three lists grow in step, one entry in
 * each per vertex.
 */
#include "toolkit/BasicSprite.h"

#include <algorithm>
#include <cmath>

#include "engine/Debug.h"

namespace toolkit {
namespace {

using engine::Vector2;
using engine::Vector3;

struct Quad {
    float x0, y0, x1, y1;  // position
    float u0, v0, u1, v1;  // texture
};

// Corners go in as bottom-left, top-left, top-right, bottom-right. Positions and texture
// coordinates must keep the same order, or the texture lands twisted on the quad.
void AddQuad(GrowList<Vector3>& verts, GrowList<Vector2>& uvs, GrowList<engine::Color>& cols, const Quad& q,
             const engine::Color& c) {
    verts.Add({q.x0, q.y0, 0});
    verts.Add({q.x0, q.y1, 0});
    verts.Add({q.x1, q.y1, 0});
    verts.Add({q.x1, q.y0, 0});
    uvs.Add({q.u0, q.v0});
    uvs.Add({q.u0, q.v1});
    uvs.Add({q.u1, q.v1});
    uvs.Add({q.u1, q.v0});
    for (int i = 0; i < 4; ++i) cols.Add(c);
}

// Covers the quad with tiles of `tileW` by `tileH` units from its bottom-left corner (0:
// one piece along that axis); a last tile that sticks out is cut, its texture with it.
void AddTiles(GrowList<Vector3>& verts, GrowList<Vector2>& uvs, GrowList<engine::Color>& cols, const Quad& q,
              float tileW, float tileH, const engine::Color& c) {
    const float w = q.x1 - q.x0, h = q.y1 - q.y0;
    // An empty or inverted quad adds nothing, which also keeps the steps below above zero.
    if (w <= 0 || h <= 0) return;
    const float stepX = tileW > 0 ? tileW : w, stepY = tileH > 0 ? tileH : h;
    // The small tolerance stops rounding from adding a sliver tile: a width of 80.001 with a step
    // of 40 gives 2 columns, not 3. At most a ten-thousandth of a tile stays uncovered at the far
    // edge.
    const int columns = static_cast<int>(std::ceil(w / stepX - 1e-4f));
    const int rows = static_cast<int>(std::ceil(h / stepY - 1e-4f));
    for (int r = 0; r < rows; ++r) {
        const float y0 = q.y0 + stepY * static_cast<float>(r);
        const float y1 = std::min(y0 + stepY, q.y1);
        const float v1 = q.v0 + (q.v1 - q.v0) * (y1 - y0) / stepY;
        for (int col = 0; col < columns; ++col) {
            const float x0 = q.x0 + stepX * static_cast<float>(col);
            const float x1 = std::min(x0 + stepX, q.x1);
            // The texture is cut in the same proportion as the tile. With a width of 100 and a
            // step of 40 there are 3 columns; the last runs from 80 to 100, so it takes 20/40,
            // half of the texture's width.
            const float u1 = q.u0 + (q.u1 - q.u0) * (x1 - x0) / stepX;
            AddQuad(verts, uvs, cols, {x0, y0, x1, y1, q.u0, q.v0, u1, v1}, c);
        }
    }
}

// Works in double and caps the result before the cast, since converting a double that the integer
// type can't hold is undefined. A tile size of 0 counts as one piece along that axis, as in
// AddTiles.
long long TileCount(float w, float h, float tileW, float tileH) {
    const double columns = tileW > 0 ? std::ceil(w / tileW) : 1, rows = tileH > 0 ? std::ceil(h / tileH) : 1;
    const double n = columns * rows;
    return n > 1e15 ? static_cast<long long>(1e15) : static_cast<long long>(n);
}

// The flag belongs to the caller and is set before logging. Fill passes static flags, so a warning
// appears once for all sprites together and not once per widget or frame.
void WarnOnce(bool& said, const char* text) {
    if (said) return;
    said = true;
    engine::Debug::LogWarning(text);
}

}  // namespace

// The numbers in this table and in the three below have to match the enum values in the header,
// because fields are described by these names and numbers.
const engine::Type& SpriteTypeType() {
    static const engine::Type type("Toolkit", "SpriteType",
                                   {{"Simple", 0}, {"Sliced", 1}, {"Tiled", 2}, {"Filled", 3}, {"Advanced", 4}});
    return type;
}

const engine::Type& FlipType() {
    static const engine::Type type("Toolkit", "Flip",
                                   {{"Nothing", 0}, {"Horizontally", 1}, {"Vertically", 2}, {"Both", 3}});
    return type;
}

const engine::Type& FillDirectionType() {
    static const engine::Type type(
        "Toolkit", "FillDirection",
        {{"Horizontal", 0}, {"Vertical", 1}, {"Radial90", 2}, {"Radial180", 3}, {"Radial360", 4}});
    return type;
}

const engine::Type& AdvancedTypeType() {
    static const engine::Type type("Toolkit", "AdvancedType", {{"Invisible", 0}, {"Sliced", 1}, {"Tiled", 2}});
    return type;
}

void BasicSprite::DescribeFields(engine::FieldList& fields) {
    Widget::DescribeFields(fields);
    // Properties that have a setter are bound through it, so a value set this way gets the same
    // change check and clamping as one set from code. The five side kinds are plain members and
    // are bound directly.
    fields.Field("spriteType", &BasicSprite::set_type, &BasicSprite::type, SpriteTypeType())
        .Field("flip", &BasicSprite::set_flip, &BasicSprite::flip, FlipType())
        .Field("fillDirection", &BasicSprite::set_fillDirection, &BasicSprite::fillDirection, FillDirectionType())
        .Field("fillAmount", &BasicSprite::set_fillAmount, &BasicSprite::fillAmount)
        .Field("invert", &BasicSprite::set_invert, &BasicSprite::invert)
        .Field("fillCenter", &BasicSprite::set_fillCenter, &BasicSprite::fillCenter)
        .Field("centerType", &BasicSprite::centerType, AdvancedTypeType())
        .Field("leftType", &BasicSprite::leftType, AdvancedTypeType())
        .Field("rightType", &BasicSprite::rightType, AdvancedTypeType())
        .Field("bottomType", &BasicSprite::bottomType, AdvancedTypeType())
        .Field("topType", &BasicSprite::topType, AdvancedTypeType());
}

void BasicSprite::set_type(SpriteType t) {
    if (t == mType) return;
    mType = t;
    MarkAsChanged();
}

void BasicSprite::set_flip(Flip f) {
    if (f == mFlip) return;
    mFlip = f;
    MarkAsChanged();
}

void BasicSprite::set_fillDirection(FillDirection d) {
    if (d == mFillDirection) return;
    mFillDirection = d;
    MarkAsChanged();
}

void BasicSprite::set_fillAmount(float a) {
    // Clamping comes before the comparison, so setting 1.5 on a full sprite counts as no change.
    a = engine::Clamp01(a);
    if (a == mFillAmount) return;
    mFillAmount = a;
    MarkAsChanged();
}

void BasicSprite::set_invert(bool i) {
    if (i == mInvert) return;
    mInvert = i;
    MarkAsChanged();
}

void BasicSprite::set_fillCenter(bool f) {
    if (f == mFillCenter) return;
    mFillCenter = f;
    MarkAsChanged();
}

void BasicSprite::set_drawRegion(const engine::Vector4& r) {
    if (r == mDrawRegion) return;
    mDrawRegion = r;
    MarkAsChanged();
}

engine::Vector4 BasicSprite::drawingDimensions() const {
    const engine::Vector4 rect = Widget::drawingDimensions();
    const engine::Vector4 b = border();
    const float ps = pixelSize();
    // Border components are left, bottom, right, top, in texels; these are the summed widths and
    // heights in units.
    const float bw = (b.x + b.z) * ps, bh = (b.y + b.w) * ps;
    const engine::Vector4& r = mDrawRegion;
    // Each edge moves over a range shortened by the borders, so equal left and right fractions
    // still leave room for both. With a rectangle from 0 to 100 and borders of 10 each, fractions
    // of 0.5 and 0.5 give a left edge of 40 and a right edge of 60, exactly the 20 units the
    // borders need.
    return {engine::Lerp(rect.x, rect.z - bw, r.x), engine::Lerp(rect.y, rect.w - bh, r.y),
            engine::Lerp(rect.x + bw, rect.z, r.z), engine::Lerp(rect.y + bh, rect.w, r.w)};
}

void BasicSprite::Fill(GrowList<Vector3>& verts, GrowList<Vector2>& uvs, GrowList<engine::Color>& cols,
                       const engine::Rect& outer, const engine::Rect& inner) {
    static bool saidRadial = false, saidTiles = false;
    // Marks where this sprite's entries begin, for the flip and the callback. It is taken from the
    // vertex list but also used to index the texture coordinates, so both lists must have equal
    // length on entry.
    const int start = verts.size;
    const engine::Color c = drawingColor();
    const engine::Vector4 v = drawingDimensions();
    engine::Texture2D* tex = mainTexture();
    const float ps = pixelSize();
    // An inner width of 0.25 on a texture 128 texels wide at pixel size 1 makes tiles 32 units
    // wide. Without a texture the size is 0, and nothing gets tiled.
    const float tileW = tex ? inner.width * static_cast<float>(tex->width()) * ps : 0;
    const float tileH = tex ? inner.height * static_cast<float>(tex->height()) * ps : 0;

    // Corners and sides of the sliced kinds: borders in units, shrunk to fit.
    const engine::Vector4 b = border();
    float bl = b.x * ps, bb = b.y * ps, br = b.z * ps, bt = b.w * ps;
    const float w = v.z - v.x, h = v.w - v.y;
    // Opposite borders shrink by one common factor, which keeps their ratio. Borders of 30 and 30
    // in a width of 40 are scaled by 40/60 to 20 each, leaving the middle column no width.
    if (bl + br > w && bl + br > 0) {
        const float s = std::max(w, 0.0f) / (bl + br);
        bl *= s;
        br *= s;
    }
    if (bb + bt > h && bb + bt > 0) {
        const float s = std::max(h, 0.0f) / (bb + bt);
        bb *= s;
        bt *= s;
    }
    // Four cut positions per axis, for the drawn rectangle and for the texture. Cell (x, y) lies
    // between cuts x and x + 1 and cuts y and y + 1, counted from the bottom left.
    const float X[4] = {v.x, v.x + bl, v.z - br, v.z};
    const float Y[4] = {v.y, v.y + bb, v.w - bt, v.w};
    const float U[4] = {outer.xMin(), inner.xMin(), inner.xMax(), outer.xMax()};
    const float V[4] = {outer.yMin(), inner.yMin(), inner.yMax(), outer.yMax()};
    auto cell = [&](int x, int y) { return Quad{X[x], Y[y], X[x + 1], Y[y + 1], U[x], V[y], U[x + 1], V[y + 1]}; };

    switch (mType) {
        case SpriteType::Simple:
            AddQuad(verts, uvs, cols, {v.x, v.y, v.z, v.w, outer.xMin(), outer.yMin(), outer.xMax(), outer.yMax()}, c);
            break;
        case SpriteType::Sliced:
            for (int x = 0; x < 3; ++x) {
                for (int y = 0; y < 3; ++y) {
                    if (x == 1 && y == 1 && !mFillCenter) continue;
                    if (X[x] == X[x + 1] || Y[y] == Y[y + 1]) continue;  // a border of no size
                    AddQuad(verts, uvs, cols, cell(x, y), c);
                }
            }
            break;
        case SpriteType::Tiled:
            // Tiles this small, or of size 0 for lack of a texture, draw nothing. The test also
            // guards the divisions in TileCount.
            if (tileW <= 0.01f || tileH <= 0.01f) break;
            // The limit has to be checked here because AddTiles itself has none.
            if (TileCount(w, h, tileW, tileH) > kMaxTiles) {
                WarnOnce(saidTiles, "Toolkit: a tiled sprite needs more tiles than a widget may draw; drawn empty");
                break;
            }
            AddTiles(verts, uvs, cols, {v.x, v.y, v.z, v.w, inner.xMin(), inner.yMin(), inner.xMax(), inner.yMax()},
                     tileW, tileH, c);
            break;
        case SpriteType::Filled: {
            // Only warns; the code below treats a direction other than Vertical as horizontal.
            if (mFillDirection != FillDirection::Horizontal && mFillDirection != FillDirection::Vertical) {
                WarnOnce(saidRadial, "Toolkit: radial fills are drawn as horizontal fills");
            }
            if (mFillAmount < 0.001f) break;
            Quad q{v.x, v.y, v.z, v.w, outer.xMin(), outer.yMin(), outer.xMax(), outer.yMax()};
            const float a = mFillAmount;
            if (mFillDirection == FillDirection::Vertical) {
                if (mInvert) {
                    // The quad and its texture range are cut by the same fraction, so the image is
                    // revealed and not squeezed. For a height from 0 to 200 and an amount of 0.25,
                    // the inverted fill keeps 150 to 200 and the normal one 0 to 50.
                    q.y0 = q.y1 - (q.y1 - q.y0) * a;
                    q.v0 = q.v1 - (q.v1 - q.v0) * a;
                } else {
                    q.y1 = q.y0 + (q.y1 - q.y0) * a;
                    q.v1 = q.v0 + (q.v1 - q.v0) * a;
                }
            } else if (mInvert) {
                q.x0 = q.x1 - (q.x1 - q.x0) * a;
                q.u0 = q.u1 - (q.u1 - q.u0) * a;
            } else {
                q.x1 = q.x0 + (q.x1 - q.x0) * a;
                q.u1 = q.u0 + (q.u1 - q.u0) * a;
            }
            AddQuad(verts, uvs, cols, q, c);
            break;
        }
        case SpriteType::Advanced: {
            // Sides: left, right (x 0 and 2, middle row) and bottom, top (middle column).
            const AdvancedType side[3][3] = {{AdvancedType::Sliced, leftType, AdvancedType::Sliced},
                                             {bottomType, centerType, topType},
                                             {AdvancedType::Sliced, rightType, AdvancedType::Sliced}};
            for (int x = 0; x < 3; ++x) {
                for (int y = 0; y < 3; ++y) {
                    if (X[x] == X[x + 1] || Y[y] == Y[y + 1]) continue;
                    AdvancedType kind = side[x][y];
                    if (x != 1 && y != 1) {
                        // A corner shows when a side next to it shows.
                        const bool horizontalSide = (y == 0 ? bottomType : topType) != AdvancedType::Invisible;
                        const bool verticalSide = (x == 0 ? leftType : rightType) != AdvancedType::Invisible;
                        kind = horizontalSide || verticalSide ? AdvancedType::Sliced : AdvancedType::Invisible;
                    }
                    if (kind == AdvancedType::Invisible) continue;
                    const Quad q = cell(x, y);
                    if (kind == AdvancedType::Sliced) {
                        AddQuad(verts, uvs, cols, q, c);
                        continue;
                    }
                    // Tiled: sides repeat along their length, the centre both ways.
                    const float tw = x == 1 ? tileW : 0, th = y == 1 ? tileH : 0;
                    if ((x == 1 && tw <= 0.01f) || (y == 1 && th <= 0.01f)) continue;
                    // The limit applies to each cell by itself; one that exceeds it is skipped and
                    // the others are still drawn.
                    if (TileCount(q.x1 - q.x0, q.y1 - q.y0, tw, th) > kMaxTiles) {
                        WarnOnce(saidTiles, "Toolkit: a tiled sprite needs more tiles than a widget may draw; drawn empty");
                        continue;
                    }
                    AddTiles(verts, uvs, cols, q, tw, th, c);
                }
            }
            break;
        }
    }

    if (mFlip == Flip::Horizontally || mFlip == Flip::Both) {
        // Subtracting from the sum of both edges mirrors a coordinate inside the outer rectangle.
        // With edges at 0.2 and 0.6 the sum is 0.8, so 0.2 becomes 0.6 and 0.3 becomes 0.5.
        // Starting at `start` leaves earlier entries in the list alone.
        const float sum = outer.xMin() + outer.xMax();
        for (int i = start; i < uvs.size; ++i) uvs[i].x = sum - uvs[i].x;
    }
    if (mFlip == Flip::Vertically || mFlip == Flip::Both) {
        const float sum = outer.yMin() + outer.yMax();
        for (int i = start; i < uvs.size; ++i) uvs[i].y = sum - uvs[i].y;
    }
    // Runs even when the switch added nothing; the start offset then equals the size of the vertex
    // list.
    if (onPostFill) onPostFill(this, start, verts, uvs, cols);
}

}  // namespace toolkit
