/*
 * Exercises the object pool end to end on real prefab files: spawn, return, idle sweep and
 * respawn. The fixture writes two prefabs, starts the player, the catalogue and the pool manager,
 * and keeps a pointer to the manager's pool. Tests spawn and return through the extension
 * functions, then move the stepped clock, because ages grow and deferred destruction happens only
 * when a frame runs. CheckCacheIdle is mostly called by hand with an entry index, so that a sweep
 * happens at an exact age. The last test drives a separate asynchronous pool directly.
 */
#include <gtest/gtest.h>

#include "ContentFixture.h"
#include "content/AssetBundleManager.h"
#include "content/PrefabDestroyer.h"
#include "content/PrefabManager.h"
#include "content/PrefabPoolExtensions.h"
#include "content/PrefabPool_ObjectsPool.h"
#include "content/SceneLoad.h"
#include "engine/Player.h"
#include "engine/Time.h"
#include "support/AllocationCounter.h"

namespace {

using namespace contenttest;
using engine::GameObject;
using quillon::PrefabManager;
using quillon::PrefabPool;
using quillon::PrefabPoolExtensions;

constexpr const char* kBubble = "addons/briskos/Bubble";  // carries a PrefabDestroyer
constexpr const char* kPlain = "addons/briskos/Plain";

// A pool of a name that loads its templates over frames and hands out placeholders.
class AsyncPool final : public PrefabPool {
public:
    // The flag is set before the first Spawn, so even that one returns an item with a root and no
    // instance in it yet.
    AsyncPool() : PrefabPool("Async") { mIsAsync = true; }
};

// The catalogue over built-in resources and the pool manager; frames on the stepped clock.
class PrefabPoolTest : public ContentFixture {
protected:
    // The prefab files exist before the managers start, and the pool pointer is read only after
    // PrefabManager::Init.
    void SetUp() override {
        ContentFixture::SetUp();
        // The marker component makes a second return harmless, and the two children give the tests
        // a childCount of 2 to recognise a complete instance by.
        WriteText(resources() / "addons/briskos/Bubble.prefab",
                  R"({"name": "Bubble", "components": [{"type": "Quillon.PrefabDestroyer"}],
                      "children": [{"name": "a"}, {"name": "b"}]})");
        WriteText(resources() / "addons/briskos/Plain.prefab",
                  R"({"name": "Plain", "components": [{"type": "Engine.Transform", "localScale": [2, 2, 2]}]})");
        player = std::make_unique<engine::Player>();
        quillon::AssetBundleManager::Init();
        PrefabManager::Init();
        pool = PrefabManager::objectsPool;
    }
    // These flags are static and hold back the sweeps. One left set by a test that stopped early
    // would carry over into the next test, so they are cleared before the player goes.
    void TearDown() override {
        quillon::SceneLoad::Reset();
        quillon::AssetBundleManager::mPostUnloadUnusedAssets = false;
        player.reset();
        ContentFixture::TearDown();
    }
    // The arguments are in the opposite order to SpawnGameObject, so that the parent can be left
    // out; a null parent leaves the instance at the top level.
    GameObject* Spawn(const char* name, GameObject* parent = nullptr) {
        return PrefabPoolExtensions::SpawnGameObject(parent, name);
    }
    // The frame ends: deferred destruction runs.
    void Frame(float seconds = 0.001f) { player->Step(seconds); }

    std::unique_ptr<engine::Player> player;
    quillon::PrefabPool_ObjectsPool* pool = nullptr;
    testsupport::LogCapture log;
};

