// The gained-star flight on the sample's result stars, played through the script function
// "ClickGainStars": the sounds and lit slots star by star, the flying stars and their
// common leave (also when the screen closes mid-flight), the counts outside 1 to 3, and
// the stars skipped for a slot that is not assigned or a flying star the pool cannot give.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "content/PrefabPoolExtensions.h"
#include "engine/Time.h"
#include "puzzle/board/StarEffectHandler.h"
#include "script/runtime/LuaToAddonMgr.h"
#include "support/PuzzleScope.h"
#include "support/SoundLog.h"
#include "ui/LazyTexture.h"

namespace {

using quillon::StarEffectHandler;

constexpr std::string_view kLit = "addons/textures/BIGSTAR-01";
constexpr std::string_view kDark = "addons/textures/BIGSTAR-02";

// Spawns the result stars under the panel, starts the flight from a script call and compares
// sounds, slot textures and pool counts with the frame of that call. SetUp publishes the spawned
// object as the script global that Play names, so a test needs no binding of its own. Play notes
// the start frame, and At turns later frames into seconds from it. The pool counts run on through
// a whole test, so a second flight is checked against running totals.
class StarEffectHandlerTest : public testsupport::PuzzleScope {
protected:
    void SetUp() override {
        PuzzleScope::SetUp();
        engine::GameObject* go =
            quillon::PrefabPoolExtensions::SpawnGameObject(ui.panel->gameObject(), "addons/briskos/GainStars");
        // A failed ASSERT here also keeps the test body from running, so the tests can use effect
        // without a null check.
        ASSERT_NE(go, nullptr) << log.Dump();
        effect = go->GetComponent<StarEffectHandler>();
        ASSERT_NE(effect, nullptr);
        ASSERT_NE(effect->mStar3Tex.get(), nullptr);
        // PushObject leaves the object on the Lua stack and lua_setglobal pops it, so the two
        // calls belong together in this order.
        quillon::LuaToAddonMgr::PushObject(go);
        lua_setglobal(L, "stars");
    }
    // Plays through the script function; the frame it was called in.
    int Play(int n) {
        Frames(1);
        // Taken before the script runs, because the first star is launched within the call and
        // times count from that frame.
        start = engine::Time::frameCount();
        EXPECT_EQ(RunScript("BubblePuzzle.ClickGainStars(stars, " + std::to_string(n) + ")"), "");
        return start;
    }
    // Seconds after the call.
    float At(int frame) const { return static_cast<float>(frame - start) * kFrame; }
    // Runs frames until every flying star is back; the seconds after the call, or -1.
    float StarsBackAt(int64_t flown) {
        // flown is the total since the test began, not the stars of the last flight. The limit of
        // 200 frames ends a flight that never returns, and the resulting -1 fails any check for a
        // positive time.
        const bool back = FramesUntil([&] { return Counts(StarEffectHandler::kStarTemplate).recycles >= flown; }, 200);
        return back ? At(engine::Time::frameCount()) : -1;
    }
    std::vector<std::string> Slots() const {
        std::vector<std::string> uris;
        for (const auto* tex : {&effect->mStar1Tex, &effect->mStar2Tex, &effect->mStar3Tex}) {
            // An unassigned slot reads "none", which keeps the three entries in place when a test
            // clears one.
            uris.push_back(tex->get() ? tex->get()->fileUri() : "none");
        }
        return uris;
    }
    // Each wait of the effect ends in the first frame past it.
    static void ExpectAround(float seconds, float nominal, int waits, const std::string& what) {
        // The lower bound only forgives rounding, while the upper one allows a frame of overrun
        // per wait. The second sound, nominally at 0.47 s after 3 waits, may come up to 0.47 +
        // 3/60 = 0.52 s.
        EXPECT_GE(seconds, nominal - 1e-4f) << what;
        EXPECT_LE(seconds, nominal + static_cast<float>(waits) * kFrame + 1e-4f) << what;
    }

