// The pop, fire and crack bursts and the level-clear pop on the sample's templates: which
// explosion a colour spawns and whether the juice is coloured, how long bursts and their
// effects live with and without the effect's own particle handler, the fires' tilt, scale
// and replay, and the congratulation fade.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "content/AssetPoolSprite.h"
#include "engine/AnimationClip.h"
#include "puzzle/board/BubblesFooter.h"
#include "puzzle/board/BurningBigHandler.h"
#include "puzzle/board/BurningSmallHandler.h"
#include "puzzle/board/ClearAnimationHandler.h"
#include "puzzle/board/CopyCrackerHandler.h"
#include "puzzle/board/JuiceExplosionHandler.h"
#include "puzzle/board/JuiceParabolaHandler.h"
#include "puzzle/board/MatchAnimationHandler.h"
#include "support/BoardScope.h"
#include "tween/Tweens.h"

namespace {

using namespace quillon;

// Measures what the pop, fire and crack bursts spawn and how many frames pass until they are back
// in their pools. Placed moves a new burst to this cell before it plays, Bare swaps a template on
// disk for an almost empty one, and FramesToReturn steps frames while it watches the recycle
// count. The counts run on through a whole test, so repeated cases note them first and wait for
// one more. At 60 frames a second, 48, 120 and 216 frames are 0.8, 2 and 3.6 s.
const engine::Vector3 kCell{0.25f, -0.3f, 0};

// The helpers are public because CheckEffectBursts, a free function, calls them from outside the
// class.
class PopBurstsTest : public testsupport::BoardScope {
public:
    void SetUp() override {
        BoardScope::SetUp();
        AssetPoolSprite::Init();
    }
    engine::GameObject* Parent() { return board->drawBoard.get(); }
    template <class H>
    H* Placed(H* handler) {
        EXPECT_NE(handler, nullptr) << log.Dump();
        // Moved before it plays, because its effects appear where the burst stands at that moment.
        if (handler) handler->transform()->set_position(kCell);
        return handler;
    }
    // Steps frames until `name` has gone back to the pool `times` times in all; the frames
    // it took, -1 when it did not within `limit`.
    int FramesToReturn(std::string_view name, int64_t times, int limit = 400) {
        // Looks at the count before each step, so a return already made gives 0. The result counts
        // from this call and leaves out frames that earlier calls stepped.
        for (int n = 0; n <= limit; ++n) {
            if (Counts(name).recycles >= times) return n;
            Frames(1);
        }
        return -1;
    }
    // The template `name` in the resources folder replaced, before its first spawn, by a
    // pooled object with no children and only the component `type`, if any.
    void Bare(std::string_view name, std::string_view type = {}) {
        std::string components = R"({"type": "Quillon.PrefabDestroyer"})";
        if (!type.empty()) components += R"(, {"type": ")" + std::string(type) + "\"}";
        std::ofstream(resources() / (std::string(name) + ".prefab"))
            << R"({"name": "Bare", "components": [)" << components << "]}";
    }
    static engine::GameObject* Top(std::string_view name) {
        // Finds active objects without a parent only; a returned one is switched off and no longer
        // counts.
        for (engine::GameObject* root : engine::GameObject::SceneRoots()) {
            if (root->activeSelf() && root->name() == name) return root;
        }
        return nullptr;
    }
};