TEST_F(PrefabPoolTest, TheInstanceReturnedLastComesBackFirst) {
    GameObject* parent = GameObject::Create("parent");
    GameObject* a = Spawn(kBubble, parent);
    GameObject* b = Spawn(kBubble, parent);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->transform()->parent(), parent->transform());
    EXPECT_TRUE(a->activeSelf());
    EXPECT_EQ(a->transform()->childCount(), 2);

    // Returned in the order a, b, the free instances act as a stack: the next spawn must give b
    // and the one after it a.
    PrefabPoolExtensions::GreenRecycle(a);
    PrefabPoolExtensions::GreenRecycle(b);
    EXPECT_FALSE(b->activeSelf());
    EXPECT_EQ(b->transform()->parent()->gameObject()->name(), "ObjectsPool");
    EXPECT_EQ(b->transform()->parent()->parent()->gameObject()->name(), "PrefabManager");
    // The return sets this marker and the next wake clears it. While it is set, a further return
    // of the same instance is ignored.
    EXPECT_TRUE(b->GetComponent<quillon::PrefabDestroyer>()->mIsDestroy);

    // The typed spawn returns the component of the reused instance, so comparing transforms is
    // enough to prove that b came back, now detached and at the given local position.
    auto* t = PrefabPoolExtensions::Spawn<engine::Transform>(nullptr, kBubble, {1, 2, 3});
    ASSERT_EQ(t, b->transform());
    EXPECT_EQ(t->parent(), nullptr);
    EXPECT_EQ(t->localPosition(), (engine::Vector3{1, 2, 3}));
    EXPECT_FALSE(b->GetComponent<quillon::PrefabDestroyer>()->mIsDestroy) << "cleared when it wakes again";
    EXPECT_EQ(Spawn(kBubble), a);

    // A new instance keeps the template's scale; a typed spawn sets unit scale.
    GameObject* plain = Spawn(kPlain);
    // The template's scale is 2, so reading 1 here shows that the spawn sets the scale and does
    // not leave the template's value.
    EXPECT_EQ(plain->transform()->localScale(), (engine::Vector3{1, 1, 1}));
    // The instance is parked first, so the typed spawn below has one to reuse and the null comes
    // from the absent component, not from a failed load.
    PrefabPoolExtensions::GreenRecycle(plain);
    EXPECT_EQ(PrefabPoolExtensions::Spawn<quillon::PrefabDestroyer>(nullptr, kPlain, {}), nullptr)
        << "an instance without the component gives null";
    EXPECT_FALSE(log.Has("PrefabPool")) << log.Dump();
}

TEST_F(PrefabPoolTest, SpawningAParkedInstanceAllocatesNothing) {
    GameObject* parent = GameObject::Create("parent");
    // The first round loads the template and creates the instance, the second already reuses it.
    // Only then does counting start, so one-time growth of the pool's containers stays out of the
    // result.
    PrefabPoolExtensions::GreenRecycle(Spawn(kBubble, parent));
    PrefabPoolExtensions::GreenRecycle(Spawn(kBubble, parent));  // warm
    testsupport::AllocationCounter counter;
    for (int i = 0; i < 10; ++i) {
        GameObject* go = Spawn(kBubble, parent);
        PrefabPoolExtensions::GreenRecycle(go);
    }
    EXPECT_EQ(counter.count(), 0u);
}

// Six calls through both entry points produce a single log line, so a bad name used every frame
// cannot flood the log, yet each caller still has to handle null.
TEST_F(PrefabPoolTest, AnUnknownTemplateIsLoggedOnceAndGivesNullOnEveryCall) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Spawn("addons/briskos/None"), nullptr);
        EXPECT_EQ(PrefabPoolExtensions::Spawn<engine::Transform>(nullptr, "addons/briskos/None", {}), nullptr);
    }
    EXPECT_EQ(log.Count("[PrefabPool] failed load asset addons/briskos/None"), 1) << log.Dump();
}

TEST_F(PrefabPoolTest, AParkedInstanceLivesThirtySecondsAndNotAMillisecondMore) {
    GameObject* go = Spawn(kBubble);
    PrefabPoolExtensions::GreenRecycle(go);
    engine::Ref<GameObject> parked = go;
    // The id is kept because the object is gone by the time of the comparison. Pointers would not
    // do, since a new object may get the old address.
    const int32_t id = go->GetInstanceID();
    // The limit is exclusive. The first check happens at an age of exactly 30000 ms and finds
    // nothing; two 1 ms frames later the age is 30002 ms and the instance goes.
    Frame(30.0f);
    EXPECT_EQ(pool->CheckCacheIdle(0), -1);
    Frame();
    EXPECT_TRUE(parked) << "parked exactly 30000 ms";
    Frame(0.001f);
    // Each call destroys at most one instance and returns the entry to continue at, here 0 again;
    // -1 means that nothing was left to do. The object itself dies only at the end of the next
    // frame, so the reference is tested after that.
    EXPECT_EQ(pool->CheckCacheIdle(0), 0) << "one instance destroyed: the sweep goes on at this entry";
    EXPECT_EQ(pool->CheckCacheIdle(0), -1);
    Frame();
    EXPECT_FALSE(parked);
    GameObject* fresh = Spawn(kBubble);
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh->GetInstanceID(), id);
}

