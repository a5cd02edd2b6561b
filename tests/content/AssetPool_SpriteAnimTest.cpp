// The sprite-animation pool: clips played at once or queued behind a load, in call
// order; clips shared between characters; missing clips remembered per character;
// failed loads and vanished animations ending their queued plays quietly.
#include "content/AssetPool_SpriteAnim.h"

#include <gtest/gtest.h>

#include "AssetPoolFixture.h"
#include "engine/Animator.h"
#include "ui/SpriteAnim.h"

namespace {

using namespace contenttest;
using quillon::AssetPool;
using quillon::AssetPool_SpriteAnim;
using quillon::AssetPoolManager;
using quillon::SpriteAnim;

// Three clips in one bundle: walk and run load, while broken is listed but holds no valid JSON, so
// asking for it succeeds and loading it fails. A clip that is not listed at all, such as fly,
// takes the other path and is refused at once.
class AssetPool_SpriteAnimTest : public AssetPoolFixture {
protected:
    // The clips come from an engine bundle, which the catalogue lists.
    void WriteResources() override {
        // The pool asks for these by shorter names: "Assets/Data/SpritesList/walk.anim" is loaded
        // as "SpritesList/walk", without the leading folders and the extension.
        WriteFile(assets() / "anims.bytes",
                  BundleBytes({{"Assets/Data/SpritesList/walk.anim", R"({"length": 1, "loop": true})",
                                engine::AssetKind::AnimationClip},
                               {"Assets/Data/SpritesList/run.anim", R"({"length": 0.5})", engine::AssetKind::AnimationClip},
                               {"Assets/Data/SpritesList/broken.anim", "not json", engine::AssetKind::AnimationClip}}));
        WriteText(resources() / "ab_idx.txt", "anims.bytes");
    }
    void SetUp() override {
        AssetPoolFixture::SetUp();
        pool = AssetPoolManager::mSpritesAnimPool;
    }

    // The character id becomes part of the clip key, so animations with different ids have
    // separate keys even for the same clip.
    SpriteAnim* Animation(const char* name, int32_t charId) {
        engine::GameObject* go = engine::GameObject::Create(name);
        go->AddComponent<engine::Animator>();
        auto* anim = go->AddComponent<SpriteAnim>();
        anim->Init(charId);
        return anim;
    }
    static std::string ClipName(const SpriteAnim* a) {
        return a->GetCurrentAnimation() ? a->GetCurrentAnimation()->name() : std::string("(none)");
    }

