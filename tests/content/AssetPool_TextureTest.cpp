// The texture pool: lazy atlases unloaded while nothing draws their textures, alone or
// by shared texture; offered textures dropped, destroyed when the content layer made them
// from a raw package texture; and the pacing that keeps all of it from running while
// content loads.
#include "content/AssetPool_Texture.h"

#include <gtest/gtest.h>

#include "AssetPoolFixture.h"
#include "toolkit/Panel.h"
#include "toolkit/Sprite.h"
#include "toolkit/Texture.h"
#include "toolkit/ToolkitAtlas.h"
#include "toolkit/ToolkitDrawCall.h"

namespace {

using namespace contenttest;
using quillon::AssetBundleManager;
using quillon::AssetPool;
using quillon::AssetPool_Texture;
using quillon::AssetPoolManager;

// More than two pacing delays of 300 frames: the first tick after a load only notes it.
constexpr int kTwoTicks = 700;

// Gives the pool's clean-up something to choose between: atlases with a texture each, two atlases
// on one texture, and textures from a package and from an engine bundle. The tests set what is
// drawn, run enough frames for the pool's ticks, then read the log and the pool's lists.
class AssetPool_TextureTest : public AssetPoolFixture {
protected:
    void WriteResources() override {
        for (const char* n : {"1", "2", "3", "4", "5", "shared"}) {
            WriteText(resources() / "tex" / (std::string(n) + ".tex"), RawTexture());
        }
        for (const char* n : {"1", "2", "3", "4", "5"}) {
            WriteText(resources() / "mat" / (std::string(n) + ".mat"),
                      std::string(R"({"shader": "Unlit/Transparent Colored", "mainTexture": "tex/)") + n + "\"}");
        }
        // Two materials over one texture: drawing through s1 keeps the texture of s2 in use as
        // well.
        for (const char* n : {"s1", "s2"}) {
            WriteText(resources() / "mat" / (std::string(n) + ".mat"),
                      R"({"shader": "Unlit/Transparent Colored", "mainTexture": "tex/shared"})");
        }
        // One file for each round of the pacing test, so that every round asks for a name not
        // loaded before.
        for (int i = 0; i < 12; ++i) WriteText(resources() / "txt" / (std::to_string(i) + ".txt"), "x");
        // A raw texture of a package and a texture of an engine bundle.
        WritePackage(assets() / "base.lumo3", {{"t/raw", RawTexture(), 2}, {"t/drawn", RawTexture(), 2}});
        WriteText(resources() / "lumo3_idx.txt", "base.lumo3");
        // The same pixels as the package's textures, so a different outcome can come only from
        // where the texture was loaded.
        WriteFile(assets() / "ab.bytes", BundleBytes({{"Assets/Data/t/bundled.tex", RawTexture(),
                                                       engine::AssetKind::Texture2D}}));
        WriteText(resources() / "ab_idx.txt", "ab.bytes");
    }
    void SetUp() override {
        AssetPoolFixture::SetUp();
        pool = AssetPoolManager::mTexturesPool;
        panel = engine::GameObject::Create("Panel")->AddComponent<toolkit::Panel>();
        Frame(30.0f);  // the pool's tick starts once its routine has found the pools
    }

    // Nothing is loaded here. The material comes with the first GetMaterial or the first draw, and
    // that is also when the atlas registers with the pool.
    toolkit::ToolkitAtlas* LazyAtlas(const std::string& name, const std::string& material) {
        auto* atlas = engine::GameObject::Create(name)->AddComponent<toolkit::ToolkitAtlas>();
        atlas->mLazy = true;
        atlas->set_fileUri(material);
        atlas->AddSprite({"box", 0, 0, 2, 2});
        return atlas;
    }
    // A sprite of the atlas on screen: drawing it loads the atlas's material.
    void Show(toolkit::ToolkitAtlas* atlas) {
        // The sprite hangs under the panel so that it gets drawn. A frame has to run before its
        // texture counts as active.
        auto* s = engine::GameObject::Create("sprite", panel->gameObject())->AddComponent<toolkit::Sprite>();
        s->set_atlas(atlas);
        s->set_spriteName("box");
        s->SetDimensions(10, 10);
    }

