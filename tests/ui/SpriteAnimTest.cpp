// Sprite animation: playback state (speed, pause, stop, times) through the shared state
// machine, plays by name queued behind loading clips, the missing state machine, and the
// attachment nodes read back in world space.
#include <gtest/gtest.h>

#include <cmath>

#include "content/AssetPoolFixture.h"
#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/SpriteRenderer.h"
#include "support/LogCapture.h"
#include "ui/SpriteAnim.h"
#include "ui/SpriteAnimNodesList.h"

namespace {

using engine::AnimationClip;
using engine::GameObject;
using engine::Vector3;
using quillon::SpriteAnim;
using quillon::SpriteAnimNodesList;

// A hundred frames make one second of playback at speed 1.
constexpr float kFrame = 0.01f;

// The object is inactive while it is put together, so that the sprite wakes with its animator
// beside it and its default clip set. Without a default clip it wakes showing nothing.
SpriteAnim* MakeAnim(GameObject* go, AnimationClip* defaultClip = nullptr) {
    go->SetActive(false);
    go->AddComponent<engine::Animator>();
    auto* anim = go->AddComponent<SpriteAnim>();
    anim->m_DefaultAnim = defaultClip;
    go->SetActive(true);
    return anim;
}

// The player is declared first, so it exists before the clips are created and outlives the
// fixture's other members. The looping clip lasts 2 s and the one-shot clip 1 s, so a normalised
// time and a time in seconds differ only for the loop.
class SpriteAnimTest : public ::testing::Test {
protected:
    engine::Player player;
    AnimationClip* loop = AnimationClip::Create("loop", 2, true);
    AnimationClip* once = AnimationClip::Create("once", 1, false);
};

TEST_F(SpriteAnimTest, SpeedPauseStopAndTimesFollowTheCurrentClip) {
    GameObject* go = GameObject::Create("hero");
    auto* nodes = go->AddComponent<SpriteAnimNodesList>();
    SpriteAnim* anim = MakeAnim(go);
    auto* animator = go->GetComponent<engine::Animator>();

    // Without a clip: times read 0, setting one does nothing, nothing counts as paused.
    anim->SetTime(0.5f);
    anim->SetNormalizedTime(0.5f);
    EXPECT_EQ(anim->GetTime(), 0);
    EXPECT_EQ(anim->GetNormalisedTime(), 0);
    EXPECT_EQ(anim->ClipName(), "");
    anim->Pause();
    EXPECT_FALSE(anim->IsPaused()) << "no clip set";

    // Node 3 gets values other than zero, so that the reset made by Play can be seen.
    nodes->m_node3 = {4, 5};
    nodes->m_ang3 = 30;
    anim->Play(loop, 1.5f);
    EXPECT_EQ(nodes->GetPositionRaw(3), (engine::Vector2{0, 0})) << "nodes start from zero with every clip";
    EXPECT_EQ(nodes->GetAngleRaw(3), 0);
    EXPECT_EQ(anim->ClipName(), "loop");
    EXPECT_TRUE(anim->IsPlaying("loop"));
    EXPECT_FALSE(anim->IsPlaying("once"));
    EXPECT_FALSE(anim->IsPlaying(once));
    // Ten frames of 0.01 s at speed 1.5 bring the clip to 0.15 s.
    player.StepFrames(10, kFrame);
    EXPECT_NEAR(anim->GetTime(), 0.15f, 1e-4f);

    // A negative speed is held at 0, and a clip at speed 0 counts as paused.
    anim->SetSpeed(-2);
    EXPECT_EQ(anim->GetSpeed(), 0);
    EXPECT_TRUE(anim->IsPaused());
    EXPECT_TRUE(anim->Paused());
    anim->set_Paused(false);
    EXPECT_TRUE(anim->IsPaused()) << "resumed at the stored speed, which is 0";
    // Pausing sets the animator's speed to 0 but leaves the sprite's stored speed alone, which is
    // how Resume gets back to 1.
    anim->SetSpeed(1);
    anim->set_Paused(true);
    EXPECT_EQ(animator->speed(), 0);
    anim->Resume();
    EXPECT_EQ(animator->speed(), 1);

    // Stop switches the animator off and keeps the clip and its time. The next Play switches it on
    // again and starts from 0.
    anim->Stop();
    EXPECT_FALSE(animator->enabled());
    player.StepFrames(10, kFrame);
    EXPECT_NEAR(anim->GetTime(), 0.15f, 1e-4f) << "a stopped picture holds";
    anim->Play(once, 1);
    EXPECT_TRUE(animator->enabled());
    EXPECT_EQ(anim->GetTime(), 0);

    // A looping clip wraps the ratio, so 1.25 becomes 0.25 and -0.25 becomes 0.75. A one-shot clip
    // clamps it instead, so -1 becomes 0 and 1.25 becomes 1. The time is the ratio times the
    // length: 0.25 of the 2 s loop is 0.5 s.
    struct Case {
        AnimationClip* clip;
        float ratio;
        float normalized;
    } cases[] = {{once, 0.5f, 0.5f}, {loop, 1.25f, 0.25f}, {loop, -0.25f, 0.75f}, {once, -1, 0}, {once, 1.25f, 1}};
    for (const Case& c : cases) {
        anim->Play(c.clip, 1);
        anim->SetNormalizedTime(c.ratio);
        EXPECT_FLOAT_EQ(anim->GetNormalisedTime(), c.normalized) << c.clip->name() << " " << c.ratio;
        EXPECT_FLOAT_EQ(anim->GetTime(), c.normalized * c.clip->length());
    }
    // This relies on the order of the cases: the last one leaves the one-shot clip at 1. Moving it
    // back to 0.5 s makes it play again, and 60 frames then carry it to 1.1 s, beyond its length
    // of 1 s.
    EXPECT_FALSE(anim->Playing()) << "a one-shot clip at its end";
    anim->SetTime(0.5f);
    EXPECT_FLOAT_EQ(anim->GetNormalisedTime(), 0.5f);
    EXPECT_TRUE(anim->Playing());
    player.StepFrames(60, kFrame);
    EXPECT_FALSE(anim->IsPlaying(once)) << "past its end";
}

TEST_F(SpriteAnimTest, TheDefaultClipPlaysOnWakeAndOnReplay) {
    // No frame is stepped here, so the default clip must already be set when MakeAnim returns.
    SpriteAnim* anim = MakeAnim(GameObject::Create("hero"), loop);
    EXPECT_EQ(anim->GetCurrentAnimation(), loop);
    // Speed 3 is used so that the replay is seen to bring back speed 1 as well as the clip.
    anim->Play(once, 3);
    anim->ReplayDefault();
    EXPECT_EQ(anim->GetCurrentAnimation(), loop);
    EXPECT_EQ(anim->GetSpeed(), 1);

    SpriteAnim* plain = MakeAnim(GameObject::Create("plain"));
    plain->ReplayDefault();
    EXPECT_EQ(plain->GetCurrentAnimation(), nullptr);
    // The speed passed along with a null clip is dropped too, so it stays at 1 and not 2.
    plain->Play(nullptr, 2);
    EXPECT_EQ(plain->GetSpeed(), 1) << "a null clip is ignored";
}

TEST_F(SpriteAnimTest, TheClipOverrideGoesWithItsSprite) {
    GameObject* go = GameObject::Create("hero");
    MakeAnim(go, loop);
    // A Ref reads as null once its object is destroyed, which is how the end of the override is
    // seen without keeping it alive. Destroy takes effect at the end of a frame, hence the step
    // before the last check.
    const engine::Ref<engine::RuntimeAnimatorController> controller =
        go->GetComponent<engine::Animator>()->runtimeAnimatorController();
    ASSERT_TRUE(controller);
    engine::Object::Destroy(go);
    player.StepFrames(1, kFrame);
    EXPECT_FALSE(controller);
}

TEST_F(SpriteAnimTest, WithoutTheSharedStateMachineTheSpriteStaysStill) {
    // The process id in the folder's name keeps test processes running side by side out of each
    // other's files.
    const auto dir = std::filesystem::temp_directory_path() / ("quillon-spriteanim-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The file is there but its content cannot be read as a controller, so it is the load that
    // fails and not the search for the file.
    contenttest::WriteText(dir / "SpriteAnimController.txt", "not a state machine");
    const std::string resources = engine::Application::resourcesPath();
    engine::Application::set_resourcesPath(dir.string());
    // The controller is shared by all sprites and may have been loaded by an earlier test.
    // Clearing it makes the next sprite load it again, now from the folder set above.
    SpriteAnim::mSharedAnimatorController = nullptr;
    testsupport::LogCapture log;

    SpriteAnim* anim = MakeAnim(GameObject::Create("hero"), loop);
    EXPECT_EQ(log.Count("[SpriteAnim] failed load SpriteAnimController"), 1) << log.Dump();
    // The failure is logged and the sprite lives on: neither the default clip nor a later Play
    // takes hold, and the time stays at 0.
    EXPECT_EQ(anim->GetCurrentAnimation(), nullptr);
    anim->Play(once, 1);
    player.StepFrames(3, kFrame);
    EXPECT_EQ(anim->GetCurrentAnimation(), nullptr);
    EXPECT_EQ(anim->GetTime(), 0);

    // The path and the shared controller are both static, so both are put back; otherwise later
    // sprites would look in a folder that is about to be removed.
    engine::Application::set_resourcesPath(resources);
    SpriteAnim::mSharedAnimatorController = nullptr;
    std::filesystem::remove_all(dir);
}

// Plays by name through the sprite-animation pool, over clips of an engine bundle.
class SpriteAnimPoolTest : public contenttest::AssetPoolFixture {
protected:
    // Clips x, a and b go into one bundle, each 1 s long and only x looping, and the index file
    // names that bundle.
    void WriteResources() override {
        contenttest::WriteFile(
            assets() / "anims.bytes",
            contenttest::BundleBytes(
                {{"Assets/Data/SpritesList/x.anim", R"({"length": 1, "loop": true})", engine::AssetKind::AnimationClip},
                 {"Assets/Data/SpritesList/a.anim", R"({"length": 1})", engine::AssetKind::AnimationClip},
                 {"Assets/Data/SpritesList/b.anim", R"({"length": 1})", engine::AssetKind::AnimationClip}}));
        contenttest::WriteText(resources() / "ab_idx.txt", "anims.bytes");
    }
    SpriteAnim* Anim() {
        auto* anim = MakeAnim(GameObject::Create("hero"));
        anim->Init(3);
        return anim;
    }
    // Frames until the sprite has no queued play; the clip shown in each frame before.
    std::vector<std::string> Shown(SpriteAnim* anim) {
        std::vector<std::string> shown;
        FramesUntil([&] {
            shown.emplace_back(anim->ClipName());
            return !anim->HaveAnimationRequest();
        });
        return shown;
    }
};

TEST_F(SpriteAnimPoolTest, PlaysAskedForWhileAClipLoadsAreAllPlayedInTheFrameItArrives) {
    SpriteAnim* anim = Anim();
    EXPECT_TRUE(anim->PlayAnimation("x", 1));
    EXPECT_TRUE(anim->PlayAnimation("x", 2));
    // Both requests are queued under the same name; the search returns the later one, with speed
    // 2.
    ASSERT_NE(anim->FindRequest_Clipname("x"), nullptr);
    EXPECT_EQ(anim->FindRequest_Clipname("x")->Speed, 2) << "the last request of that name";
    EXPECT_EQ(anim->FindRequest_Clipname("y"), nullptr);
    std::vector<std::string> shown = Shown(anim);
    // Two entries mean that at least one check came before the clip arrived, so the loop below has
    // something to look at.
    ASSERT_GE(shown.size(), 2u);
    for (size_t i = 0; i + 1 < shown.size(); ++i) EXPECT_EQ(shown[i], "") << "nothing before x has loaded";
    EXPECT_EQ(anim->ClipName(), "x");
    EXPECT_EQ(anim->GetSpeed(), 2);
    EXPECT_NEAR(anim->GetTime(), 2 * 0.001f, 1e-5f) << "the second play restarted x in that frame";

    // With b ready at once, only the order of the queue can hold it back behind a.
    ASSERT_TRUE(manager->mSpritesAnimPool->AssetPool::Load("SpritesList/b")) << "b is loaded, a is not";
    EXPECT_TRUE(anim->PlayAnimation("a", 1));
    EXPECT_TRUE(anim->PlayAnimation("b", 1));
    EXPECT_EQ(anim->mAniRequestsList->size(), 2u) << "b waits behind a";
    shown = Shown(anim);
    shown.pop_back();
    for (const std::string& s : shown) EXPECT_EQ(s, "x") << "x plays on meanwhile";
    EXPECT_EQ(anim->ClipName(), "b") << "a and then b in one frame";
}

TEST_F(SpriteAnimPoolTest, ASpriteDestroyedWithQueuedPlaysGivesTheirRequestsBack) {
    SpriteAnim* anim = Anim();
    EXPECT_TRUE(anim->PlayAnimation("a", 1));
    EXPECT_TRUE(anim->PlayAnimation("b", 1));
    // Counted after both requests have been taken, so giving them back must raise the number by
    // exactly 2.
    const size_t free = manager->mSpritesAnimPool->mFreeRequests.size();
    engine::Object::DestroyImmediate(anim->gameObject());
    EXPECT_EQ(manager->mSpritesAnimPool->mFreeRequests.size(), free + 2);
    // The sprite is gone while its clips may still be loading; after a few more frames the pool
    // must hold no sprite in its list.
    Frames(5);
    EXPECT_TRUE(manager->mSpritesAnimPool->mSpritesList.empty());
}

// A sprite of 40 × 40 pixels at 100 pixels per unit under a parent at (1, 2) turned 90°
// about z and scaled by 2.
class SpriteAnimNodesTest : public ::testing::Test {
protected:
    // Each call replaces go and renderer, so they belong to the sprite made last. Node 0 lies at
    // pixel (10, 20) with an angle of 30°.
    SpriteAnimNodesList* Nodes(engine::Vector2 pivot = {0.5f, 0.5f}) {
        GameObject* parent = GameObject::Create("parent");
        parent->transform()->set_localPosition({1, 2, 0});
        parent->transform()->set_localEulerAngles({0, 0, 90});
        parent->transform()->set_localScale({2, 2, 1});
        go = GameObject::Create("sprite", parent);
        renderer = go->AddComponent<engine::SpriteRenderer>();
        renderer->set_sprite(engine::Sprite::Create("s", texture, {0, 0, 40, 40}, pivot, 100));
        auto* nodes = go->AddComponent<SpriteAnimNodesList>();
        nodes->m_node0 = {10, 20};
        nodes->m_ang0 = 30;
        return nodes;
    }
    // Each axis is compared within a tolerance, because turning by 90° in floating point does not
    // give exact values.
    static void ExpectNear(const Vector3& got, const Vector3& want, const char* what) {
        EXPECT_NEAR(got.x, want.x, 1e-5f) << what;
        EXPECT_NEAR(got.y, want.y, 1e-5f) << what;
        EXPECT_NEAR(got.z, want.z, 1e-5f) << what;
    }

    engine::Player player;
    engine::Texture2D* texture = engine::Texture2D::Create("sheet", 64, 64);
    GameObject* go = nullptr;
    engine::SpriteRenderer* renderer = nullptr;
};

TEST_F(SpriteAnimNodesTest, NodesInWorldSpace) {
    SpriteAnimNodesList* nodes = Nodes();
    ExpectNear(nodes->GetPosition(12, false), {1, 2, 0}, "no such node: the object's own position");
    // Node pixels count y downwards, so (10, 20) at 100 pixels per unit is (0.1, -0.2). The
    // parent's turn makes it (0.2, 0.1), its scale (0.4, 0.2), and its position (1.4, 2.2).
    ExpectNear(nodes->GetPosition(0, false), {1.4f, 2.2f, 0}, "(0.1, -0.2) turned to (0.2, 0.1), doubled");
    renderer->set_flipX(true);
    ExpectNear(nodes->GetPosition(0, false), {1.4f, 1.8f, 0}, "(-0.1, -0.2) turned to (0.2, -0.1), doubled");

    // With the pivot in the corner, the centre of the 40-pixel sprite lies at (0.2, 0.2). Passing
    // true adds that to (0.1, -0.2), giving (0.3, 0), which turns to (0, 0.3), doubles to (0, 0.6)
    // and lands at (1, 2.6).
    SpriteAnimNodesList* cornered = Nodes({0, 0});
    ExpectNear(cornered->GetPosition(0, false), {1.4f, 2.2f, 0}, "the pivot does not count");
    ExpectNear(cornered->GetPosition(0, true), {1, 2.6f, 0}, "measured from the centre: (0.3, 0) turned, doubled");

    // This is the renderer of the cornered sprite. Without a sprite the result is zero, unlike an
    // unknown node, which gives the object's own position.
    renderer->set_sprite(nullptr);
    ExpectNear(cornered->GetPosition(0, false), {0, 0, 0}, "no sprite");
    EXPECT_EQ(cornered->GetAngle(0), 0);
    EXPECT_EQ(GameObject::Create("bare")->AddComponent<SpriteAnimNodesList>()->GetPosition(0, false), (Vector3{}));
}

TEST_F(SpriteAnimNodesTest, AnglesMirrorWhereAFlipIsNotUndoneByANegativeScale) {
    // Every angle includes the parent's 90°. A mirror in x turns 30° into 180 - 30 = 150°, and a
    // mirror in y turns it into -30°. A flip and a negative scale on the same axis cancel out and
    // leave 30°.
    struct Case {
        bool flipX, flipY;
        float scaleX, scaleY;
        float angle;
    } cases[] = {
        {false, false, 1, 1, 30 + 90},   {true, false, 1, 1, 150 + 90}, {true, false, -1, 1, 30 + 90},
        {false, false, -1, 1, 150 + 90}, {false, true, 1, 1, -30 + 90}, {false, true, 1, -1, 30 + 90},
    };
    SpriteAnimNodesList* nodes = Nodes();
    for (const Case& c : cases) {
        renderer->set_flipX(c.flipX);
        renderer->set_flipY(c.flipY);
        go->transform()->set_localScale({c.scaleX, c.scaleY, 1});
        EXPECT_NEAR(nodes->GetAngle(0), c.angle, 1e-3f) << c.flipX << c.flipY << " " << c.scaleX << "," << c.scaleY;
    }
    // Reset clears the raw position and angle of node 0, which Nodes had set to (10, 20) and 30.
    nodes->Reset();
    EXPECT_EQ(nodes->GetPositionRaw(0), (engine::Vector2{}));
    EXPECT_EQ(nodes->GetAngleRaw(0), 0);
    EXPECT_EQ(nodes->GetAngleRaw(10), 0);
}

}  // namespace