// The three numbers are spawns, returns and destroyed instances. Reuse counts as a spawn: a, b and
// c make 3, although c is b again. The returns are a and b, and the destroyed ones are a in the
// sweep and c from outside, which ends at {3, 2, 2}.
TEST_F(PrefabPoolTest, CountsKeepDestroyedInstancesApartFromReturns) {
    using Counts = quillon::PrefabPoolCounts;
    GameObject* a = Spawn(kBubble);
    GameObject* b = Spawn(kBubble);
    PrefabPoolExtensions::GreenRecycle(a);
    PrefabPoolExtensions::GreenRecycle(a);
    EXPECT_EQ(pool->Counts(kBubble), (Counts{2, 1, 0})) << "a second return of a parked instance is none";
    Frame(31.0f);
    // One call removes one instance at most, so the sweep is repeated until it reports -1.
    while (pool->CheckCacheIdle(0) >= 0) {
    }
    EXPECT_EQ(pool->Counts(kBubble), (Counts{2, 1, 1})) << "swept after it came back";
    PrefabPoolExtensions::GreenRecycle(b);
    GameObject* c = Spawn(kBubble);
    EXPECT_EQ(c, b);
    engine::Object::Destroy(c);
    Frame();
    EXPECT_EQ(pool->Counts(kBubble), (Counts{3, 2, 2})) << "destroyed from outside while out";
    EXPECT_EQ(pool->Counts("addons/briskos/None"), Counts{});
}

// Here the sweeps are the ones the running frames make; nothing calls CheckCacheIdle by hand. Each
// case sets one flag alone, to show that either is enough to hold them back.
TEST_F(PrefabPoolTest, NoSweepDestroysAnythingWhileAssetsAreUnsafe) {
    struct Case {
        const char* what;
        bool loading;
        bool unloadPosted;
    } cases[] = {{"a scene loads", true, false}, {"an unload is posted", false, true}};
    for (const Case& c : cases) {
        GameObject* go = Spawn(kBubble);
        PrefabPoolExtensions::GreenRecycle(go);
        engine::Ref<GameObject> parked = go;
        quillon::SceneLoad::mIsLoadScene = c.loading;
        quillon::AssetBundleManager::mPostUnloadUnusedAssets = c.unloadPosted;
        // Ninety seconds is three times the 30-second life of a parked instance, so it survives
        // only because the flag blocks the sweep.
        for (int i = 0; i < 90; ++i) Frame(1.0f);
        EXPECT_TRUE(parked) << c.what;
        quillon::SceneLoad::mIsLoadScene = false;
        quillon::AssetBundleManager::mPostUnloadUnusedAssets = false;
        // The instance is long overdue by now, so the next sweep takes it; twelve one-second
        // frames are allowed for that sweep and the deferred destruction after it.
        for (int i = 0; i < 12 && parked; ++i) Frame(1.0f);
        EXPECT_FALSE(parked) << c.what << ": the next sweep once it is safe";
    }
}

TEST_F(PrefabPoolTest, ReturningWhatThePoolDidNotHandOutDestroysIt) {
    GameObject* parent = GameObject::Create("parent");
    engine::Ref<GameObject> stranger = GameObject::Create("stranger", parent);
    PrefabPoolExtensions::GreenRecycle(stranger.get());
    // Checked before the frame ends, while the object still exists: it leaves its parent at once
    // and is destroyed later.
    EXPECT_EQ(stranger->transform()->parent(), nullptr) << "detached first";
    Frame();
    EXPECT_FALSE(stranger);

    // Returned twice: the marker keeps the parked instance; without it the second return destroys it.
    GameObject* marked = Spawn(kBubble);
    PrefabPoolExtensions::GreenRecycle(marked);
    PrefabPoolExtensions::GreenRecycle(marked);
    // Without a marker the second return cannot see that the instance is already parked and treats
    // it like the stranger above. A Ref is used because the object dies in the next frame.
    engine::Ref<GameObject> plain = Spawn(kPlain);
    PrefabPoolExtensions::GreenRecycle(plain.get());
    PrefabPoolExtensions::GreenRecycle(plain.get());
    Frame();
    EXPECT_FALSE(plain);
    EXPECT_EQ(Spawn(kBubble), marked);
    // The free list still holds the destroyed instance. The spawn has to notice that, log it once
    // and create another, instead of handing out a dead object.
    EXPECT_NE(Spawn(kPlain), nullptr) << "a new instance in place of the dead one";
    EXPECT_EQ(log.Count("PrefabItem, addons/briskos/Plain"), 1) << log.Dump();
}