    AssetPool_Texture* pool = nullptr;
    toolkit::Panel* panel = nullptr;
};

TEST_F(AssetPool_TextureTest, OnePassUnloadsTheLazyAtlasesNotDrawnOnceLoadsHaveStopped) {
    toolkit::ToolkitAtlas* drawn = LazyAtlas("drawn", "mat/1");
    toolkit::ToolkitAtlas* idle2 = LazyAtlas("idle2", "mat/2");
    toolkit::ToolkitAtlas* idle3 = LazyAtlas("idle3", "mat/3");
    Show(drawn);
    ASSERT_NE(idle2->GetMaterial(), nullptr);
    ASSERT_NE(idle3->GetMaterial(), nullptr);
    Frame();
    ASSERT_TRUE(toolkit::ToolkitDrawCall::CheckActiveTexture(drawn->GetTexture()));
    // The atlas registered when it was drawn, so this second call must change neither the list nor
    // the log.
    pool->RegisterLazyAtlas(drawn);
    EXPECT_EQ(pool->mAllWeakAtlas.size(), 3u) << "registered once while it lives";
    EXPECT_EQ(log.Count("AssetPool_Texture ToolkitAtlas Register: "), 3) << log.Dump();

    // A load between every two ticks keeps the pool from unloading anything.
    for (int i = 0; i < 12; ++i) {
        ASSERT_NE(AssetBundleManager::Load("txt/" + std::to_string(i)), nullptr);
        Frames(150);
    }
    EXPECT_FALSE(log.Has("ToolkitAtlas Unload")) << log.Dump();
    EXPECT_EQ(pool->mAllWeakAtlas.size(), 3u);

    // With no more loads, one tick notes the last of them and the next unloads. Both idle atlases
    // go in that single pass.
    Frames(kTwoTicks);
    EXPECT_EQ(log.Count("AssetPool_Texture ToolkitAtlas Unload: idle2"), 1) << log.Dump();
    EXPECT_EQ(log.Count("AssetPool_Texture ToolkitAtlas Unload: idle3"), 1);
    EXPECT_EQ(log.Count("ToolkitAtlas Unload"), 2);
    ASSERT_EQ(pool->mAllWeakAtlas.size(), 1u);
    EXPECT_EQ(pool->mAllWeakAtlas[0].get(), drawn);
    EXPECT_EQ(idle2->GetTexture(), nullptr);
    // A direct Unload makes the same check as the pass: it refuses and leaves the texture in
    // place.
    EXPECT_FALSE(drawn->Unload()) << "its texture is drawn";
    EXPECT_NE(drawn->GetTexture(), nullptr);

    // The next use loads the material again and registers the atlas again.
    ASSERT_NE(idle2->GetMaterial(), nullptr);
    EXPECT_NE(idle2->GetTexture(), nullptr);
    EXPECT_EQ(log.Count("AssetPool_Texture ToolkitAtlas Register: idle2"), 2);
    EXPECT_EQ(pool->mAllWeakAtlas.size(), 2u);
}

TEST_F(AssetPool_TextureTest, WithManyLazyAtlasesThoseSharingADrawnTextureStayAndTheRestGoInOnePass) {
    std::vector<toolkit::ToolkitAtlas*> idle;
    for (const char* n : {"1", "2", "3", "4", "5"}) idle.push_back(LazyAtlas(std::string("idle") + n, std::string("mat/") + n));
    toolkit::ToolkitAtlas* s1 = LazyAtlas("shared1", "mat/s1");
    toolkit::ToolkitAtlas* s2 = LazyAtlas("shared2", "mat/s2");
    // s1 is shown but not yet loaded; its material comes with the frame below. s2 loads through
    // GetMaterial before that frame, which is why it stands first in the list.
    Show(s1);
    for (toolkit::ToolkitAtlas* a : idle) ASSERT_NE(a->GetMaterial(), nullptr);
    ASSERT_NE(s2->GetMaterial(), nullptr);
    Frame();
    ASSERT_EQ(s1->GetTexture(), s2->GetTexture());
    ASSERT_EQ(pool->mAllWeakAtlas.size(), 7u);

    Frames(kTwoTicks);
    EXPECT_EQ(log.Count("AssetPool_Texture ToolkitAtlas Unload: idle"), 5) << log.Dump();
    // The total equals the count for the idle ones, so neither shared atlas was unloaded, although
    // nothing draws s2 itself.
    EXPECT_EQ(log.Count("ToolkitAtlas Unload"), 5);
    ASSERT_EQ(pool->mAllWeakAtlas.size(), 2u);
    EXPECT_EQ(pool->mAllWeakAtlas[0].get(), s2) << "registered before the drawn one loaded its material";
    EXPECT_EQ(pool->mAllWeakAtlas[1].get(), s1);
    for (toolkit::ToolkitAtlas* a : idle) EXPECT_EQ(a->GetTexture(), nullptr);
    EXPECT_NE(s2->GetTexture(), nullptr);
    EXPECT_TRUE(AssetPool_Texture::mCacheToolkitAtlasDic.empty()) << "every pass starts without records";
}

TEST_F(AssetPool_TextureTest, AnOfferedTextureIsDroppedAndDestroyedOnlyWhenMadeFromARawPackageTexture) {
    struct Case {
        const char* name;
        bool drawn;
        bool destroyed;
    } cases[] = {
        {"t/raw", false, true},
        {"t/bundled", false, false},
        {"t/drawn", true, false},
    };
    // An undrawn package texture leaves the pool and is destroyed; an undrawn bundle texture
    // leaves the pool but lives on; a drawn one keeps both entry and texture. The drawn one is a
    // package texture too, so only the drawing spares it.
    for (const Case& c : cases) {
        const AssetPool::CachePtr entry = pool->Load(c.name);
        ASSERT_TRUE(entry) << c.name;
        // The reference reads as null once the engine destroys the texture, even while it is held
        // here; the check of destroyed below relies on that.
        engine::Ref<engine::Texture2D> tex = static_cast<engine::Texture2D*>(entry->asset.get());
        if (c.drawn) {
            auto* w = engine::GameObject::Create("tex", panel->gameObject())->AddComponent<toolkit::Texture>();
            w->set_mainTexture(tex.get());
            w->SetDimensions(10, 10);
        }
        pool->Add(c.name);
        pool->Add(c.name);
        EXPECT_EQ(pool->mAllAssets.size(), 1u) << "offered once";
        Frames(kTwoTicks);
        // The offer is used up in all three cases. A texture that was drawn at that pass has to be
        // offered again to be considered later.
        EXPECT_TRUE(pool->mAllAssets.empty()) << c.name;
        EXPECT_EQ(!tex, c.destroyed) << c.name;
        EXPECT_EQ(entry->IsDone(), c.drawn) << c.name << ": dropped from the pool unless drawn";
        EXPECT_EQ(log.Count(std::string("AssetPool_Texture Object.Destroy: ") + c.name), c.destroyed ? 1 : 0)
            << log.Dump();
    }
}

}  // namespace
