// The lucky-spin popup on the sample's template: the draw by weights, the spin onto the
// drawn slot with its pointer and lamps, the prize shown, the grant and its events on the
// frame clock, the second chance, the prize's flight, the sounds, and the library
// `LuckySpinPopup`.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "LuckySpinFixture.h"
#include "app/SharedList.h"
#include "content/PrefabPool_ObjectsPool.h"
#include "support/ListPools.h"
#include "support/SoundLog.h"
#include "toolkit/Label.h"
#include "toolkit/Sprite.h"
#include "ui/LazyTexture.h"

namespace spintest {
namespace {

using quillon::LazyTexture;

// Drives the popup through its script library and judges it mostly by the event lines the
// fixture's listener collects in `heard`. The usual path is to enter the popup, seed the generator
// for a chosen slot, stop the wheel, and step frames until an event arrives. Time moves only with
// the stepped frames, so delays can be checked as frame counts. A test that runs several cases
// clears `heard` and destroys its popup between them, because waiting for the first event ends at
// once on a list that still holds old lines.
constexpr const char* kGain = "ZANTIVO_LUCKYSPIN_GAINITEM";
constexpr const char* kClaim = "ZANTIVO_LUCKYSPIN_CLAIM";
constexpr const char* kOneMore = "ZANTIVO_LUCKYSPIN_ONEMORE";
constexpr const char* kClose = "ZANTIVO_LUCKYSPIN_CLOSE";

// Builds the line as the listener stores it, the event and then a type and value for its argument:
// Gain("Coin") is "ZANTIVO_LUCKYSPIN_GAINITEM:string=Coin".
std::string Gain(const std::string& id) { return std::string(kGain) + ":string=" + id; }
// The id comes before the count, so Reward("Bomb", 1) ends in ":string=Bomb:number=1".
std::string Reward(const std::string& id, int count) {
    return "ZANTIVO_LUCKYSPIN_REWARD:string=" + id + ":number=" + std::to_string(count);
}

// Which of the popup's buttons and panels are shown, in a fixed order.
std::string Shown(const LuckySpinPopupHandler& p) {
    std::string out;
    // The order of this table fixes the order of names in the result, which the tests compare as a
    // whole string; with nothing shown the result is empty.
    const std::pair<const char*, const engine::Ref<engine::GameObject>*> parts[] = {
        {"top", &p.TopItem},       {"reward", &p.luckyReward}, {"claim", &p.claimButton},
        {"stop", &p.stopButton},   {"close", &p.closeButton},  {"watch", &p.watchButton}};
    for (const auto& [name, go] : parts) {
        if ((*go)->activeSelf()) out += std::string(out.empty() ? "" : " ") + name;
    }
    return out;
}

// The indexes of the lit lamps.
std::vector<int> Lit(const LuckySpinPopupHandler& p) {
    std::vector<int> lit;
    for (int i = 0; i < LuckySpinPopupHandler::LIGHT_COUNT; ++i) {
        // A lamp counts as lit by the name of its sprite alone. The indexes come out ascending, so
        // a run that wraps past the last lamp reads as {0, 1, 2, 16}.
        if (p.mItemLightArray[i]->spriteName() == LuckySpinPopupHandler::kLampOn) lit.push_back(i);
    }
    return lit;
}

// Each expected turn is the forward gap from a0 to the target, brought into [0, 360), plus one
// full turn. From 90 to 45 the gap is 315 and the turn 675; from 0 to 0 the gap is 0 and the turn
// exactly 360. The turn therefore stays in [360, 720) and never runs backwards.
TEST(LuckySpinTurnTest, TheTurnLandsOnTheTargetWithOneOrTwoFullTurns) {
    struct Case {
        float a0, target, turn;
    };
    const Case cases[] = {{0, 0, 360},    {0, 180, 540},  {90, 45, 675},   {350, 45, 415},
                          {0, 315, 675},  {315, 0, 405},  {180, 0, 540},   {359.5f, 0, 360.5f}};
    for (const Case& c : cases) {
        const float turn = LuckySpinPopupHandler::SpinTurn(c.a0, c.target);
        EXPECT_FLOAT_EQ(turn, c.turn) << c.a0 << " to " << c.target;
        // The remainder drops the full turns: 350 + 415 = 765 leaves 45.
        EXPECT_NEAR(std::fmod(c.a0 + turn, 360.0f), c.target, 1e-3) << c.a0 << " to " << c.target;
    }
}

TEST_F(LuckySpinTest, EveryDrawFallsOnItsSlotByItsWeight) {
    LuckySpinPopupHandler* popup = EnteredPopup();
    ASSERT_NE(popup, nullptr);
    // The runs of equal slots are the weights 2, 2, 7, 3, 7, 5, 3 and 3, which add up to 32. A
    // draw r belongs to the first slot whose running total exceeds it: the totals start 2, 4, 11,
    // so r = 10 is still slot 2 and r = 11 is slot 3.
    const int expected[32] = {0, 0, 1, 1, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 4, 4,
                              4, 4, 4, 4, 4, 5, 5, 5, 5, 5, 6, 6, 6, 7, 7, 7};
    for (int32_t r = 0; r < 32; ++r) EXPECT_EQ(popup->SlotOfDraw(r), expected[r]) << "r " << r;

    // This makes 1000 expected draws per unit of weight. The tolerance of 0.01 below is 320 draws,
    // more than four standard deviations even for a weight of 7, and the fixture's fixed seed
    // makes the counts repeat from run to run.
    constexpr int kDraws = 32000;
    std::map<int32_t, int> counts;
    for (int i = 0; i < kDraws; ++i) {
        // Neither -1 is a valid result, so an output the call leaves unwritten cannot pass for
        // slot 0 at angle 0.
        int32_t slot = -1;
        float angle = -1;
        const int32_t drawn = popup->GetRandomElement(slot, angle);
        ASSERT_EQ(drawn, slot);
        ASSERT_FLOAT_EQ(angle, slot * 45.0f);
        ++counts[slot];
    }
    for (int32_t k = 0; k < LuckySpinPopupHandler::MAX_COUNT; ++k) {
        EXPECT_NEAR(counts[k] / double(kDraws), popup->probabilities[k] / 32.0, 0.01) << "slot " << k;
    }
}

TEST_F(LuckySpinTest, ThePopupIsMadeHiddenAndEnteringShowsTheSlotsAndTheReadyState) {
    // OpenPopup only instantiates the template, so the checks up to ClickEnterPopup see what
    // creation alone has set up.
    LuckySpinPopupHandler* popup = OpenPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->TopItem->activeSelf());
    EXPECT_FALSE(popup->luckyReward->activeSelf());
    for (int i = 0; i < LuckySpinPopupHandler::LIGHT_COUNT; ++i) {
        ASSERT_TRUE(popup->mItemLightArray[i]) << "lamp " << i;
        EXPECT_EQ(popup->mItemLightArray[i]->spriteName(), "LIGHT-01");
        EXPECT_EQ(popup->mItemLightArray[i]->width(), 24) << "sized to its sprite";
    }
    ASSERT_TRUE(popup->mItemCount && popup->mItemTexture && popup->mTopItemTex);

