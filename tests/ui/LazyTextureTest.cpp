// LazyTexture: its geometry over textures of odd and even sizes, its loads through the
// texture pool (synchronous, asynchronous, without a pool) and the name it gives back;
// the lazy atlas's failed loads and unloads without a loaded material.
#include "ui/LazyTexture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "WidgetFixture.h"
#include "content/AssetPool_Texture.h"
#include "engine/GameObject.h"
#include "toolkit/ToolkitAtlas.h"

namespace {

using engine::GameObject;
using engine::Object;
using engine::Rect;
using engine::Vector4;
using quillon::AssetBundleManager;
using quillon::AssetPoolManager;
using quillon::LazyTexture;
using State = quillon::LazyTexture::State;
using toolkit::Flip;
using toolkit::SpriteType;

// Builds small lazy textures on the fixture's panel, over raw textures written to the test
// resources. The sizes are chosen for their parity and proportions: 101 × 64, 101 × 63, 200 × 100
// and 100 × 100.
class LazyTextureTest : public uitest::WidgetTest {
protected:
    void WriteResources() override {
        WidgetTest::WriteResources();
        const struct {
            const char* name;
            uint8_t w, h;
        } textures[] = {{"t101x64", 101, 64}, {"t101x63", 101, 63}, {"t200x100", 200, 100}, {"t100x100", 100, 100}};
        for (const auto& t : textures) {
            contenttest::WriteText(resources() / "tex" / (std::string(t.name) + ".tex"), contenttest::RawTexture(t.w, t.h));
        }
        // A material over one of those textures, for the lazy atlas to load by name.
        contenttest::WriteText(resources() / "mat" / "atlas.mat",
                               R"({"shader": "Unlit/Transparent Colored", "mainTexture": "tex/t100x100"})");
    }