TEST_F(PopBurstsTest, AColourPopSplashesJuiceOnlyForBubbleColours) {
    struct Case {
        int32_t color;
        std::string_view explosion;
        bool juice;
    };
    // 0 and 6 splash juice, while -1 just below them and 7 just above them do not, so both borders
    // are covered.
    const Case cases[] = {{6, MatchAnimationHandler::kJuiceExplosion, true},
                          {0, MatchAnimationHandler::kJuiceExplosion, true},
                          {7, MatchAnimationHandler::kBubbleExplosion, false},
                          {53, MatchAnimationHandler::kBubbleExplosion, false},
                          {-1, MatchAnimationHandler::kBubbleExplosion, false}};
    for (const Case& c : cases) {
        // Several cases share an explosion template, so the counts taken here are the base for
        // this round.
        const int64_t spawns = Counts(c.explosion).spawns;
        const int64_t returns = Counts(c.explosion).recycles;
        const int64_t pieces = Counts(JuiceParabolaHandler::kTemplate).spawns;
        const int64_t bursts = Counts(MatchAnimationHandler::kTemplate).recycles;
        Placed(MatchAnimationHandler::Create(Parent()))->Play(c.color);
        ASSERT_EQ(Counts(c.explosion).spawns, spawns + 1) << c.color;
        // The juice's Init throws one fruit piece; the plain burst has none.
        EXPECT_EQ(Counts(JuiceParabolaHandler::kTemplate).spawns, pieces + (c.juice ? 1 : 0)) << c.color;
        EXPECT_EQ(FramesToReturn(c.explosion, returns + 1), 60) << c.color;
        // Counted from the explosion's return and not from Play: 60 + 120 frames, so the burst
        // itself lives 3 s.
        EXPECT_EQ(FramesToReturn(MatchAnimationHandler::kTemplate, bursts + 1), 120) << c.color;
    }
    EXPECT_EQ(log.Count("colour -1 plays the plain burst"), 1) << log.Dump();
}

TEST_F(PopBurstsTest, TheJuiceStandsWhereTheBurstStands) {
    Placed(MatchAnimationHandler::Create(Parent()))->Play(6);
    // The juice is found among the root objects, so it is not a child of the burst and does not
    // depend on it.
    engine::GameObject* juice = Top("JuiceExplosion");
    ASSERT_NE(juice, nullptr);
    auto* handler = juice->GetComponent<JuiceExplosionHandler>();
    ASSERT_NE(handler, nullptr);
    EXPECT_TRUE(handler->mDisappear) << "Init started the fade";
    // Init drifts the splash 0.02 units in a random direction.
    EXPECT_NEAR((juice->transform()->position() - kCell).magnitude(), JuiceExplosionHandler::kDrift, 1e-5f);
    EXPECT_EQ(juice->transform()->localScale(), engine::Vector3::one());
}

// Each burst's life in frames, with the effects' own return or (`bare`) without it.
void CheckEffectBursts(PopBurstsTest& t, bool bare) {
    struct Case {
        std::string_view effect;
        std::function<void(MatchAnimationHandler*)> play;
        int tail;  // frames
    };
    const Case cases[] = {
        {MatchAnimationHandler::kCloudEffect, [](MatchAnimationHandler* h) { h->PlayCloudEffect(); }, 48},
        {MatchAnimationHandler::kWoodEffect, [](MatchAnimationHandler* h) { h->PlayWoodEffect(); }, 48},
        {MatchAnimationHandler::kStoneEffect, [](MatchAnimationHandler* h) { h->PlayStoneEffect(); }, 120},
    };
    for (const Case& c : cases) {
        if (bare) t.Bare(c.effect);
        const int64_t bursts = t.Counts(MatchAnimationHandler::kTemplate).recycles;
        c.play(t.Placed(MatchAnimationHandler::Create(t.Parent())));
        int effectBack = -1, burstBack = -1;
        // Watches both counts in one loop because either may come first: the cloud burst is back
        // at frame 48, before its effect at 60, but the stone burst at 120, after it. Two waits in
        // a row would measure the second from the wrong start.
        for (int n = 0; n <= 300 && (effectBack < 0 || burstBack < 0); ++n) {
            // Each effect template belongs to one case, so its count goes from 0 to 1. The burst
            // template serves all the cases and needs the count noted before.
            if (effectBack < 0 && t.Counts(c.effect).recycles == 1) effectBack = n;
            if (burstBack < 0 && t.Counts(MatchAnimationHandler::kTemplate).recycles == bursts + 1) burstBack = n;
            t.Frames(1);
        }
        // The effect is back a second after its spawn in every case.
        EXPECT_EQ(effectBack, 60) << c.effect << " " << bare;
        // Without the effect's own return the burst waits out the effect's second before its tail:
        // 60 + 48 = 108 frames for the cloud, 60 + 120 = 180 for the stone.
        EXPECT_EQ(burstBack, c.tail + (bare ? 60 : 0)) << c.effect << " " << bare;
    }
}

