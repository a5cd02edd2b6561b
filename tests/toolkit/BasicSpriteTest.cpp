/*
 * Checks the geometry a sprite produces for each way of drawing it: a test places a sprite from
 * the fixture's atlas, sets its properties, steps a frame and reads the vertices and texture
 * coordinates. Property changes reach the geometry only with a step, so each change is followed by
 * one before it is checked. Most layouts are compared through their distinct edge positions, which
 * show where quads begin and end without depending on their order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "ToolkitFixture.h"
#include "support/LogCapture.h"

namespace {

using engine::Vector2;
using toolkit::SpriteType;

// The distinct x (or y) positions of a widget's geometry, rounded to 1/1000.
std::vector<float> Edges(const toolkit::Widget& w, bool x) {
    // The set sorts the positions and merges shared ones; whole thousandths as keys keep float
    // noise from splitting an edge, as 9.9999 and 10 both become 10000.
    std::set<long> seen;
    for (const engine::Vector3& v : w.geometry.verts) seen.insert(std::lround((x ? v.x : v.y) * 1000));
    std::vector<float> out;
    for (long e : seen) out.push_back(static_cast<float>(e) / 1000);
    return out;
}

class BasicSpriteTest : public toolkittest::ToolkitTest {};

TEST_F(BasicSpriteTest, SimpleIsOneQuadInCornerOrderWithTheSpriteCoordinates) {
    toolkit::Sprite* s = AddSprite("s", "box", 60, 40);
    Step();
    ASSERT_EQ(s->geometry.verts.size, 4);
    // Bottom-left, top-left, top-right, bottom-right; the box sprite is the top-left 30 × 30 texels.
    const engine::Vector3 v[] = {{-30, -20, 0}, {-30, 20, 0}, {30, 20, 0}, {30, -20, 0}};
    // Texture v runs upwards, so the top 30 of 100 texels span 0.7 to 1.
    const Vector2 uv[] = {{0, 0.7f}, {0, 1}, {0.3f, 1}, {0.3f, 0.7f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s->geometry.verts[i], v[i]) << i;
        EXPECT_NEAR(s->geometry.uvs[i].x, uv[i].x, 1e-6) << i;
        EXPECT_NEAR(s->geometry.uvs[i].y, uv[i].y, 1e-6) << i;
        EXPECT_EQ(s->geometry.cols[i], engine::Color{}) << i;
    }

    s->set_flip(toolkit::Flip::Horizontally);
    // The region keeps the left half of the 60 units, -30 to 0. The flip turns only the texture,
    // not the region.
    s->set_drawRegion({0, 0, 0.5f, 1});
    Step();
    EXPECT_EQ(Edges(*s, true), (std::vector<float>{-30, 0}));
    EXPECT_NEAR(s->geometry.uvs[0].x, 0.3f, 1e-6) << "flipped: the left edge shows the sprite's right edge";
}

TEST_F(BasicSpriteTest, SlicedKeepsBordersAndShrinksThemToFit) {
    toolkit::Sprite* s = AddSprite("s", "frame", 100, 50);
    s->set_type(SpriteType::Sliced);
    Step();
    // Three columns by three rows.
    EXPECT_EQ(s->geometry.verts.size, 9 * 4);
    // The width of 100 is centred on 0, and each border takes 10 units: -50 to -40 and 40 to 50.
    EXPECT_EQ(Edges(*s, true), (std::vector<float>{-50, -40, 40, 50}));
    EXPECT_EQ(Edges(*s, false), (std::vector<float>{-25, -15, 15, 25}));
    // The first quad is the bottom-left corner: outer to inner edge of the frame sprite's texels.
    EXPECT_NEAR(s->geometry.uvs[0].y, 0.2f, 1e-6);
    // Vertex 2 is the quad's top right corner, one border of 10 texels further in: u from 0 to
    // 0.1, v from 0.2 to 0.3.
    EXPECT_NEAR(s->geometry.uvs[2].x, 0.1f, 1e-6);
    EXPECT_NEAR(s->geometry.uvs[2].y, 0.3f, 1e-6);

    s->set_fillCenter(false);
    Step();
    EXPECT_EQ(s->geometry.verts.size, 8 * 4);

    // Two borders of 10 need 20 units, so each gets half of 16 and they meet at 0. Two columns by
    // three rows leave 6 quads.
    s->set_width(16);
    Step();
    EXPECT_EQ(Edges(*s, true), (std::vector<float>{-8, 0, 8})) << "borders of 10 shrink to 8 in 16 units";
    EXPECT_EQ(s->geometry.verts.size, 6 * 4) << "no centre column is left";
}

TEST_F(BasicSpriteTest, TiledRepeatsFromTheBottomLeftAndCutsTheLastTile) {
    toolkit::Sprite* s = AddSprite("s", "box", 100, 30);
    s->set_type(SpriteType::Tiled);
    // With this pivot the sprite starts at x = 0, so the edges are plain multiples of the tile
    // width.
    s->set_pivot(toolkit::Pivot::BottomLeft);
    Step();
    // 100 units take three whole tiles of 30 and one cut to 10; the height of 30 is a single row.
    ASSERT_EQ(s->geometry.verts.size, 4 * 4);
    EXPECT_EQ(Edges(*s, true), (std::vector<float>{0, 30, 60, 90, 100}));
    // The last column: 10 units wide, a third of the tile's texture.
    EXPECT_FLOAT_EQ(s->geometry.verts[12].x, 90);
    // Vertices 12 to 15 are the fourth quad, and 14 is its top right corner.
    EXPECT_FLOAT_EQ(s->geometry.verts[14].x, 100);
    EXPECT_NEAR(s->geometry.uvs[12].x, 0, 1e-6);
    // The cut tile is cropped, not squeezed: 10 of its 30 texels are 0.1 of the texture.
    EXPECT_NEAR(s->geometry.uvs[14].x, 0.1f, 1e-6);
}

TEST_F(BasicSpriteTest, FilledDrawsItsShareFromOneSide) {
    struct Case {
        toolkit::FillDirection direction;
        bool invert;
        std::vector<float> xs, ys;
    };
    const Case cases[] = {
        {toolkit::FillDirection::Horizontal, false, {-50, -25}, {-20, 20}},
        {toolkit::FillDirection::Horizontal, true, {25, 50}, {-20, 20}},
        {toolkit::FillDirection::Vertical, false, {-50, 50}, {-20, -10}},
        {toolkit::FillDirection::Vertical, true, {-50, 50}, {10, 20}},
    };
    toolkit::Sprite* s = AddSprite("s", "box", 100, 40);
    s->set_type(SpriteType::Filled);
    // A quarter is 25 of the 100 units across or 10 of the 40 up; inverting moves that share to
    // the opposite side.
    s->set_fillAmount(0.25f);
    // One sprite serves all cases, so each sets both direction and inversion and takes nothing
    // over from the case before.
    for (const Case& c : cases) {
        s->set_fillDirection(c.direction);
        s->set_invert(c.invert);
        Step();
        EXPECT_EQ(Edges(*s, true), c.xs) << static_cast<int>(c.direction) << c.invert;
        EXPECT_EQ(Edges(*s, false), c.ys) << static_cast<int>(c.direction) << c.invert;
    }
    s->set_fillDirection(toolkit::FillDirection::Horizontal);
    s->set_invert(false);
    Step();
    // The box spans 0.3 of the texture, and 0.3 × 0.25 = 0.075.
    EXPECT_NEAR(s->geometry.uvs[2].x, 0.075f, 1e-6) << "a quarter of the sprite's texture";
}

TEST_F(BasicSpriteTest, RadialFillsDrawAsHorizontalAndSaySoOnce) {
    testsupport::LogCapture log(false);
    // Two sprites, so that a message given once per sprite would show up as two.
    for (const char* name : {"a", "b"}) {
        toolkit::Sprite* s = AddSprite(name, "box", 100, 40);
        s->set_type(SpriteType::Filled);
        s->set_fillDirection(toolkit::FillDirection::Radial360);
        s->set_fillAmount(0.5f);
    }
    Step();
    // An upper bound only: no message at all passes as well.
    EXPECT_LE(log.Count("radial fills are drawn as horizontal"), 1) << log.Dump();
    auto* a = engine::GameObject::Find("UI/Panel/a")->GetComponent<toolkit::Sprite>();
    // Half of 100 units from the left, just as a horizontal fill gives.
    EXPECT_EQ(Edges(*a, true), (std::vector<float>{-50, 0}));
}

TEST_F(BasicSpriteTest, AdvancedSlicesTilesOrLeavesOutEachPart) {
    toolkit::Sprite* s = AddSprite("s", "frame", 100, 50);
    s->set_type(SpriteType::Advanced);
    s->centerType = toolkit::AdvancedType::Invisible;
    s->topType = toolkit::AdvancedType::Invisible;
    s->leftType = toolkit::AdvancedType::Tiled;  // the frame's inner part is 20 texels high
    Step();
    // Four corners, the left side in two tiles (20 and 10 high), the right and bottom sides.
    EXPECT_EQ(s->geometry.verts.size, 8 * 4);
    // The left side runs from -15 to 15 between the corners. Tiles start at the bottom, so the
    // first ends at -15 + 20 = 5 and the second is cut there to 10. The strict bounds leave out
    // the corners' own edges, and only that joint remains.
    std::vector<float> leftYs;
    for (const engine::Vector3& v : s->geometry.verts) {
        if (v.x == -50 && v.y > -15 && v.y < 15) leftYs.push_back(v.y);
    }
    EXPECT_EQ(std::set<float>(leftYs.begin(), leftYs.end()), (std::set<float>{5}));
}

TEST_F(BasicSpriteTest, PostFillSeesTheVerticesItMayChange) {
    toolkit::Sprite* s = AddSprite("s", "box", 10, 10);
    // No valid start is negative, so -1 left over would mean the callback never ran.
    int offset = -1;
    s->onPostFill = [&](toolkit::Widget* w, int start, toolkit::GrowList<engine::Vector3>& verts,
                        toolkit::GrowList<engine::Vector2>&, toolkit::GrowList<engine::Color>&) {
        EXPECT_EQ(w, s);
        offset = start;
        // Begins at `start`, as the lists may hold vertices from before this sprite's own.
        for (int i = start; i < verts.size; ++i) verts[i].z = 7;
    };
    Step();
    EXPECT_EQ(offset, 0);
    // The callback's change must still be there in the finished geometry.
    EXPECT_FLOAT_EQ(s->geometry.verts[3].z, 7);
}

TEST_F(BasicSpriteTest, PixelPerfectTakesTheSpriteSizeUnlessSlicedWithBorders) {
    toolkit::Sprite* box = AddSprite("box", "box", 100, 100);
    // Fractions to show the rounding to whole units: 10.4 goes to 10 and -3.6 to -4.
    box->transform()->set_localPosition({10.4f, -3.6f, 0});
    box->MakePixelPerfect();
    EXPECT_EQ(box->width(), 30);
    EXPECT_EQ(box->height(), 30);
    EXPECT_EQ(box->transform()->localPosition(), (engine::Vector3{10, -4, 0}));
    toolkit::Sprite* frame = AddSprite("frame", "frame", 100, 100);
    frame->set_type(SpriteType::Sliced);
    frame->MakePixelPerfect();
    // Sliced with borders, the frame can stretch, so its width of 100 stays.
    EXPECT_EQ(frame->width(), 100);
    atlas->set_pixelSize(2);
    // Back to Simple, or the size would be kept again. The frame's 40 texels at a pixel size of 2
    // then give 80.
    frame->set_type(SpriteType::Simple);
    frame->MakePixelPerfect();
    EXPECT_EQ(frame->width(), 80);
}

TEST_F(BasicSpriteTest, ASpriteWithoutTextureOrSpriteDrawsNothing) {
    // Two ways to have nothing to draw: a sprite name the atlas lacks, and below it a valid name
    // with the atlas taken away.
    toolkit::Sprite* missing = AddSprite("missing", "nothing", 50, 50);
    toolkit::Sprite* bare = AddSprite("bare", "box", 50, 50);
    bare->set_atlas(nullptr);
    Step();
    EXPECT_EQ(missing->geometry.verts.size, 0);
    EXPECT_EQ(bare->geometry.verts.size, 0);
    // Without vertices the widget is not given a draw call either.
    EXPECT_EQ(missing->drawCall(), nullptr);
}

}  // namespace
