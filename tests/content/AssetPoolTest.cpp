// The asset pools: shared entries, joined asynchronous loads, idle expiry to the
// millisecond, sticky failures and the slow sweep over the five pools.
#include "content/AssetPool.h"

#include <gtest/gtest.h>

#include <map>

#include "AssetPoolFixture.h"
#include "content/AssetPool_SpriteAnim.h"
#include "content/AssetPool_Texture.h"
#include "engine/AnimationClip.h"
#include "engine/Time.h"

namespace {

using namespace contenttest;
using quillon::AssetBundleManager;
using quillon::AssetPool;
using quillon::AssetPoolManager;

class AssetPoolTest : public AssetPoolFixture {
protected:
    void WriteResources() override {
        WriteText(resources() / "tex/a.tex", RawTexture());
        WriteText(resources() / "tex/b.tex", RawTexture());
        WriteText(resources() / "mat/a.mat", R"({"shader": "Unlit/Transparent Colored", "mainTexture": "tex/a"})");
        WriteText(resources() / "tpl/a.prefab", R"({"name": "a"})");
        WriteText(resources() / "snd/a.wav", Wav(0.5f));
        WriteText(resources() / "anim/a.anim", R"({"length": 1})");
    }
};

TEST_F(AssetPoolTest, AnEntryIsSharedAndALoadInFlightIsJoined) {
    AssetPool* pool = AssetPoolManager::mTexturesPool;
    const AssetPool::CachePtr a = pool->Load("tex/a");
    ASSERT_TRUE(a);
    EXPECT_EQ(pool->Load("tex/a"), a);
    EXPECT_EQ(pool->LoadAsset<engine::Texture2D>("tex/a"), a->asset.get());
    EXPECT_EQ(pool->LoadAsset<engine::Material>("tex/a"), nullptr) << "not of that type";

    AssetPool::Cache* b = pool->LoadAsync("tex/b").get();
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->IsAsync());
    EXPECT_EQ(pool->LoadAsync("tex/b").get(), b);
    EXPECT_EQ(manager->mRequestsList.size(), 1u) << "the pending load goes on, no second request";
    EXPECT_EQ(AssetBundleManager::RequestCount(), 1);
    FramesUntil([&] { return !b->IsAsync(); });
    ASSERT_TRUE(b->IsDone());
    EXPECT_NE(b->asset.get(), nullptr);
    EXPECT_EQ(b->tick, AssetPool::Now());
    EXPECT_TRUE(manager->mRequestsList.empty());
    EXPECT_EQ(manager->mFreeRequests.size(), 1u) << "the record is recycled";
    EXPECT_EQ(AssetBundleManager::RequestCount(), 0) << "and the load released";

    // A user holding an entry the pool let go gets the asset back, adopted from the content layer.
    engine::Object* loaded = b->asset.get();
    b->Clear();
    EXPECT_FALSE(b->asset);
    EXPECT_TRUE(b->Load());
    EXPECT_EQ(b->asset.get(), loaded);

    // An asynchronous use of a name the content layer still holds adopts it and keeps tick 0.
    ASSERT_NE(AssetBundleManager::Load("mat/a"), nullptr);
    const AssetPool::CachePtr& m = AssetPoolManager::mMatrlsPool->LoadAsync("mat/a");
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->IsDone());
    EXPECT_EQ(m->tick, 0);
    EXPECT_FALSE(log.Has("[AssetPool]")) << log.Dump();
}

TEST_F(AssetPoolTest, AnEntryUnusedForExactlyItsLifeStaysAndOneMillisecondMoreGoesAtTheNextVisit) {
    // The materials pool is the second the sweep visits: not before 40 s, and these frames end at 120 s.
    AssetPool* pool = AssetPoolManager::mMatrlsPool;
    Frame();
    const AssetPool::CachePtr m = pool->Load("mat/a");
    ASSERT_TRUE(m);
    Frame(120.0f);
    EXPECT_EQ(pool->Mgr_CheckIdle(0), -1);
    EXPECT_TRUE(m->IsDone()) << "unused for exactly 120000 ms";
    Frame(0.001f);
    EXPECT_EQ(pool->Mgr_CheckIdle(0), 1) << "let go; the sweep goes on after it";
    EXPECT_EQ(m->mIsState, AssetPool::CacheState::None);
    EXPECT_FALSE(m->asset);
    EXPECT_TRUE(m->Load()) << "loads again on its next use";
    EXPECT_TRUE(m->IsDone());

    // The texture pool's entries live 100000 ms.
    const AssetPool::CachePtr t = AssetPoolManager::mTexturesPool->Load("tex/a");
    Frame(100.0f);
    EXPECT_EQ(AssetPoolManager::mTexturesPool->Mgr_CheckIdle(0), -1);
    Frame(0.001f);
    EXPECT_EQ(AssetPoolManager::mTexturesPool->Mgr_CheckIdle(0), 1);
    EXPECT_FALSE(t->IsDone());
}