    AssetPool_SpriteAnim* pool = nullptr;
};

TEST_F(AssetPool_SpriteAnimTest, PlaysAskedForWhileAClipLoadsArePlayedInOneFrameInCallOrder) {
    // The qualified call picks the base pool's Load, which takes the clip's path and no character.
    ASSERT_TRUE(pool->AssetPool::Load("SpritesList/run")) << "run is loaded, walk is not";
    SpriteAnim* hero = Animation("hero", 7);
    EXPECT_TRUE(hero->PlayAnimation("walk", 1));
    EXPECT_TRUE(hero->PlayAnimation("run", 2)) << "loaded, but queued behind walk";
    EXPECT_TRUE(hero->PlayAnimation("walk", 3));
    ASSERT_TRUE(hero->HaveAnimationRequest());
    EXPECT_EQ(hero->mAniRequestsList->size(), 3u);
    EXPECT_EQ(ClipName(hero), "(none)");

    std::vector<size_t> waiting;
    // The predicate runs before each frame and once more when it ends the loop, so the last sample
    // is the emptied queue. It is dropped below, and the samples left must all be 3: a queue
    // played one clip a frame would show 2 or 1.
    FramesUntil([&] {
        waiting.push_back(hero->mAniRequestsList->size());
        return !hero->HaveAnimationRequest();
    });
    ASSERT_GE(waiting.size(), 2u);
    waiting.pop_back();
    for (size_t w : waiting) EXPECT_EQ(w, 3u) << "none is played before walk has loaded, then all in one frame";
    EXPECT_FALSE(hero->HaveAnimationRequest());
    EXPECT_EQ(ClipName(hero), "walk") << "the last play is the clip left playing";
    // The speeds 1, 2 and 3 tell the calls apart. Walk was asked for twice, so its name alone
    // would not show that the third call came last.
    EXPECT_EQ(hero->GetSpeed(), 3);
    EXPECT_EQ(pool->mFreeRequests.size(), 3u) << "the requests went back to the pool";
    Frame();
    EXPECT_TRUE(pool->mSpritesList.empty()) << "an animation without requests leaves the list";

    // Another character's walk has a key of its own but the same entry; an idle animation
    // with a loaded clip plays it at once.
    SpriteAnim* dog = Animation("dog", 8);
    EXPECT_TRUE(dog->PlayAnimation("walk", 1.5f));
    EXPECT_FALSE(dog->HaveAnimationRequest());
    EXPECT_EQ(ClipName(dog), "walk");
    EXPECT_EQ(pool->mCachesDic.size(), 3u) << "(7, walk), (7, run), (8, walk)";
    EXPECT_EQ(pool->mCacheList.size(), 2u) << "one entry for each clip path";
    // Walk's length is 1 and run's 0.5, so this reads the right clip from the animator itself and
    // not from SpriteAnim's own record.
    EXPECT_FLOAT_EQ(dog->gameObject()->GetComponent<engine::Animator>()->GetCurrentAnimatorStateInfo(0).length, 1);
}

TEST_F(AssetPool_SpriteAnimTest, AnUnknownClipIsLoggedOncePerCharacterAndThenRefusedSilently) {
    SpriteAnim* a = Animation("a", 1);
    SpriteAnim* b = Animation("b", 2);
    EXPECT_FALSE(a->PlayAnimation("fly", 1));
    EXPECT_FALSE(a->PlayAnimation("fly", 1));
    // The log keeps growing through the test: a's two tries leave one line, and b's first try
    // brings the count to 2.
    EXPECT_EQ(log.Count("没有找到动画, fly目录=>SpritesList/fly"), 1) << log.Dump();
    EXPECT_FALSE(b->PlayAnimation("fly", 1));
    EXPECT_EQ(log.Count("没有找到动画, fly目录=>SpritesList/fly"), 2);
    EXPECT_FALSE(a->HaveAnimationRequest());
}

TEST_F(AssetPool_SpriteAnimTest, ClipKeysOfDifferentCharactersAndNamesNeverMeet) {
    // Pairs whose keys met when the character id only moved ten bits up.
    struct Case {
        int32_t charA;
        uint32_t nameA;
        int32_t charB;
        uint32_t nameB;
    } cases[] = {{0, 1025, 1, 1}, {1, 2048, 3, 0}, {-1, 5, -2, 1029}};
    // With the id times 1024 plus the name, both sides of the pairs give 1025, then 3072, then
    // -1019 (-1024 + 5 and -2048 + 1029).
    for (const Case& c : cases) {
        EXPECT_NE(AssetPool_SpriteAnim::ClipKey(c.charA, c.nameA), AssetPool_SpriteAnim::ClipKey(c.charB, c.nameB))
            << c.charA << "/" << c.nameA << " and " << c.charB << "/" << c.nameB;
    }
}

TEST_F(AssetPool_SpriteAnimTest, AFailedLoadAndAVanishedAnimationEndTheirQueuedPlaysQuietly) {
    SpriteAnim* a = Animation("a", 1);
    SpriteAnim* gone = Animation("gone", 2);
    // The answer is yes because the clip is listed; the failure shows only when the load ends.
    EXPECT_TRUE(a->PlayAnimation("broken", 1));
    EXPECT_TRUE(gone->PlayAnimation("run", 1));
    engine::Object::Destroy(gone->gameObject());
    // Waits for both: a's request must be consumed and the destroyed animation must leave the
    // list. From here on only a may be used, as gone points to a destroyed component.
    FramesUntil([&] { return !a->HaveAnimationRequest() && pool->mSpritesList.empty(); });
    EXPECT_FALSE(a->HaveAnimationRequest()) << "consumed without a play";
    EXPECT_EQ(ClipName(a), "(none)");
    EXPECT_TRUE(pool->mSpritesList.empty());
    EXPECT_FALSE(log.Has("[AssetPool]")) << log.Dump();

    // Asked again once the entry has failed: answered yes, and the next tick consumes it.
    EXPECT_TRUE(a->PlayAnimation("run", 1));
    FramesUntil([&] { return !a->HaveAnimationRequest(); });
    ASSERT_EQ(ClipName(a), "run");
    // Speed 2 differs from run's 1, so a failed play that still changed the speed would be caught
    // below.
    EXPECT_TRUE(a->PlayAnimation("broken", 2));
    EXPECT_TRUE(a->HaveAnimationRequest());
    Frame();
    EXPECT_FALSE(a->HaveAnimationRequest());
    EXPECT_EQ(ClipName(a), "run") << "nothing else played";
    EXPECT_EQ(a->GetSpeed(), 1);
}

}  // namespace