    StarEffectHandler* effect = nullptr;
    testsupport::SoundLog sounds;
    int start = 0;
};

TEST_F(StarEffectHandlerTest, NoStarLaunchesNothing) {
    for (int n : {0, -2}) {
        Play(n);
        // 2 s is longer than a full flight of three stars, which leaves at 1.26 s, so a late
        // launch would be seen too.
        Frames(120);
        EXPECT_TRUE(sounds.plays().empty()) << n;
        EXPECT_EQ(Counts(StarEffectHandler::kStarTemplate).spawns, 0) << n;
        EXPECT_EQ(Slots(), (std::vector<std::string>{std::string(kDark), std::string(kDark), std::string(kDark)}));
    }
}

TEST_F(StarEffectHandlerTest, EachEarnedStarLandsLightsItsSlotAndSoundsThenAllLeaveTogether) {
    // The times follow a beat of 0.42 s a star: sound i comes at 0.42 * i + 0.05, and all leave at
    // 0.42 times the number of stars. A count of 5 plays as 3.
    struct Case {
        int n;
        std::vector<int32_t> sounds;
        std::vector<float> soundAt;
        float leaveAt;
        std::vector<std::string> slots;
    };
    const std::string lit(kLit), dark(kDark);
    const Case cases[] = {
        {2, {664, 665}, {0.05f, 0.47f}, 0.84f, {lit, lit, dark}},
        {5, {664, 665, 666}, {0.05f, 0.47f, 0.89f}, 1.26f, {lit, lit, lit}},
    };
    int64_t flown = 0;
    for (const Case& k : cases) {
        // The earlier case left its slots lit. Without darkening them again, the next one could
        // pass without lighting anything.
        for (auto* tex : {&effect->mStar1Tex, &effect->mStar2Tex, &effect->mStar3Tex}) tex->get()->set_fileUri(kDark);
        sounds.Clear();
        Play(k.n);
        const int64_t stars = static_cast<int64_t>(k.sounds.size());
        flown += stars;
        // Right after the call only one star of this flight is out: 2 - 2 + 1 = 1 in the first
        // case, 5 - 3 + 1 = 3 in the second.
        ASSERT_EQ(Counts(StarEffectHandler::kStarTemplate).spawns, flown - stars + 1) << "the first star at once";
        const float back = StarsBackAt(flown);
        EXPECT_EQ(sounds.ids(), k.sounds) << k.n;
        // The comparison of ids above doesn't stop the test, so the loop is bounded by both lists
        // in case a sound is lacking or extra.
        for (size_t i = 0; i < sounds.plays().size() && i < k.soundAt.size(); ++i) {
            // Two waits pass for each star before this one, plus the one between its launch and
            // its sound.
            const int waits = 2 * static_cast<int>(i) + 1;
            ExpectAround(At(sounds.plays()[i].frame), k.soundAt[i], waits, "sound " + std::to_string(i));
        }
        ExpectAround(back, k.leaveAt, 2 * static_cast<int>(stars), "leave");
        EXPECT_EQ(Counts(StarEffectHandler::kStarTemplate).spawns, flown);
        EXPECT_EQ(Slots(), k.slots) << k.n;
    }
}

TEST_F(StarEffectHandlerTest, AStarStartsBigAboveItsSlotAndShrinksAsItDriftsDown) {
    Play(1);
    const engine::Vector3 slot = effect->kStar1->transform()->position();
    // pos[i][0] is where star i starts and pos[i][1] its slot. All three pairs are filled even
    // though one star was asked for.
    EXPECT_EQ(effect->pos[0][1], slot);
    EXPECT_NEAR(effect->pos[0][0].x, slot.x - 0.3f, 1e-5f);
    EXPECT_NEAR(effect->pos[0][0].y, slot.y + 0.3f, 1e-5f);
    EXPECT_NEAR(effect->pos[1][0].x, effect->pos[1][1].x, 1e-5f) << "the middle star comes straight down";
    EXPECT_NEAR(effect->pos[2][0].x, effect->pos[2][1].x + 0.3f, 1e-5f);

    quillon::PrefabPoolCounts counts = Counts(StarEffectHandler::kStarTemplate);
    ASSERT_EQ(counts.spawns, 1);
    engine::GameObject* star = nullptr;
    // The flying star is a root of the scene, not a child of the stars' object, so it is looked
    // for by name among the active roots.
    for (engine::GameObject* root : engine::GameObject::SceneRoots()) {
        if (root->activeSelf() && root->name().starts_with("Star_05_Anim")) star = root;
    }
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(star->transform()->localScale().x, StarEffectHandler::kStartScale);
    Frames(6);  // 0.1 s
    EXPECT_NEAR(star->transform()->localScale().x, 1, 1e-5f);
    const engine::Vector3 p = star->transform()->position();
    // In 0.1 s it has drifted just 0.01 of the roughly 0.42 units to its slot, so only the
    // direction is checked, right and down.
    EXPECT_GT(p.x, effect->pos[0][0].x);
    EXPECT_LT(p.y, effect->pos[0][0].y);
    EXPECT_GT(p.y, slot.y) << "at 0.1 units a second it is far from its slot when it leaves";
}

TEST_F(StarEffectHandlerTest, AMissingSlotIsSkippedAndTheOthersPlay) {
    // The slot object and its texture are separate references, and both are cleared to take the
    // slot away.
    effect->kStar2 = nullptr;
    effect->mStar2Tex = nullptr;
    Play(3);
    // Two stars are awaited, not three. A time above 0 also rules out the -1 of a flight that
    // didn't return.
    EXPECT_GT(StarsBackAt(2), 0);
    EXPECT_EQ(Counts(StarEffectHandler::kStarTemplate).spawns, 2) << "no star for the slot that is not there";
    EXPECT_EQ(sounds.ids(), (std::vector<int32_t>{664, 665, 666})) << "the slots keep their rhythm";
    EXPECT_EQ(Slots(), (std::vector<std::string>{std::string(kLit), "none", std::string(kLit)}));
}

TEST_F(StarEffectHandlerTest, StarsInFlightGoBackWhenTheScreenCloses) {
    Play(3);
    // The second star launches at about 0.42 s and the third would at about 0.84 s, so exactly two
    // are out here.
    Frames(30);  // 0.5 s: two stars in flight
    ASSERT_EQ(Counts(StarEffectHandler::kStarTemplate).spawns, 2);
    // The flying stars are not children of this object, so destroying it doesn't take them along.
    // They must be recycled on their own.
    engine::Object::Destroy(effect->gameObject());
    Frames(1);
    EXPECT_EQ(Counts(StarEffectHandler::kStarTemplate).recycles, 2);
    // Another second goes past the 0.89 s of the third sound, so a flight that still ran on would
    // add a star or a sound.
    Frames(60);
    EXPECT_EQ(Counts(StarEffectHandler::kStarTemplate).spawns, 2);
    EXPECT_EQ(sounds.ids(), (std::vector<int32_t>{664, 665}));
}

TEST_F(StarEffectHandlerTest, WithoutFlyingStarsTheSlotsStillLightAndSound) {
    // The file goes before Play asks for the first star, so the pool has nothing to build one
    // from.
    std::filesystem::remove(resources() / "addons/briskos/Star_05_Anim.prefab");
    Play(2);
    // 1 s covers both sounds and the leave at 0.84 s. The beat must go on with no star to move.
    Frames(60);
    EXPECT_EQ(Counts(StarEffectHandler::kStarTemplate).spawns, 0);
    EXPECT_EQ(sounds.ids(), (std::vector<int32_t>{664, 665}));
    EXPECT_EQ(Slots(), (std::vector<std::string>{std::string(kLit), std::string(kLit), std::string(kDark)}));
}

}  // namespace