TEST_F(AssetPoolTest, ANameThatFailedGivesNullWithoutANewLineAlsoAfterClear) {
    AssetPool* pool = AssetPoolManager::mTexturesPool;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pool->Load("tex/none"), nullptr);
        EXPECT_EQ(pool->LoadAsync("tex/none"), nullptr);
        EXPECT_EQ(pool->LoadAsset<engine::Texture2D>("tex/none"), nullptr);
        AssetPoolManager::Clear();
    }
    EXPECT_EQ(log.Count("[AssetPool] failed load asset tex/none"), 1) << log.Dump();

    // An asynchronous load that ends without an asset fails the entry without a line of the pool's.
    AssetPool::Cache* late = pool->LoadAsync("tex/later").get();
    ASSERT_NE(late, nullptr);
    FramesUntil([&] { return !late->IsAsync(); });
    EXPECT_TRUE(late->IsFail());
    EXPECT_EQ(pool->LoadAsync("tex/later"), nullptr);
    EXPECT_FALSE(log.Has("[AssetPool] failed load asset tex/later"));

    // The sweep drops failed entries from its list; they stay findable by name.
    ASSERT_EQ(pool->mCacheList.size(), 2u);
    EXPECT_EQ(pool->Mgr_CheckIdle(0), 0);
    EXPECT_EQ(pool->Mgr_CheckIdle(0), 0);
    EXPECT_TRUE(pool->mCacheList.empty());
    EXPECT_EQ(pool->Mgr_CheckIdle(0), -1);
    ASSERT_TRUE(pool->Find("tex/none"));
    EXPECT_TRUE(pool->Find("tex/none")->IsFail());
    EXPECT_EQ(pool->Load("tex/none"), nullptr);
}

TEST_F(AssetPoolTest, TheSweepVisitsOnePoolEveryTenSecondsThenAsksTheEngineToUnload) {
    ASSERT_EQ(manager->mPoolsList.size(), 5u);
    const char* names[] = {"tpl/a", "mat/a", "snd/a", "tex/a", "anim/a"};
    std::vector<AssetPool::CachePtr> entries;
    for (size_t i = 0; i < 5; ++i) {
        AssetPool* pool = manager->mPoolsList[i];
        pool->mAssetLife = 0;  // expired once a millisecond has passed
        entries.push_back(pool->Load(names[i]));
        ASSERT_TRUE(entries.back()) << names[i];
    }
    EXPECT_EQ(manager->mPoolsList[2], AssetPoolManager::mSoundsPool);
    EXPECT_EQ(manager->mPoolsList[4], AssetPoolManager::mSpritesAnimPool);

    engine::Resources::Reset();
    std::vector<double> goneAt(5, -1);
    double unloadAt = -1;
    for (int frame = 0; frame < 400 && unloadAt < 0; ++frame) {
        Frame(0.25f);
        const double now = engine::Time::realtimeSinceStartup();
        for (size_t i = 0; i < 5; ++i) {
            if (goneAt[i] < 0 && !entries[i]->IsDone()) goneAt[i] = now;
        }
        if (engine::Resources::unloadCount() > 0) unloadAt = now;
    }
    EXPECT_GE(goneAt[0], 30.0) << "no pool is visited in the first 30 s";
    for (size_t i = 1; i < 5; ++i) {
        EXPECT_GE(goneAt[i] - goneAt[i - 1], 10.0) << names[i];
        EXPECT_LE(goneAt[i] - goneAt[i - 1], 10.5) << names[i];
    }
    EXPECT_GE(unloadAt - goneAt[4], 10.0);
    EXPECT_LE(unloadAt - goneAt[4], 10.5);
    EXPECT_EQ(engine::Resources::unloadCount(), 1);

    // While a scene loads every pool is passed over.
    quillon::SceneLoad::mIsLoadScene = true;
    for (size_t i = 0; i < 5; ++i) ASSERT_TRUE(entries[i]->Load());
    Frames(260, 0.25f);
    for (size_t i = 0; i < 5; ++i) EXPECT_TRUE(entries[i]->IsDone()) << names[i];
    quillon::SceneLoad::mIsLoadScene = false;
    Frames(260, 0.25f);
    for (size_t i = 0; i < 5; ++i) EXPECT_FALSE(entries[i]->IsDone()) << names[i] << ", once it is safe";
}

}  // namespace