    ASSERT_EQ(Call("ClickEnterPopup", popup), "");
    struct Slot {
        const char* picture;
        const char* count;
    };
    const Slot slots[] = {{"addons/textures/STORE-06", "x50"}, {"png/BBL-ITEM-ROCKET", "x1"},
                          {"addons/textures/STORE-04", "x25"}, {"png/BBL-ITEM-BOMB", "x1"},
                          {"addons/textures/STORE-05", "x15"}, {"png/BBL-ITEM-RAINBOW", "x1"},
                          {"addons/textures/STORE-03", "x10"}, {"addons/textures/STORE-02", "x5"}};
    for (int k = 0; k < 8; ++k) {
        // The icons in the template are numbered from 1 while slots count from 0, so slot 0 is
        // "coinItem-1".
        engine::Transform* icon = popup->wheelCircle->transform()->Find("coinItem-" + std::to_string(k + 1));
        ASSERT_NE(icon, nullptr) << k;
        const auto* picture = icon->gameObject()->GetComponent<LazyTexture>();
        EXPECT_EQ(picture->fileUri(), slots[k].picture) << k;
        EXPECT_EQ(picture->height(), 64) << k;
        EXPECT_EQ(icon->Find("TEXT")->gameObject()->GetComponent<toolkit::Label>()->text(), slots[k].count) << k;
    }
    EXPECT_EQ(Shown(*popup), "stop close");
    EXPECT_EQ(popup->mForceReward, -1);
    EXPECT_FALSE(popup->mIsSecondChance);