TEST_F(PopBurstsTest, EffectBurstsWithTheEffectsOwnReturnLiveTheirTails) { CheckEffectBursts(*this, false); }

TEST_F(PopBurstsTest, EffectBurstsWithoutTheEffectsOwnReturnLiveASecondLonger) { CheckEffectBursts(*this, true); }

TEST_F(PopBurstsTest, AnEffectThePoolDoesNotGiveLeavesTheBurstItsWaits) {
    // Both files go before anything is spawned from them, so the pool has nothing to load or
    // reuse.
    std::filesystem::remove(resources() / (std::string(MatchAnimationHandler::kWoodEffect) + ".prefab"));
    std::filesystem::remove(resources() / (std::string(MatchAnimationHandler::kJuiceExplosion) + ".prefab"));
    Placed(MatchAnimationHandler::Create(Parent()))->PlayWoodEffect();
    EXPECT_EQ(FramesToReturn(MatchAnimationHandler::kTemplate, 1), 48);
    Placed(MatchAnimationHandler::Create(Parent()))->Play(2);
    // With its juice this pop lived 60 + 120 frames; with no explosion to wait for, only the 120
    // remain.
    EXPECT_EQ(FramesToReturn(MatchAnimationHandler::kTemplate, 2), 120);
}

TEST_F(PopBurstsTest, FiresTiltScaleReplayAndBurnTwoSeconds) {
    // A scale other than 1 shows whether each fire multiplies it in. The small fire takes 0.42 of
    // it, 1.5 × 0.42 = 0.63.
    BubblesFooter::PixSpriteScale = 1.5f;
    engine::AnimationClip* clip = engine::AnimationClip::Create("Fireball", 0.5f);
    struct Case {
        std::string_view file;
        std::function<BurningBigHandler*()> make;
        // Takes the base type so that all the fires fit one table; the small fire's entry casts
        // back to reach its own Play.
        std::function<void(BurningBigHandler*)> play;
        float maxTilt, scale;
    };
    const Case cases[] = {
        {BurningBigHandler::kTemplate, [this] { return BurningBigHandler::Create(Parent()); },
         [](BurningBigHandler* h) { h->Play(); }, 10, 1.5f},
        {BurningBigHandler::kBurningCat, [this] { return BurningBigHandler::CreateBurningCat(Parent()); },
         [](BurningBigHandler* h) { h->Play(); }, 10, 1.5f},
        {BurningSmallHandler::kTemplate, [this] { return BurningSmallHandler::Create(Parent()); },
         [](BurningBigHandler* h) { static_cast<BurningSmallHandler*>(h)->Play(); }, 20, 1.5f * 0.42f},
    };
    for (const Case& c : cases) {
        float widest = 0;
        // No frames run in this loop, so the 30 fires are all out at once and none is reused.
        for (int i = 0; i < 30; ++i) {
            BurningBigHandler* fire = c.make();
            ASSERT_NE(fire, nullptr) << c.file << log.Dump();
            SpriteAnim* ball = fire->mSpriteRenderer.get();
            ASSERT_NE(ball, nullptr) << c.file;
            // The ball gets a known clip and is stopped, so the running clip checked below can
            // only come from Play.
            ball->m_DefaultAnim = clip;
            ball->Stop();
            c.play(fire);
            float tilt = ball->transform()->localRotation().eulerAngles().z;
            // The angle can be read as 0 to 360, so a tilt of -10 arrives as 350 and is folded
            // back before its size is compared.
            if (tilt > 180) tilt -= 360;
            EXPECT_LE(std::abs(tilt), c.maxTilt + 1e-3f) << c.file;
            widest = std::max(widest, std::abs(tilt));
            EXPECT_FLOAT_EQ(ball->transform()->localScale().x, c.scale) << c.file;
            EXPECT_EQ(ball->GetCurrentAnimation(), clip) << c.file;
            EXPECT_TRUE(ball->Playing()) << c.file;
        }
        // The widest tilt has to pass 7.5 degrees for the big fires and 15 for the small one. With
        // even draws, 30 fires all stay below that with a chance of 0.75^30, about 0.02 %.
        EXPECT_GT(widest, c.maxTilt * 0.75f) << c.file << ": the tilts cover their range";
        const int64_t returns = Counts(c.file).recycles;
        c.play(c.make());
        // The 30 fires above are due at the same frame as this one, since no frame has passed
        // since they played; hence 31 returns after 120 frames.
        EXPECT_EQ(FramesToReturn(c.file, returns + 31), 120) << c.file;
    }
}