TEST_F(PrefabPoolTest, AnInstanceDestroyedFromOutsideLeavesThePool) {
    GameObject* go = Spawn(kBubble);
    const int32_t id = go->GetInstanceID();
    EXPECT_TRUE(pool->IsOut(id));
    engine::Object::Destroy(go);
    Frame();
    // Entry 0 belongs to the bubble, the only name this test has spawned. Nobody returned the
    // instance, so the pool must drop it from its books when it is destroyed.
    EXPECT_EQ(pool->cacheList[0]->spawnedObjects.size(), 0u);
    EXPECT_FALSE(pool->IsOut(id));
}

TEST_F(PrefabPoolTest, IdleTemplatesGoWhileTheirInstancesKeepWorking) {
    GameObject* a = Spawn(kBubble);
    GameObject* b = Spawn(kBubble);
    PrefabPoolExtensions::GreenRecycle(b);
    // The raw pointer is used across the sweep, the reload and Clear, so the entry has to outlive
    // its template; only its state and asset change.
    PrefabPool::Cache* cache = pool->cacheList[0].get();
    Frame(180.0f);
    pool->CheckCacheIdle(0);
    EXPECT_TRUE(cache->IsDone()) << "exactly 180000 ms is not expired";
    // This makes 180001 ms, just past the template's limit. The parked b is past its own 30
    // seconds too, and because a call stops after destroying one instance, the loop is needed to
    // get as far as the template.
    Frame(0.001f);
    while (pool->CheckCacheIdle(0) >= 0) {
    }
    EXPECT_EQ(cache->state, PrefabPool::CacheState::None);
    EXPECT_FALSE(cache->asset);
    EXPECT_TRUE(a->activeSelf()) << "the instance in use stays";
    GameObject* c = Spawn(kBubble);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(cache->IsDone()) << "loaded again";

    // Clear lets go of the template and the parked instances; those in use stay and park as usual.
    PrefabPoolExtensions::GreenRecycle(c);
    PrefabManager::Clear();
    EXPECT_FALSE(cache->asset);
    EXPECT_EQ(cache->freeObjects.size(), 0u);
    // Its template was released while this instance was out, yet it is still accepted: the free
    // list goes from 0 to 1 and the next spawn takes it from there.
    PrefabPoolExtensions::GreenRecycle(a);
    EXPECT_EQ(cache->freeObjects.size(), 1u);
    EXPECT_EQ(Spawn(kBubble), a);
}

TEST_F(PrefabPoolTest, AnAsynchronousPoolInstantiatesItsPlaceholdersOneAFrame) {
    AsyncPool async;
    std::vector<quillon::PrefabItem*> items;
    // Three spawns of one name share a single request. Each returns at once with a root that can
    // already be placed, while mGo stays null until the template has loaded.
    for (int i = 0; i < 3; ++i) items.push_back(async.Spawn(kPlain, nullptr));
    ASSERT_EQ(PrefabManager::mInstance->requests.size(), 1u) << "one load for the name";
    for (quillon::PrefabItem* item : items) {
        ASSERT_TRUE(item && item->mRoot);
        EXPECT_FALSE(item->mGo);
    }
    std::vector<int> made;
    for (int frame = 0; frame < 6; ++frame) {
        Frame();
        int n = 0;
        // Counts the placeholders filled so far. A run such as 0, 1, 2, 3, 3, 3 passes, while a
        // jump from 0 to 3 would mean that all were instantiated in one frame.
        for (quillon::PrefabItem* item : items) n += item->mGo ? 1 : 0;
        made.push_back(n);
    }
    EXPECT_EQ(made.back(), 3);
    for (size_t i = 1; i < made.size(); ++i) EXPECT_LE(made[i] - made[i - 1], 1) << "at most one a frame";
    EXPECT_EQ(items[0]->mGo->transform()->parent(), items[0]->mRoot->transform());
    EXPECT_TRUE(PrefabManager::mInstance->requests.empty());
    EXPECT_TRUE(async.cacheList[0]->IsDone());

    // A freed placeholder root is kept, emptied and renamed, for the next spawn.
    items[0]->GreenRecycle();
    // The age of 31 seconds is past the idle limit, so the sweep destroys the instance but keeps
    // its root for reuse.
    Frame(31.0f);
    EXPECT_EQ(async.CheckCacheIdle(0), 0);
    ASSERT_EQ(async.sharedObjects.size(), 1u);
    EXPECT_EQ(async.sharedObjects[0]->mRoot->name(), "shared");
    // No frame has run since the sweep, so the instance must have been detached from the root
    // there and then, not just marked for destruction.
    EXPECT_EQ(async.sharedObjects[0]->mRoot->transform()->childCount(), 0);
}

}  // namespace