    // The wheel idles round a full turn every 3 s.
    EXPECT_EQ(WorldZ(popup->wheel.get()), 0);
    // 90 frames are 1.5 s, half of the 3 s turn, so the idle wheel moves 2 degrees a frame; the
    // two steps of 45 frames below add 90 degrees each.
    Frames(90);
    EXPECT_NEAR(WorldZ(popup->wheel.get()), 180, 0.01);
    Frames(45);
    EXPECT_NEAR(WorldZ(popup->wheel.get()), 270, 0.01);
    Frames(45);
    // After a full turn the angle may read just under 360 as well as just over 0, so the gap is
    // measured either way round.
    EXPECT_LT(AngleGap(WorldZ(popup->wheel.get()), 0), 0.01);
    EXPECT_TRUE(popup->mLuckySpinTweener.IsPlaying());
}

TEST_F(LuckySpinTest, TheSpinEasesOntoTheDrawnSlotWhileThePointerTwitches) {
    struct Case {
        int32_t slot;
        int idleFrames;  // before the stop
    };
    // The idle frames vary the angle the spin starts from. EnteredPopup steps one frame itself, so
    // 170 more put the wheel near 342 degrees; slot 6 lies at 270, a forward gap of about 288,
    // which makes a turn of about 648.
    const Case cases[] = {{0, 0}, {4, 0}, {1, 45}, {6, 170}, {7, 100}};
    for (const Case& c : cases) {
        heard.clear();
        LuckySpinPopupHandler* popup = EnteredPopup();
        Frames(c.idleFrames);
        // The start angle has to be read before ClickStop, because the turn is measured from where
        // the idle rotation left the wheel.
        const float a0 = WorldZ(popup->wheel.get());
        const float target = c.slot * 45.0f;
        const float turn = LuckySpinPopupHandler::SpinTurn(a0, target);
        // ClickStop takes the next value of the engine's generator, so nothing that draws a random
        // number may come between this seeding and the call.
        DrawNext(*popup, c.slot);
        const float t0 = engine::Time::time();
        ASSERT_EQ(Call("ClickStop", popup), "");
        EXPECT_EQ(popup->mForceReward, c.slot);
        EXPECT_EQ(Shown(*popup), "") << "every button and panel hidden";
        // The idle rotation and the spin turn the same wheel, so the idle one must be gone or both
        // would write its rotation.
        EXPECT_FALSE(popup->mLuckySpinTweener.IsActive()) << "the idle rotation is over";
        EXPECT_TRUE(popup->mProbTweener.IsPlaying()) << "the pointer twitches";
        const float twist = popup->probeAni->transform()->localEulerAngles().z;
        EXPECT_EQ(twist, 0) << "the twist starts from rest";

        // Half way the wheel has turned by the eased share of the turn.
        Frames(150);
        // The eased share at half time is 1 - 0.5^2.6, about 0.835. For slot 4 from a start near 2
        // degrees the turn is about 538, so the wheel has moved about 449 degrees and stands near
        // 91.
        const float p = 1 - std::pow(0.5f, 2.6f);
        EXPECT_LT(AngleGap(WorldZ(popup->wheel.get()), a0 + p * turn), 0.05) << c.slot;

        // The pointer comes to rest before the wheel does: its twist ends between 4.3 and 4.5 s,
        // while the prize event is still to come but arrives before 5 s.
        FramesUntil([&] { return !popup->mProbTweener.IsActive(); });
        const float twistOff = engine::Time::time() - t0;
        EXPECT_GE(twistOff, 4.3f) << c.slot;
        EXPECT_LE(twistOff, 4.5f) << c.slot;
        EXPECT_TRUE(heard.empty()) << "still spinning";
        FramesUntil([&] { return !heard.empty(); });
        EXPECT_LT(engine::Time::time() - t0, 5.0f) << c.slot;
        EXPECT_LT(AngleGap(WorldZ(popup->wheel.get()), target), 1e-3) << c.slot;
        EXPECT_EQ(heard[0].line, Gain(popup->itemIds[c.slot].data())) << c.slot;
        // Half a second more shows that neither the idle rotation nor a leftover of the spin moves
        // the wheel once the prize is announced.
        Frames(30);
        EXPECT_LT(AngleGap(WorldZ(popup->wheel.get()), target), 1e-3) << "the wheel stays on " << c.slot;
        EXPECT_LT(AngleGap(popup->probeAni->transform()->localEulerAngles().z, 0), 1e-3) << "the pointer at rest";
        engine::Object::Destroy(popup->gameObject());
    }
}

TEST_F(LuckySpinTest, FourLampsRunRoundDuringTheSpinAndKeepTheirPlaceAfterIt) {
    LuckySpinPopupHandler* popup = EnteredPopup();
    DrawNext(*popup, 2);
    ASSERT_EQ(Call("ClickStop", popup), "");
    // The first lamp lights inside the ClickStop call itself, before a frame is stepped.
    EXPECT_EQ(Lit(*popup), (std::vector<int>{0}));
    // The marquee advances once every three frames, 0.05 s. The run grows by one lamp a step until
    // four are lit, and from then on its tail goes out as its head moves on.
    Frames(3);
    EXPECT_EQ(Lit(*popup), (std::vector<int>{0, 1}));
    Frames(6);
    EXPECT_EQ(Lit(*popup), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(popup->mItemLightArray[0]->width(), 28) << "a lit lamp is sized to its sprite";
    Frames(3);
    EXPECT_EQ(Lit(*popup), (std::vector<int>{1, 2, 3, 4}));
    // These 15 steps follow the first 4, so the head is at step 19. With 17 lamps that wraps to
    // lamp 2, and the three behind it are 1, 0 and 16.
    Frames(3 * 15);  // round past the last lamp
    EXPECT_EQ(Lit(*popup), (std::vector<int>{0, 1, 2, 16}));
    EXPECT_EQ(popup->mItemLightArray[5]->width(), 24) << "an unlit lamp is sized to its sprite";

    FramesUntil([&] { return !heard.empty(); });
    EXPECT_FALSE(popup->IsCoroutineRunning(LuckySpinPopupHandler::kMarqueeRoutine));
    // Which four lamps stay lit depends on when the spin ended, so the test compares with this
    // snapshot rather than with fixed indexes.
    const std::vector<int> left = Lit(*popup);
    EXPECT_EQ(left.size(), 4u);
    Frames(60);
    EXPECT_EQ(Lit(*popup), left) << "the lamps keep their state";
    ASSERT_EQ(Call("ClickLuckySpinState", popup), "");
    EXPECT_TRUE(Lit(*popup).empty()) << "until the marquee is reset";
}

TEST_F(LuckySpinTest, TheMarqueeEndsWithThePopupHiddenAndGivesItsListBack) {
    LuckySpinPopupHandler* popup = EnteredPopup();
    // Warm the pool so that the marquee takes a pooled list rather than a new one.
    quillon::SharedList<int32_t>::PutList(quillon::SharedList<int32_t>::GetList());
    // The baseline is taken after the warm-up. A marquee on an empty pool would get a new list,
    // and the count would then not drop by one while it runs.
    const size_t pooled = quillon::SharedListProbe<int32_t>::PooledLists();
    ASSERT_EQ(Call("ClickStop", popup), "");
    Frames(12);
    EXPECT_EQ(quillon::SharedListProbe<int32_t>::PooledLists(), pooled - 1) << "the marquee holds one";
    EXPECT_TRUE(popup->mProbTweener.IsPlaying());
    // Twelve frames in, the marquee is in the middle of its run, so its list comes back here only
    // if hiding the popup ends it properly.
    popup->gameObject()->SetActive(false);
    // Three frames are one marquee step, enough for the routine to notice that the popup is
    // hidden, end and return its list.
    Frames(3);
    EXPECT_FALSE(popup->IsCoroutineRunning(LuckySpinPopupHandler::kMarqueeRoutine));
    EXPECT_EQ(quillon::SharedListProbe<int32_t>::PooledLists(), pooled);
    // Disabling the popup killed the pointer's twist.
    EXPECT_FALSE(popup->mProbTweener.IsActive());
    // Asking by target as well catches a tween on the pointer that the popup's own handle no
    // longer refers to.
    EXPECT_FALSE(tween::Tweens::IsTweening(popup->probeAni->transform()));
}

TEST_F(LuckySpinTest, DisablingTheReadyPopupKillsTheIdleRotation) {
    LuckySpinPopupHandler* popup = EnteredPopup();
    ASSERT_TRUE(popup->mLuckySpinTweener.IsPlaying());
    popup->gameObject()->SetActive(false);
    EXPECT_FALSE(popup->mLuckySpinTweener.IsActive());
    EXPECT_FALSE(tween::Tweens::IsTweening(popup->wheel->transform()));
    // Showing the popup again does not restart the idle rotation. If it did, the 30 frames below
    // would turn the wheel by 60 degrees.
    popup->gameObject()->SetActive(true);
    const float z = WorldZ(popup->wheel.get());
    Frames(30);
    EXPECT_EQ(WorldZ(popup->wheel.get()), z) << "nothing turns the wheel";
}

TEST_F(LuckySpinTest, ThePrizeShowsItsPictureCountAndTopIcon) {
    struct Case {
        int32_t slot;
        const char* id;
        const char* picture;
        const char* count;
        const char* topIcon;
        engine::Vector3 topAt;
    };
    // The slots cover both kinds of prize: the gold ones share one top icon at height 0, and the
    // others show their own picture there, 6 units higher.
    const Case cases[] = {
        {0, "Coin", "addons/textures/STORE-06", "x50", "addons/textures/ICON-GOLD", {-74, 0, 0}},
        {3, "Bomb", "png/BBL-ITEM-BOMB", "x1", "png/BBL-ITEM-BOMB", {-74, 6, 0}},
        {5, "Rainbow", "png/BBL-ITEM-RAINBOW", "x1", "png/BBL-ITEM-RAINBOW", {-74, 6, 0}},
        {7, "Coin", "addons/textures/STORE-02", "x5", "addons/textures/ICON-GOLD", {-74, 0, 0}},
    };
    for (const Case& c : cases) {
        heard.clear();
        LuckySpinPopupHandler* popup = EnteredPopup();
        SpinOnto(popup, c.slot);
        // Only the gain event may be out at this point, since the claim button and its event
        // follow 0.8 s later.
        EXPECT_EQ(Lines(), (std::vector<std::string>{Gain(c.id)})) << c.slot;
        EXPECT_EQ(Shown(*popup), "top reward close") << c.slot;
        EXPECT_EQ(popup->mItemTexture->fileUri(), c.picture) << c.slot;
        EXPECT_EQ(popup->mItemCount->text(), c.count) << c.slot;
        const LazyTexture* top = popup->mTopItemTex.get();
        EXPECT_EQ(top->fileUri(), c.topIcon) << c.slot;
        EXPECT_EQ(top->transform()->localPosition(), c.topAt) << c.slot;
        EXPECT_EQ(top->height(), 64) << c.slot;
        EXPECT_EQ(top->aspect(), toolkit::Aspect::BasedOnHeight) << c.slot;
        // The expected height doubles as the mark of a gold slot in this table: 0 means gold, 6
        // means not.
        EXPECT_EQ(LuckySpinPopupHandler::IsGoldSlot(c.slot), c.topAt.y == 0) << c.slot;
        engine::Object::Destroy(popup->gameObject());
    }
}

TEST_F(LuckySpinTest, TheFirstChanceClaimsGrantsOnceAndOffersOneMore) {
    LuckySpinPopupHandler* popup = EnteredPopup();
    SpinOnto(popup, 3);
    // The prize pops in, and 0.8 s after it began the claim button shows.
    const engine::Transform* panel = popup->luckyReward->transform();
    // The event is raised in the frame in which the prize starts to grow, so its scale is still
    // zero here; 18 frames, 0.3 s, later it is full size.
    EXPECT_EQ(panel->localScale(), engine::Vector3::zero());
    Frames(18);
    EXPECT_EQ(panel->localScale(), engine::Vector3::one());
    FramesUntil([&] { return heard.size() == 2; });
    EXPECT_EQ(Lines(), (std::vector<std::string>{Gain("Bomb"), kClaim}));
    // Half a frame of tolerance pins the delay to a single frame, the 48th after the gain event.
    EXPECT_NEAR(Between(Gain("Bomb"), kClaim), 0.8f, kFrame / 2);
    EXPECT_EQ(Shown(*popup), "top reward claim close");

    ASSERT_EQ(Call("ClickClaim", popup), "");
    EXPECT_EQ(heard.back().line, Reward("Bomb", 1)) << "at once";
    EXPECT_TRUE(popup->mIsGain);
    // The grant has set mIsGain, which makes any further claim a no-op. Without that guard a
    // double click would pay the prize twice.
    ASSERT_EQ(Call("ClickClaim", popup), "");
    EXPECT_EQ(heard.size(), 3u) << "a second claim does nothing";
    FramesUntil([&] { return heard.size() == 4; });
    EXPECT_EQ(heard.back().line, kOneMore);
    EXPECT_NEAR(Between(Reward("Bomb", 1), kOneMore), 2.0f, kFrame / 2);

    ASSERT_EQ(Call("SetSpinOneMore", popup), "");
    // Offering another spin hides the top bar, the prize and the claim button, and shows the watch
    // button beside the close button.
    EXPECT_EQ(Shown(*popup), "close watch");
    ASSERT_EQ(Call("ClickClosePopup", popup), "");
    EXPECT_EQ(heard.back().line, kClose) << "a close after the grant closes at once";
    // Three seconds are longer than the 2 s wait after a grant, so a second grant or a repeated
    // offer would have shown up as a sixth event.
    Frames(180);
    EXPECT_EQ(heard.size(), 5u);
}

TEST_F(LuckySpinTest, ACloseDuringTheWaitClosesAtOnceAndTheWaitStillOffersOneMore) {
    LuckySpinPopupHandler* popup = EnteredPopup();
    SpinOnto(popup, 4);
    FramesUntil([&] { return heard.size() == 2; });
    ASSERT_EQ(Call("ClickClaim", popup), "");
    // This is half a second into the 2 s wait. The close is announced at once but does not cancel
    // the wait, so the offer of one more still follows it.
    Frames(30);
    ASSERT_EQ(Call("ClickClosePopup", popup), "");
    EXPECT_EQ(heard.back().line, kClose) << "at once";
    FramesUntil([&] { return heard.back().line == kOneMore; });
    EXPECT_NEAR(Between(Reward("Coin", 15), kOneMore), 2.0f, kFrame / 2);
    EXPECT_EQ(Lines(), (std::vector<std::string>{Gain("Coin"), kClaim, Reward("Coin", 15), kClose, kOneMore}));
}

TEST_F(LuckySpinTest, ACloseBeforeTheClaimButtonGrantsThePrizeAndTheButtonStillComes) {
    LuckySpinPopupHandler* popup = EnteredPopup();
    SpinOnto(popup, 4);
    // With the prize not yet granted, the close acts as a claim: it raises the reward event and no
    // close event. The routine that shows the claim button runs on regardless.
    ASSERT_EQ(Call("ClickClosePopup", popup), "");
    EXPECT_EQ(heard.back().line, Reward("Coin", 15)) << "a close grants what is not granted yet";
    FramesUntil([&] { return heard.size() == 4; });
    // The claim event comes 0.8 s after the gain and the offer 2 s after the grant, which fixes
    // their order here.
    EXPECT_EQ(Lines(), (std::vector<std::string>{Gain("Coin"), Reward("Coin", 15), kClaim, kOneMore}));
}

TEST_F(LuckySpinTest, AClaimDuringTheSpinGrantsTheDrawnPrizeAtOnce) {
    LuckySpinPopupHandler* popup = EnteredPopup();
    DrawNext(*popup, 5);
    ASSERT_EQ(Call("ClickStop", popup), "");
    Frames(60);
    // The prize is already settled one second into the spin, because ClickStop draws the slot and
    // stores it before the wheel slows down.
    ASSERT_EQ(Call("ClickClaim", popup), "");
    EXPECT_EQ(Lines(), (std::vector<std::string>{Reward("Rainbow", 1)}));
    FramesUntil([&] { return heard.size() == 4; });
    // The wait after the grant ends about 3 s after the stop, while the wheel needs more than 4.3
    // s, so the offer arrives before the gain event. The spin then finishes as usual and still
    // raises its claim event.
    EXPECT_EQ(Lines(), (std::vector<std::string>{Reward("Rainbow", 1), kOneMore, Gain("Rainbow"), kClaim}));
}

TEST_F(LuckySpinTest, AStopDuringTheSpinReplacesItWithOneNewSpin) {
    LuckySpinPopupHandler* popup = EnteredPopup();
    DrawNext(*popup, 2);
    ASSERT_EQ(Call("ClickStop", popup), "");
    Frames(60);
    DrawNext(*popup, 6);
    ASSERT_EQ(Call("ClickStop", popup), "");
    FramesUntil([&] { return !heard.empty(); });
    // 400 frames are more than 6 s, longer than a whole spin. Had the first spin survived the
    // second stop, its own gain event would be in the list by now.
    Frames(400);
    EXPECT_EQ(Lines(), (std::vector<std::string>{Gain(popup->itemIds[6].data()), kClaim})) << "one spin ends";
    EXPECT_LT(AngleGap(WorldZ(popup->wheel.get()), 6 * 45.0f), 1e-3) << "the wheel shows the prize";
}

TEST_F(LuckySpinTest, TheSecondChanceRaisesNoClaimAndClosesAfterTheGrant) {
    LuckySpinPopupHandler* popup = EnteredPopup();
    ASSERT_EQ(Call("ClickLuckySpinState", popup, "true"), "");
    EXPECT_TRUE(popup->mIsSecondChance);
    EXPECT_EQ(Shown(*popup), "stop close");
    SpinOnto(popup, 1);
    // Two seconds are well past the 0.8 s at which a first chance raises its claim event, so its
    // absence is not a matter of timing.
    Frames(120);
    EXPECT_EQ(Lines(), (std::vector<std::string>{Gain("Rocket")}));
    EXPECT_TRUE(popup->claimButton->activeSelf()) << "the claim button shows all the same";
    ASSERT_EQ(Call("ClickClaim", popup), "");
    FramesUntil([&] { return heard.size() == 3; });
    EXPECT_EQ(Lines(), (std::vector<std::string>{Gain("Rocket"), Reward("Rocket", 1), kClose}));
    EXPECT_NEAR(Between(Reward("Rocket", 1), kClose), 2.0f, kFrame / 2);

    // Only a boolean true turns it on.
    for (const char* more : {"1", "", "nil", "'true'", "false"}) {
        // The flag is set again for each argument, so that it is the call that clears it. The
        // empty string stands for a call without a second argument, and 1 and 'true' are truthy in
        // Lua but not booleans.
        popup->mIsSecondChance = true;
        ASSERT_EQ(Call("ClickLuckySpinState", popup, more), "") << more;
        EXPECT_FALSE(popup->mIsSecondChance) << more;
        EXPECT_EQ(popup->mForceReward, -1) << more;
    }
    ASSERT_EQ(Call("ClickLuckySpinState", popup, "true"), "");
    ASSERT_EQ(Call("ClickEnterPopup", popup), "");
    EXPECT_FALSE(popup->mIsSecondChance) << "entering starts on the first chance";
    // SpinOnto steps until `heard` is no longer empty, so lines left from the first spin would
    // make it return before this one ends.
    heard.clear();
    SpinOnto(popup, 2);
    FramesUntil([&] { return heard.size() == 2; });
    ASSERT_EQ(Call("ClickClaim", popup), "");
    FramesUntil([&] { return heard.size() == 4; });
    EXPECT_EQ(Lines(), (std::vector<std::string>{Gain("Coin"), kClaim, Reward("Coin", 25), kOneMore}));
}

TEST_F(LuckySpinTest, TheSpinThePrizeAndItsFlightAskForTheirSoundsInOrder) {
    testsupport::SoundLog sounds;
    LuckySpinPopupHandler* popup = EnteredPopup();
    SpinOnto(popup, 6);
    ASSERT_EQ(Call("ClickClaim", popup), "");
    // The flight only begins at the end of the frame after a claim, so its sound needs one frame
    // to be asked for.
    Frames(1);
    EXPECT_EQ(sounds.ids(), (std::vector<int32_t>{703, 701, 516}));
}

// What became of the instances of a template in the shared object pool.
quillon::PrefabPoolCounts Counts(std::string_view name) {
    // Without a pool all counts are zero. The counts run on over a pool's life, so the tests
    // compare them before and after rather than as absolute values.
    const quillon::PrefabPool_ObjectsPool* pool = quillon::PrefabManager::objectsPool;
    return pool ? pool->Counts(name) : quillon::PrefabPoolCounts{};
}

// One flying icon as a test saw it: the frames, counted from a claim, in which it came
// under the coins board and went back to the pool, and where it was then.
struct Flight {
    engine::Ref<engine::GameObject> icon;
    int spawned = 0;
    // -1 means that the icon is still out; the frame of its return replaces it.
    int parked = -1;
    engine::Vector3 lastWorld;  // its world position in the last frame it was out
};

class LuckySpinFlightTest : public LuckySpinTest {
protected:
    // A claim of the prize on `slot`, then `frames` frames watched.
    std::vector<Flight> ClaimAndWatch(LuckySpinPopupHandler* popup, int32_t slot, int frames) {
        SpinOnto(popup, slot);
        // The second event is the claim event, so the claim is made with the prize fully shown and
        // its button up.
        FramesUntil([&] { return heard.size() == 2; });
        // The top bar is hidden by hand here, so that finding it shown after the claim proves the
        // flight itself turned it on.
        popup->TopItem->SetActive(false);
        EXPECT_EQ(Call("ClickClaim", popup), "");
        EXPECT_TRUE(popup->TopItem->activeSelf()) << "the flight shows the top bar at once";
        EXPECT_EQ(popup->coinsBoard->transform()->childCount(), 0) << "nothing flies before the end of the frame";
        std::vector<Flight> flights;
        const engine::Transform* board = popup->coinsBoard->transform();
        for (int f = 1; f <= frames; ++f) {
            Frames(1);
            // Known icons are updated before new ones are looked for, so each is first measured in
            // the frame after it appeared. The last world position is taken only while the icon is
            // active, which keeps a parked icon's position out of it.
            for (Flight& flight : flights) {
                if (flight.parked >= 0) continue;
                if (flight.icon->activeSelf()) {
                    flight.lastWorld = flight.icon->transform()->position();
                } else {
                    flight.parked = f;
                }
            }
            for (int i = 0; i < board->childCount(); ++i) {
                engine::GameObject* go = board->GetChild(i)->gameObject();
                // Icons are told apart by their object, so one that the pool handed out twice
                // would count once. With five icons this cannot happen: the last comes out in
                // frame 25 and the first goes back in frame 33.
                const bool seen = std::any_of(flights.begin(), flights.end(),
                                              [&](const Flight& flight) { return flight.icon.get() == go; });
                if (!seen && go->activeSelf()) flights.push_back({go, f, -1, go->transform()->position()});
            }
        }
        return flights;
    }
};

TEST_F(LuckySpinFlightTest, APrizeFliesItsIconsFromThePrizeToTheTopIconAndBackToThePool) {
    struct Case {
        int32_t slot;
        const char* icon;
        size_t icons;
    };
    const Case cases[] = {
        {0, "addons/briskos/BubbleGold", 5},
        {7, "addons/briskos/BubbleGold", 5},  // odd, and gold all the same
        {3, "addons/briskos/BombShape", 1},
        {1, "addons/briskos/RocketShape", 1},
        {5, "addons/briskos/RainbowShape", 1},
    };
    for (const Case& c : cases) {
        heard.clear();
        LuckySpinPopupHandler* popup = EnteredPopup();
        // The pool outlives each case and the gold icon occurs in two of them, so its counts are
        // taken anew before every claim.
        const quillon::PrefabPoolCounts before = Counts(c.icon);
        // Five icons need 57 frames, the last starting in frame 25 and taking 32, so 80 frames see
        // every return.
        const std::vector<Flight> flights = ClaimAndWatch(popup, c.slot, 80);
        ASSERT_EQ(flights.size(), c.icons) << c.slot;

        // The board sits under the prize picture, one unit nearer; the icons start on the picture.
        engine::Vector3 picture = popup->mItemTexture->transform()->localPosition();
        picture.z = 0;
        const engine::Transform* board = popup->coinsBoard->transform();
        EXPECT_EQ(board->localPosition(), (picture + engine::Vector3{0, 0, -1})) << c.slot;
        const engine::Vector3 top = popup->mTopItemTex->transform()->position();
        for (size_t i = 0; i < flights.size(); ++i) {
            const Flight& flight = flights[i];
            // 0.1 s is 6 frames, so five icons come out in frames 1, 7, 13, 19 and 25.
            EXPECT_EQ(flight.spawned, 1 + 6 * static_cast<int>(i)) << c.slot << " icon " << i << ": 0.1 s apart";
            // 0.52 s is 31.2 frames, so the icon is still out after 31 and goes back in the 32nd.
            EXPECT_EQ(flight.parked - flight.spawned, 32) << c.slot << " icon " << i << ": 0.52 s on the way";
            EXPECT_LT((flight.lastWorld - top).magnitude(), 0.005f) << c.slot << " icon " << i << " arrives";
        }
        const quillon::PrefabPoolCounts after = Counts(c.icon);
        EXPECT_EQ(after.spawns - before.spawns, static_cast<int64_t>(c.icons)) << c.slot;
        EXPECT_EQ(after.recycles - before.recycles, static_cast<int64_t>(c.icons)) << c.slot;
        EXPECT_FALSE(popup->IsCoroutineRunning(LuckySpinPopupHandler::kFlightRoutine)) << c.slot;
        engine::Object::Destroy(popup->gameObject());
    }
}

TEST_F(LuckySpinFlightTest, AnIconArrivesExactlyOnTheTopIcon) {
    LuckySpinPopupHandler* popup = EnteredPopup();
    SpinOnto(popup, 3);
    ASSERT_EQ(Call("ClickClaim", popup), "");
    Frames(1);
    ASSERT_EQ(popup->coinsBoard->transform()->childCount(), 1);
    engine::GameObject* icon = popup->coinsBoard->transform()->GetChild(0)->gameObject();
    const engine::Vector3 top = popup->mTopItemTex->transform()->position();
    // The board sits at the picture's position moved by -1 in z; taking that offset off again
    // gives the position the icon must start from.
    const engine::Vector3 start = popup->coinsBoard->transform()->localPosition() - engine::Vector3{0, 0, -1};
    EXPECT_EQ(icon->transform()->localPosition(), start) << "it starts where the picture is, under the board";
    // The icon came out in the frame stepped above, so after 31 more it is in its last frame out,
    // and the next one parks it.
    Frames(31);
    ASSERT_TRUE(icon->activeSelf());
    Frames(1);
    EXPECT_FALSE(icon->activeSelf()) << "back in the pool";
    // Parked with its local position kept: the last one the flight wrote, the top icon's.
    const engine::Vector3 end = popup->coinsBoard->transform()->InverseTransformPoint(top);
    EXPECT_LT((icon->transform()->localPosition() - end).magnitude(), 1e-3f);
}

// The pool cannot make a gold icon: its template is missing.
class LuckySpinWithoutGoldIconTest : public LuckySpinFlightTest {
protected:
    // The fixture calls this after copying the templates and before building the catalogue, so the
    // managers never know the gold icon.
    void WriteResources() override { contenttest::fs::remove(resources() / "addons/briskos/BubbleGold.prefab"); }
};

TEST_F(LuckySpinWithoutGoldIconTest, AnIconThePoolCannotGiveIsSkippedWithoutAWait) {
    testsupport::SoundLog sounds;
    LuckySpinPopupHandler* popup = EnteredPopup();
    const std::vector<Flight> flights = ClaimAndWatch(popup, 0, 1);
    EXPECT_TRUE(flights.empty());
    // A single skip that still waited its 0.1 s would keep the routine running after this one
    // frame.
    EXPECT_FALSE(popup->IsCoroutineRunning(LuckySpinPopupHandler::kFlightRoutine)) << "five skips, no wait";
    // The sounds are the same as for a flight with icons, so the flight's sound does not depend on
    // the pool delivering one.
    EXPECT_EQ(sounds.ids(), (std::vector<int32_t>{703, 701, 516}));
    FramesUntil([&] { return heard.size() == 4; });
    EXPECT_EQ(heard.back().line, kOneMore) << "the grant goes on";
}

TEST_F(LuckySpinTest, LibraryFunctionsGivenNoPopupDoNothing) {
    LuckySpinPopupHandler* popup = EnteredPopup();
    // A live object without the popup component, which reaches the functions through the "obj"
    // argument, unlike the plain Lua values beside it.
    engine::GameObject* other = engine::GameObject::Create("Other", ui);
    const char* functions[] = {"ClickStop",  "ClickEnterPopup",     "ClickClosePopup",
                               "ClickClaim", "ClickLuckySpinState", "SetSpinOneMore"};
    for (const char* function : functions) {
        for (const char* arg : {"5", "nil", "{}", "'LuckySpinPopup'", "obj", ""}) {
            EXPECT_EQ(Lua("LuckySpinPopup." + std::string(function) + "(" + arg + ")", other), "") << function << arg;
        }
    }
    Frames(60);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(Shown(*popup), "stop close");
    EXPECT_EQ(popup->mForceReward, -1);
    // A component of the popup's object names the popup.
    EXPECT_EQ(Lua("LuckySpinPopup.SetSpinOneMore(obj)", popup->transform()), "");
    // The stop button stays shown here, because offering one more spin does not hide it; after a
    // spin it is missing only because ClickStop hid it.
    EXPECT_EQ(Shown(*popup), "stop close watch");
}

}  // namespace
}  // namespace spintest