    // Mode and size are set before the name, since setting the name is what makes the widget Dirty
    // and asks for a load.
    LazyTexture* Make(const std::string& uri, int w = 100, int h = 100, bool async = false) {
        auto* t = GameObject::Create("lazy", panel->gameObject())->AddComponent<LazyTexture>();
        t->set_async(async);
        t->SetDimensions(w, h);
        t->set_fileUri(uri);
        return t;
    }
    // Frames until the widget is drawn again after its repaint.
    void Settle() { Frames(3); }
};

TEST_F(LazyTextureTest, GeometryFollowsTheTextureSize) {
    struct Case {
        const char* what;
        const char* uri;
        int w, h;
        Flip flip;
        bool fixedAspect, samplingOffset, pixelPerfect;
        Rect uvRect;
        // An odd texture side gives up one texel at the drawn scale. For 101 texels over 202 units
        // a texel is 2 units, so the right edge moves from 101 to 99; flipped, the left edge moves
        // from -101 to -99 instead. Pixel perfect, 101 × 63 becomes 102 × 64, and the edges lose
        // 102 / 101 and 64 / 63.
        Vector4 dimensions;                 // left, bottom, right, top after the update
        // Fixed aspect fits a 2:1 texture into a 100 × 100 widget as 100 × 50, which leaves the
        // middle half of the height: 0.25 to 0.75.
        std::optional<Vector4> drawRegion;  // when checked
        // The same rectangle of height 0.5 gives 0 to 0.5 without the sampling offset. With it,
        // the range is 0.5 to 1, drawn in at both ends by one texel of 1 / 100: 0.51 to 0.99.
        float vMin, vMax;                   // vertical texture coordinates of the fill
    } cases[] = {
        {"odd width loses a texel on the right", "tex/t101x64", 202, 128, Flip::Nothing, false, false, false,
         {0, 0, 1, 1}, {-101, -64, 99, 64}, std::nullopt, 0, 1},
        {"flipped, on the left", "tex/t101x64", 202, 128, Flip::Horizontally, false, false, false, {0, 0, 1, 1},
         {-99, -64, 101, 64}, std::nullopt, 0, 1},
        {"pixel perfect rounds up to even", "tex/t101x63", 10, 10, Flip::Nothing, false, false, true, {0, 0, 1, 1},
         {-51, -32, 51 - 102.0f / 101, 32 - 64.0f / 63}, std::nullopt, 0, 1},
        {"fixed aspect keeps the proportions", "tex/t200x100", 100, 100, Flip::Nothing, true, false, false,
         {0, 0, 1, 1}, {-50, -25, 50, 25}, Vector4{0, 0.25f, 1, 0.75f}, 0, 1},
        {"upper half inset by a texel", "tex/t100x100", 100, 100, Flip::Nothing, false, true, false, {0, 0, 1, 0.5f},
         {-50, -50, 50, 50}, std::nullopt, 0.51f, 0.99f},
        {"lower half", "tex/t100x100", 100, 100, Flip::Nothing, false, false, false, {0, 0, 1, 0.5f},
         {-50, -50, 50, 50}, std::nullopt, 0, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LazyTexture* t = Make(c.uri, c.w, c.h);
        t->set_flip(c.flip);
        t->set_fixedAspect(c.fixedAspect);
        t->set_samplingOffset(c.samplingOffset);
        t->set_uvRect(c.uvRect);
        // The new size is checked before a frame has run, so MakePixelPerfect has to find out the
        // texture's size itself. It replaces the 10 × 10 given in the table.
        if (c.pixelPerfect) {
            t->MakePixelPerfect();
            EXPECT_EQ(t->width(), 102);
            EXPECT_EQ(t->height(), 64);
        }
        Settle();
        ASSERT_EQ(t->state(), State::Done);
        ASSERT_NE(t->mainTexture(), nullptr);
        const Vector4 d = t->drawingDimensions();
        EXPECT_NEAR(d.x, c.dimensions.x, 1e-4);
        EXPECT_NEAR(d.y, c.dimensions.y, 1e-4);
        EXPECT_NEAR(d.z, c.dimensions.z, 1e-4);
        EXPECT_NEAR(d.w, c.dimensions.w, 1e-4);
        if (c.drawRegion) {
            EXPECT_EQ(t->drawRegion(), *c.drawRegion);
        }
        const auto& uvs = t->geometry.uvs;
        // Four coordinates mean one plain quad, so the lowest and highest v describe the whole
        // fill.
        ASSERT_EQ(uvs.size, 4);
        float lo = 1, hi = 0;
        for (int i = 0; i < uvs.size; ++i) {
            lo = std::min(lo, uvs.buffer[i].y);
            hi = std::max(hi, uvs.buffer[i].y);
        }
        EXPECT_NEAR(lo, c.vMin, 1e-5);
        EXPECT_NEAR(hi, c.vMax, 1e-5);
        // Removed at once, so the next case has the panel to itself.
        Object::DestroyImmediate(t->gameObject());
    }
}

TEST_F(LazyTextureTest, SynchronousWidgetsLoadOnceAndGiveTheirNameBackWhenDestroyed) {
    LazyTexture* a = Make("tex/t100x100");
    // A second widget with the same name, to show that the pool shares one entry and one texture
    // between them.
    LazyTexture* b = Make("tex/t100x100");
    Settle();
    ASSERT_TRUE(a->cache());
    EXPECT_EQ(a->cache(), b->cache()) << "one pool entry for both";
    ASSERT_NE(a->mainTexture(), nullptr);
    EXPECT_EQ(a->mainTexture(), b->mainTexture());
    ASSERT_NE(a->drawCall(), nullptr);
    EXPECT_EQ(a->drawCall()->mainTexture(), a->mainTexture());

    // Taken after both widgets have loaded, so a further load would show as a difference.
    const int32_t loads = AssetBundleManager::mLoadCount;
    a->set_fileUri("tex/t100x100");
    EXPECT_EQ(a->state(), State::Done) << "the same name asks for nothing";
    Settle();
    EXPECT_EQ(AssetBundleManager::mLoadCount, loads) << "nothing loaded again";
    a->set_fileUri("tex/missing");
    // A different name makes the widget Dirty immediately, while the repeated one above left it
    // Done.
    EXPECT_EQ(a->state(), State::Dirty);
    Settle();
    EXPECT_EQ(a->state(), State::Done);
    EXPECT_EQ(a->mainTexture(), nullptr) << "a name the pool cannot load draws nothing";
    // The failed load also has to clear the quad left from the earlier texture.
    EXPECT_EQ(a->geometry.verts.size, 0);

    // `a` has moved on to another name by now, which leaves `b` as the widget still using this
    // one. Its destruction must leave the name among the pool's assets.
    Object::DestroyImmediate(b->gameObject());
    const auto& offered = AssetPoolManager::mTexturesPool->mAllAssets;
    EXPECT_NE(std::find(offered.begin(), offered.end(), "tex/t100x100"), offered.end());
}

TEST_F(LazyTextureTest, AsynchronousWidgetsDrawNothingUntilLoadedThenRepaintOnce) {
    int fills = 0;
    LazyTexture* t = Make("tex/t200x100", 100, 100, true);
    // Hooked up before the first frame, so a premature fill without a texture would be counted
    // too.
    t->onPostFill = [&fills](toolkit::Widget*, int, auto&, auto&, auto&) { ++fills; };
    Frames();
    EXPECT_EQ(t->state(), State::Async);
    EXPECT_EQ(t->mainTexture(), nullptr);
    // The wait is bounded because an asynchronous load takes a varying number of frames.
    EXPECT_LT(FramesUntil([t] { return t->state() == State::Done; }), 20);
    // Extra frames give a needless second repaint time to happen before the count is checked.
    Frames(5);
    EXPECT_EQ(fills, 1) << "filled once, with the texture";
    ASSERT_NE(t->drawCall(), nullptr);
    EXPECT_NE(t->drawCall()->mainTexture(), nullptr);

    // Enabled again: it looks at its entry once more.
    t->set_enabled(false);
    t->set_enabled(true);
    // Enabling goes back to Async even though the texture is already there. The entry is loaded,
    // so a single frame is enough to reach Done.
    EXPECT_EQ(t->state(), State::Async);
    Frames();
    EXPECT_EQ(t->state(), State::Done);
}

TEST_F(LazyTextureTest, WithoutATexturePoolWidgetsEndDoneAndDrawNothing) {
    // Destroying the manager takes the texture pool with it, which the next line confirms before
    // the widgets are made.
    Object::DestroyImmediate(manager->gameObject());
    ASSERT_EQ(AssetPoolManager::mTexturesPool, nullptr);
    // Both modes must finish as Done: an asynchronous widget waiting for a pool that does not
    // exist would otherwise stay in Async.
    for (bool async : {false, true}) {
        LazyTexture* t = Make("tex/t100x100", 100, 100, async);
        Settle();
        EXPECT_EQ(t->state(), State::Done) << async;
        EXPECT_FALSE(t->cache());
        EXPECT_EQ(t->mainTexture(), nullptr);
        EXPECT_EQ(t->geometry.verts.size, 0);
        Object::DestroyImmediate(t->gameObject());  // nothing to give back to
    }
}

TEST_F(LazyTextureTest, ALazyAtlasWhoseLoadFailedWaitsForANewName) {
    auto* atlas = GameObject::Create("atlas")->AddComponent<toolkit::ToolkitAtlas>();
    atlas->mLazy = true;
    EXPECT_FALSE(atlas->UnloadData()) << "nothing loaded: no weak reference to follow";
    EXPECT_FALSE(atlas->Unload());
    atlas->set_fileUri("mat/missing");
    EXPECT_EQ(atlas->GetMaterial(), nullptr);
    // Counted after the first failure, so the second GetMaterial would raise it if it tried again.
    // The failure is remembered until the name changes.
    const int32_t loads = AssetBundleManager::mLoadCount;
    EXPECT_EQ(atlas->GetMaterial(), nullptr);
    EXPECT_EQ(AssetBundleManager::mLoadCount, loads) << "no second try";
    // A new name lifts the remembered failure, and the next GetMaterial loads.
    atlas->set_fileUri("mat/atlas");
    ASSERT_NE(atlas->GetMaterial(), nullptr);
    EXPECT_NE(atlas->GetTexture(), nullptr);
    EXPECT_TRUE(atlas->UnloadData());
    EXPECT_FALSE(atlas->UnloadData()) << "already unloaded";
    // After the unload GetTexture returns null; it does not load the material again by itself.
    EXPECT_EQ(atlas->GetTexture(), nullptr);
}

}  // namespace