TEST_F(PopBurstsTest, AFireWithoutItsFireballStillBurnsOut) {
    // The template keeps its handler, so Create succeeds, but there is no ball to tilt, scale or
    // animate, and Play has to manage without it.
    Bare(BurningSmallHandler::kTemplate, "Quillon.BurningSmallHandler");
    BurningSmallHandler* fire = Placed(BurningSmallHandler::Create(Parent()));
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->mSpriteRenderer.get(), nullptr);
    fire->Play();
    EXPECT_EQ(FramesToReturn(BurningSmallHandler::kTemplate, 1), 120);
}

TEST_F(PopBurstsTest, TheCopyCrackGoesBackAfterItsAnimation) {
    Placed(CopyCrackerHandler::Create(Parent()))->Play();
    EXPECT_EQ(FramesToReturn(CopyCrackerHandler::kTemplate, 1), 48);
}

TEST_F(PopBurstsTest, TheHappyPopFadesInAfterItsPauseAndLeavesAt3Point6Seconds) {
    ClearAnimationHandler* pop = ClearAnimationHandler::Create(Parent());
    ASSERT_NE(pop, nullptr) << log.Dump();
    LazyTexture* great = pop->mGreatTex.get();
    ASSERT_NE(great, nullptr);
    // Starts from a visible value, so that the 0 below must come from PlayHappyPop.
    great->set_alpha(0.7f);
    pop->PlayHappyPop();
    EXPECT_FLOAT_EQ(great->alpha(), 0);
    // 36 frames are 0.6 s, and the picture has to stay hidden through all of them.
    Frames(36);
    EXPECT_FLOAT_EQ(great->alpha(), 0) << "the pause";
    float highest = 0;
    // The fade goes above 1 and then settles, so the highest value is kept frame by frame; the
    // last one alone would not show it.
    for (int i = 0; i < 90; ++i) {
        Frames(1);
        highest = std::max(highest, great->alpha());
    }
    EXPECT_GT(highest, 1) << "the fade overshoots";
    EXPECT_NEAR(great->alpha(), 1, 1e-4f) << "at 2.1 s";
    // 36 + 90 = 126 frames have already run, so 90 are left until the return at frame 216.
    EXPECT_EQ(FramesToReturn(ClearAnimationHandler::kTemplate, 1), 216 - 126);
}

TEST_F(PopBurstsTest, AHappyPopWithoutItsPictureKeepsItsTiming) {
    Bare(ClearAnimationHandler::kTemplate, "Quillon.ClearAnimationHandler");
    ClearAnimationHandler* pop = ClearAnimationHandler::Create(Parent());
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(pop->mGreatTex.get(), nullptr);
    pop->PlayHappyPop();
    // The same 216 frames as with the picture, so the return does not hang on the fade.
    EXPECT_EQ(FramesToReturn(ClearAnimationHandler::kTemplate, 1), 216);
}

}  // namespace
