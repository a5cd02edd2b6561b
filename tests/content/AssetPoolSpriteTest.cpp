// The sprite pool: sprites by atlas and name, warnings for a missing atlas on every try,
// and atlases forgotten after 200 s without use, one per 33-s sweep.
#include "content/AssetPoolSprite.h"

#include <gtest/gtest.h>

#include "AssetPoolFixture.h"
#include "tween/Tweens.h"
#include "ui/OrlUI2DParent.h"

namespace {

using namespace contenttest;
using quillon::AssetBundleManager;
using quillon::AssetPoolSprite;

// Puts two atlas prefabs and the sprite pool on top of the shared pools. Both prefabs carry the
// same sheet, inner name included, so "icons" and "more" differ just in resource path, and that
// path is what the pool files them under.
class AssetPoolSpriteTest : public AssetPoolFixture {
protected:
    void WriteResources() override {
        // The rects are four numbers a sprite: star is 0,0,2,2 and coin 2,0,2,2. Together they
        // need a texture 4 wide and 2 high.
        WriteText(resources() / "tex/icons.tex", RawTexture(4, 2));
        const char* atlas = R"({"name": "icons", "components": [{"type": "Quillon.PackedSpriteSheet",
            "spriteTexture": {"asset": "tex/icons"}, "spriteNames": ["star", "coin"], "spriteRects": [0, 0, 2, 2, 2, 0, 2, 2]}]})";
        WriteText(resources() / "addons/atlas/icons.prefab", atlas);
        WriteText(resources() / "addons/atlas/more.prefab", atlas);
    }
    void SetUp() override {
        quillon::OrlUI2DParent::RegisterClasses();
        AssetPoolFixture::SetUp();
        tween::Tweens::Init(true, true, tween::LogBehaviour::ErrorsOnly);
        AssetPoolSprite::Init();
        sprites = AssetPoolSprite::mInstance.get();
    }
    void TearDown() override {
        // The player goes before the tweens are reset. The base TearDown resets it again, which
        // does nothing on an empty pointer.
        player.reset();
        tween::Tweens::Reset();
        AssetPoolFixture::TearDown();
    }

    AssetPoolSprite* sprites = nullptr;
};

TEST_F(AssetPoolSpriteTest, SpritesComeByAtlasAndNameAndAMissingAtlasWarnsOnEveryTry) {
    engine::Sprite* star = AssetPoolSprite::GetSprite("icons", "star");
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(star->name(), "star");
    EXPECT_EQ(star->texture(), AssetBundleManager::GetAsset("tex/icons"));
    EXPECT_EQ(star->rect().width, 2);
    quillon::PackedSpriteSheet* sheet = sprites->GetAtlas("icons");
    EXPECT_EQ(AssetPoolSprite::GetSprite("icons", "coin"), sheet->GetSprite("coin")) << "the atlas loads once";
    EXPECT_EQ(AssetPoolSprite::GetSprite("icons", "moon"), nullptr);
    EXPECT_FALSE(log.Has("GetAtlas[")) << "a sprite an atlas lacks gives null quietly";

    // A failed atlas is not remembered: the counts reach 1, then 2, with two lines a try, one for
    // the atlas and one for the sprite.
    for (int i = 1; i <= 2; ++i) {
        EXPECT_EQ(AssetPoolSprite::GetSprite("nope", "star"), nullptr);
        EXPECT_EQ(log.Count("GetAtlas[nope] is not found!"), i) << log.Dump();
        EXPECT_EQ(log.Count("GetAtlas[nope] try sprite star is not found!"), i);
    }
    const auto& lines = log.lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(lines[lines.size() - 2].text.find("GetAtlas[nope] is not found!"), std::string::npos) << "first";
}

TEST_F(AssetPoolSpriteTest, AnAtlasUnusedForMoreThan200SecondsIsForgottenOneASweep) {
    ASSERT_NE(sprites->GetAtlas("icons"), nullptr);
    ASSERT_NE(sprites->GetAtlas("more"), nullptr);
    engine::Ref<engine::GameObject> parked = sprites->mTPSpritesDic.at("icons").mGameObject;
    ASSERT_TRUE(parked);
    EXPECT_FALSE(parked->activeSelf());

    // The limit is strict: at 200000 ms both atlases stay, at 200001 ms both are overdue. Calling
    // the sweep by hand shows that it still takes them one by one.
    Frame(200.0f);
    sprites->DoUpdateQueue();
    EXPECT_EQ(sprites->mTPSpritesDic.size(), 2u) << "unused for exactly 200000 ms";
    Frame(0.001f);
    sprites->DoUpdateQueue();
    EXPECT_EQ(sprites->mTPSpritesDic.size(), 1u) << "at most one a sweep";
    sprites->DoUpdateQueue();
    EXPECT_TRUE(sprites->mTPSpritesDic.empty());

    // The sweep runs by itself every 33 s; a use loads the atlas again.
    ASSERT_NE(sprites->GetAtlas("icons"), nullptr);
    // After 200 steps of 1 s the atlas is exactly at the limit and stays. Another 34 s is longer
    // than one sweep interval, so a sweep falls past the limit wherever the interval began.
    Frames(200, 1.0f);
    EXPECT_EQ(sprites->mTPSpritesDic.size(), 1u);
    Frames(34, 1.0f);
    EXPECT_TRUE(sprites->mTPSpritesDic.empty());
}

TEST_F(AssetPoolSpriteTest, AnAtlasLoadedAgainAfterTheEngineDestroyedItCountsAsJustUsed) {
    ASSERT_NE(sprites->GetAtlas("icons"), nullptr);
    // This kills the object behind the entry, not the entry. The 300 s that follow put its first
    // use far past the limit, so it outlives the sweep only if the reload renews the time of use.
    engine::Object::DestroyImmediate(sprites->mTPSpritesDic.at("icons").mGameObject.get());
    Frame(300.0f);
    ASSERT_NE(sprites->GetAtlas("icons"), nullptr);
    sprites->DoUpdateQueue();
    ASSERT_EQ(sprites->mTPSpritesDic.count("icons"), 1u) << "the sweep forgot the atlas it had just loaded";
    EXPECT_NE(sprites->mTPSpritesDic.at("icons").mSprites.get(), nullptr);
}

}  // namespace
