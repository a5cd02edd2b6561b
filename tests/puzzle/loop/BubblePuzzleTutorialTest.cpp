// The in-puzzle tutorial on the playing screen with the sample's finger overlay: the step
// or the ready event at the level start, the overlay filled once the shooter no longer
// waits, the aiming gesture that the aim line follows, and what a tap closes and arms.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "content/AssetBundleManager.h"
#include "data/MBLocalization.h"
#include "engine/ObjectTemplate.h"
#include "puzzle/board/BubbleGlobal.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/loop/FingerChangeShine.h"
#include "puzzle/loop/FingerTutorial.h"
#include "puzzle/loop/TutorialData.h"
#include "script/runtime/LuaToAddonMgr.h"
#include "support/EventLog.h"
#include "support/ShotScope.h"
#include "support/SoundLog.h"
#include "toolkit/EventListener.h"
#include "ui/OrlUI2DParent.h"

namespace {

using quillon::BubbleGlobal;
using quillon::BubblePuzzle;
using quillon::BubbleType;
using quillon::FingerTutorial;
using quillon::TutorialData;
using Lines = std::vector<std::string>;

// Joins a puzzle level, the finger overlay and a log of the events sent. StartLevel leaves the
// level in play, so closing a step reports only the close; LoadToTutorial stops at the offered
// step, so closing it also reports that the puzzle is ready. A test then opens an overlay, hands
// it to StartTuto and taps it, comparing the whole event list, which is why both helpers empty the
// log first.
class BubblePuzzleTutorialTest : public testsupport::ShotScope {
protected:
    void SetUp() override {
        ShotScope::SetUp();
        bus = std::make_unique<testsupport::EventLog>();
    }
    void TearDown() override {
        // Teardown reverses the setup: the overlays go first, while the screen and puzzle they
        // were opened on still stand, then the event log, and the scope last.
        for (FingerTutorial* overlay : mOverlays) engine::Object::Destroy(overlay->gameObject());
        bus.reset();
        ShotScope::TearDown();
    }
    // Level `number` started and in play, the shooter loaded; the events so far forgotten.
    void StartLevel(int32_t number) {
        // Set before Start, because the level number decides which tutorial steps exist and it is
        // read from this global, not from the level data.
        BubbleGlobal::LevelIndex = number;
        Start(ColorLevel(20, 3));
        bus->lines.clear();
    }
    // Level `number` slid in until it offered its step, as at a level start: not yet in
    // play, the shooter neither loaded nor waiting. The events so far forgotten.
    void LoadToTutorial(int32_t number) {
        BubbleGlobal::LevelIndex = number;
        SetPackage({ColorLevel(20, 3)});
        puzzle->LoadLevel(0);
        // The wait ends at the first event of whatever kind, and the next line checks that it is
        // the expected one. An ASSERT that fails here leaves only this helper, not the test that
        // called it.
        ASSERT_TRUE(FramesUntil([&] { return !events().empty(); }));
        ASSERT_EQ(events(), Lines{"ZANTIVO_INIT_TUTORIAL:0"});
        ASSERT_EQ(puzzle->mShooterState, ShooterState::None);
        events().clear();
    }
    // The sample's overlay, as the scripts open it beside the playing screen.
    FingerTutorial* Overlay() {
        auto* prefab = quillon::AssetBundleManager::Load<engine::ObjectTemplate>(FingerTutorial::kTemplate);
        // EXPECT is used because ASSERT cannot stand in a function that returns a value. On
        // failure the steps below pass null along and the caller receives null.
        EXPECT_NE(prefab, nullptr);
        engine::GameObject* go = prefab ? quillon::OrlUI2DParent::AddChild(screen, prefab) : nullptr;
        FingerTutorial* overlay = go ? go->GetComponent<FingerTutorial>() : nullptr;
        EXPECT_NE(overlay, nullptr);
        // Recorded so that TearDown destroys the overlay even when a test stops early.
        if (overlay) mOverlays.push_back(overlay);
        return overlay;
    }
    // Clicks through the listener on the full-screen widget. The handler runs inside this call, so
    // a test can check most effects without running a frame.
    static void Tap(FingerTutorial* overlay) { toolkit::EventListener::Get(overlay->FullScreen.get())->OnClick(); }
    Lines& events() { return bus->lines; }

    std::unique_ptr<testsupport::EventLog> bus;
    std::vector<FingerTutorial*> mOverlays;
};

TEST_F(BubblePuzzleTutorialTest, TheLevelStartOffersItsStepOrTheReadyEvent) {
    const struct {
        int32_t level;
        const char* event;
    } cases[] = {
        {4, "ZANTIVO_PUZZLE_READY:700"},
        {1, "ZANTIVO_INIT_TUTORIAL:0"},
        {3, "ZANTIVO_INIT_TUTORIAL:0"},
        {27, "ZANTIVO_PUZZLE_READY:700"},  // its steps are 2 and 6
    };
    for (const auto& c : cases) {
        testsupport::SoundLog sounds;
        // The loop reuses one fixture, so the previous level's event must go, or the wait below
        // would end at once.
        events().clear();
        BubbleGlobal::LevelIndex = c.level;
        SetPackage({ColorLevel(20, 3)});
        puzzle->LoadLevel(0);
        ASSERT_TRUE(FramesUntil([&] { return !events().empty(); })) << c.level;
        // Two further frames give a wrong second event the chance to appear before the list is
        // compared as a whole.
        Frames(2);
        EXPECT_EQ(events(), Lines{c.event}) << c.level;
        EXPECT_EQ(sounds.Count(BubblePuzzle::kReadySound), 1) << c.level;
    }
}

TEST_F(BubblePuzzleTutorialTest, TheOverlayWaitsWhileTheShooterWaitsAndFillsTheFrameAfter) {
    LoadToTutorial(1);
    FingerTutorial* overlay = Overlay();
    // The state is forced, as the wait is what is under test: StartTuto has to hold back while it
    // lasts, and the overlay stays empty with its finger hidden.
    puzzle->mShooterState = ShooterState::Wait;
    puzzle->StartTuto(overlay, 0);
    Frames(5);
    EXPECT_FALSE(overlay->IsFilled());
    EXPECT_FALSE(overlay->finger->activeSelf());
    puzzle->mShooterState = ShooterState::None;
    // A single frame is enough once the state has left Wait.
    Frames(1);
    ASSERT_TRUE(overlay->IsFilled());
    EXPECT_EQ(overlay->mTutorial, TutorialData::GetTutorial(1, 0));
    // The overlay keeps the shooter state it was filled under, which is later restored when a tap
    // closes the step.
    EXPECT_EQ(overlay->mShooterState, ShooterState::None);
    EXPECT_TRUE(overlay->finger->activeSelf());
    EXPECT_TRUE(overlay->mIsGuide);
    EXPECT_FALSE(overlay->mCircle->activeSelf()) << "the aiming step has no mask";
    EXPECT_TRUE(overlay->WindowSmall->activeSelf());
    EXPECT_EQ(overlay->WindowSmall->transform()->localPosition(), (engine::Vector3{0, -250, 0}));
    EXPECT_EQ(overlay->mTutoText->fileUri(), quillon::MBLocalization::MakeLangAssetUri("DRAG-AIM"));
    EXPECT_FLOAT_EQ(overlay->mFullscreen->alpha(), FingerTutorial::kTapAlpha);
    // The finger points at the loaded shooter, in front of the overlay.
    const engine::Vector3 p = overlay->mTutorialPosition;
    // The shooter's place is converted from world space to the overlay's own space before
    // comparing. Only x and y come from it; z is a fixed value of the overlay.
    const engine::Vector3 want = overlay->WorldPointToLocal(puzzle->kCurrentPosition->transform()->position());
    EXPECT_NEAR(p.x, want.x, 1e-3);
    EXPECT_NEAR(p.y, want.y, 1e-3);
    EXPECT_EQ(p.z, FingerTutorial::kFingerZ);
}

TEST_F(BubblePuzzleTutorialTest, TheScriptFunctionStartsTheStepOnTheObjectsOverlay) {
    StartLevel(27);
    FingerTutorial* overlay = Overlay();
    quillon::LuaToAddonMgr::PushObject(overlay->gameObject());
    // lua_setglobal pops the object pushed above and names it, so the scripts below can pass it on
    // as `tuto`.
    lua_setglobal(L, "tuto");
    // The text 'x' is not a number and counts as step 0. Level 27 has only steps 2 and 6, so the
    // call returns without an error and fills nothing.
    ASSERT_EQ(RunScript("BubblePuzzle.StartTuto(tuto, 'x')"), "");
    EXPECT_FALSE(overlay->IsFilled()) << "step 0, which level 27 has not";
    ASSERT_EQ(RunScript("BubblePuzzle.StartTuto(tuto, 6)"), "");
    ASSERT_TRUE(overlay->IsFilled());
    EXPECT_EQ(overlay->mTutorial, TutorialData::GetTutorial(27, 6));
    ASSERT_EQ(RunScript("BubblePuzzle.StartTuto(nil, 2)"), "") << "no object: nothing";
    // Drops the script's reference before TearDown destroys the overlay's object.
    ASSERT_EQ(RunScript("tuto = nil"), "");
}

TEST_F(BubblePuzzleTutorialTest, DuringTheGuideTheAimFollowsTheFingerAndGoesWhenItCloses) {
    LoadToTutorial(1);
    FingerTutorial* overlay = Overlay();
    puzzle->StartTuto(overlay, 0);
    ASSERT_TRUE(overlay->IsFilled()) << "the shooter does not wait: filled at once";
    const engine::Vector3 muzzle = puzzle->kCurrentPosition->transform()->position();
    engine::Vector3 first{};
    for (int i = 0; i < 90; ++i) {
        // The overlay aims before the finger's tween moves it on.
        const engine::Vector3 f = overlay->finger->transform()->position();
        Frames(1);
        // The expected aim is the flat direction from muzzle to finger, with z set to 0 and the
        // length brought to 1.
        const engine::Vector3 want = engine::Vector3{f.x - muzzle.x, f.y - muzzle.y, 0}.normalized();
        EXPECT_NEAR(puzzle->mShooterDirection.x, want.x, 1e-4) << "frame " << i;
        EXPECT_NEAR(puzzle->mShooterDirection.y, want.y, 1e-4) << "frame " << i;
        EXPECT_GT(Shown(), 0) << "frame " << i;
        if (i == 0) first = puzzle->mShooterDirection;
    }
    // Without this check, a finger that never moved would pass all 90 comparisons above.
    EXPECT_GT((puzzle->mShooterDirection - first).magnitude(), 0.05f) << "the finger moved the aim";

    Tap(overlay);
    EXPECT_EQ(Shown(), 0);
    EXPECT_FALSE(overlay->finger->activeSelf());
    EXPECT_FALSE(overlay->IsFilled());
    // The order counts: the ready event comes before the close. It appears here because
    // LoadToTutorial left the level not yet in play.
    EXPECT_EQ(events(), (Lines{"ZANTIVO_PUZZLE_READY:100", "ZANTIVO_FINGER_CLOSE"}));
    // Both remembered directions are back at zero after the close, so nothing of the guided aim is
    // left in them.
    EXPECT_EQ(puzzle->prevShooterDirection, engine::Vector3{});
    EXPECT_EQ(puzzle->prev2ShooterDirection, engine::Vector3{});
    EXPECT_EQ(puzzle->mShooterState, ShooterState::Stay);
    const engine::Vector3 after = puzzle->mShooterDirection;
    // The direction keeps its last value on closing; ten frames without a change show that the
    // overlay has stopped driving it.
    Frames(10);
    EXPECT_EQ(puzzle->mShooterDirection, after) << "the finger no longer aims";
    EXPECT_EQ(Shown(), 0);
}

TEST_F(BubblePuzzleTutorialTest, ASecondStartBeforeTheFirstFilledStopsTheFirst) {
    LoadToTutorial(2);
    FingerTutorial* first = Overlay();
    FingerTutorial* second = Overlay();
    puzzle->mShooterState = ShooterState::Wait;
    puzzle->StartTuto(first, 0);
    Frames(2);
    puzzle->StartTuto(second, 0);
    // Leaving Wait would let any start still pending fill its overlay. Only the second does, so
    // the second StartTuto must have ended the first one's wait.
    puzzle->mShooterState = ShooterState::None;
    Frames(2);
    EXPECT_FALSE(first->IsFilled());
    ASSERT_TRUE(second->IsFilled());
    // The wall-bounce gesture starts two bubble sizes right of the waiting slot.
    const engine::Vector3 left = second->WorldPointToLocal(puzzle->kLeftPosition->transform()->position());
    EXPECT_NEAR(second->mTutorialPosition.x, left.x, 1e-3);
    EXPECT_TRUE(second->mIsGuide);
}

TEST_F(BubblePuzzleTutorialTest, WhatATapClosesArmsOrReports) {
    struct Case {
        int32_t level;
        int32_t step;
        Lines events;
        // The item kind that the tap leaves armed, or 0 when closing the step arms nothing. Step 2
        // arms the booster of its level; step 6 arms none.
        int32_t armed;
        bool mask;
    };
    const Case cases[] = {
        {27, 2, {"ZANTIVO_FINGER_CLOSE"}, BubbleType::Bomb, true},
        {37, 2, {"ZANTIVO_FINGER_CLOSE"}, BubbleType::Rocket, true},
        {17, 2, {"ZANTIVO_FINGER_CLOSE"}, BubbleType::Rainbow, true},
        {27, 6, {"ZANTIVO_FINGER_CLOSE"}, 0, true},
        {17, 6, {"ZANTIVO_FINGER_CLOSE"}, 0, true},
    };
    for (const Case& c : cases) {
        StartLevel(c.level);
        FingerTutorial* overlay = Overlay();
        puzzle->StartTuto(overlay, c.step);
        ASSERT_TRUE(overlay->IsFilled()) << c.level << "/" << c.step;
        EXPECT_EQ(overlay->mCircle->activeSelf(), c.mask);
        EXPECT_NEAR(overlay->mFullscreen->alpha(), FingerTutorial::kMaskAlpha, 1e-6);
        Tap(overlay);
        // Only the close is reported, without a ready event, because StartLevel has already put
        // the level in play.
        EXPECT_EQ(events(), c.events) << c.level << "/" << c.step;
        EXPECT_EQ(puzzle->CurrentItemType(), c.armed) << c.level << "/" << c.step;
        // Disarms the booster, so that the next case starts without one and a 0 expected there
        // means something.
        if (c.armed) puzzle->ItemCancel();
    }
}

TEST_F(BubblePuzzleTutorialTest, TheSwitchStepSwapsTheShootersAndReportsReady) {
    LoadToTutorial(3);
    FingerTutorial* overlay = Overlay();
    // Both widgets are noted before the tap, so the end of the test can show that the same two
    // changed places and that no new ones were loaded.
    const quillon::BubbleWidget* loaded = puzzle->mShooter.get();
    const quillon::BubbleWidget* next = puzzle->mNextShooter.get();
    ASSERT_TRUE(loaded && next);
    puzzle->StartTuto(overlay, 0);
    ASSERT_TRUE(overlay->IsFilled());
    // The hole over the swap button.
    const engine::Vector3 hole = overlay->mCircle->transform()->localPosition();
    const engine::Vector3 button = overlay->WorldPointToLocal(puzzle->kBallChangePosition->transform()->position());
    EXPECT_NEAR(hole.x, button.x, 1e-3);
    EXPECT_NEAR(hole.y, button.y, 1e-3);
    Tap(overlay);
    EXPECT_EQ(events(), (Lines{"ZANTIVO_PUZZLE_READY:100", "ZANTIVO_FINGER_CLOSE"}));
    // The tap only begins the swap. The shooters are compared once the change state is back at
    // None, some frames later.
    ASSERT_TRUE(FramesUntil([&] { return puzzle->mBallChangeState == BubblePuzzle::BallChangeState::None; }));
    EXPECT_EQ(puzzle->mShooter.get(), next);
    EXPECT_EQ(puzzle->mNextShooter.get(), loaded);
}

TEST_F(BubblePuzzleTutorialTest, ATapOnAStepThatIsNotCloseableDoesNothing) {
    StartLevel(1);
    FingerTutorial* overlay = Overlay();
    // Static because the overlay stores a pointer to this step, and the overlay lives until
    // TearDown, after the test body and its locals have gone.
    static constexpr TutorialData::Tutorial kOpen{1, 0, "", "DRAG-AIM", "shooter", "Small", 5, true, {}, false,
                                                  false, -250};
    overlay->mTutorial = &kOpen;
    bool called = false;
    // The target list is borrowed from a pool and given back right after SetData, before the tap.
    FingerTutorial::Targets* targets = FingerTutorial::Targets::GetList();
    targets->Add(puzzle->kCurrentPosition.get());
    overlay->SetData(*targets, [&](const TutorialData::Tutorial&, int32_t, ShooterState) { called = true; });
    FingerTutorial::Targets::PutList(targets);
    Tap(overlay);
    Frames(1);
    // The tap neither runs the callback nor empties the overlay nor sends an event, so a step that
    // is not closeable stays on screen.
    EXPECT_FALSE(called);
    EXPECT_TRUE(overlay->IsFilled());
    EXPECT_TRUE(overlay->finger->activeSelf()) << "a pulsing finger";
    EXPECT_TRUE(events().empty());
}

TEST_F(BubblePuzzleTutorialTest, ABoosterLevelOffersItsStepOnceAndTheEndOfATurnWithdrawsIt) {
    StartLevel(17);
    // At 0 the first call offers step 2 and sets the counter to -1. The second call finds -1 and
    // offers nothing, which is why one event is expected from two calls.
    puzzle->commonShootCount = 0;
    puzzle->CheckItemTutorial();
    puzzle->CheckItemTutorial();
    EXPECT_EQ(events(), Lines{"ZANTIVO_INIT_TUTORIAL:2"});
    EXPECT_EQ(puzzle->commonShootCount, -1);

    const struct {
        int32_t level;
        int32_t shots;
        int32_t after;
    } turns[] = {{17, 5, -1}, {17, 4, 4}, {4, 9, 9}};
    for (const auto& t : turns) {
        // Only the global level number changes here; the level on screen stays the one started
        // above. On level 17 a count of 5 becomes -1 while 4 stays 4, and on level 4 even 9 is
        // left alone.
        BubbleGlobal::LevelIndex = t.level;
        puzzle->commonShootCount = t.shots;
        puzzle->ShowItemPopupTutorial();
        EXPECT_EQ(puzzle->commonShootCount, t.after) << t.level << "/" << t.shots;
    }
}

TEST_F(BubblePuzzleTutorialTest, AStepStartedInAnotherShooterStateIsLoggedAndRestored) {
    StartLevel(37);
    FingerTutorial* overlay = Overlay();
    // Park is what the overlay remembers when it is filled. The state is then moved to None, so at
    // the tap the remembered and current states differ.
    puzzle->mShooterState = ShooterState::Park;
    puzzle->StartTuto(overlay, 6);
    ASSERT_TRUE(overlay->IsFilled());
    puzzle->mShooterState = ShooterState::None;
    // Emptied just before the tap, so the entry found afterwards must come from closing the step.
    log.Clear();
    Tap(overlay);
    EXPECT_TRUE(log.Has("error, Park")) << log.Dump();
    EXPECT_EQ(puzzle->mShooterState, ShooterState::Park);
    // Puts the shooter back in its waiting-to-fire state, so teardown does not begin with the Park
    // that the tap restored.
    puzzle->mShooterState = ShooterState::Stay;
}

TEST_F(BubblePuzzleTutorialTest, TheArrowShineWaitsShowsAndRepeats) {
    FingerTutorial* overlay = Overlay();
    // Activating the window is time zero for the samples below.
    overlay->WindowSmall->SetActive(true);
    auto* shine = overlay->WindowSmall->GetComponentInChildren<quillon::FingerChangeShine>();
    ASSERT_NE(shine, nullptr);
    const toolkit::Widget* arrow = shine->arrowSprite.get();
    ASSERT_NE(arrow, nullptr);
    const struct {
        float at;  // seconds after enable
        float alpha;
    } samples[] = {{0.5f, 0}, {1.5f, 0}, {3.5f, 1}, {5.5f, 1}, {7.5f, 0}, {9.5f, 1}};
    float now = 0;
    for (const auto& s : samples) {
        // Runs only the frames since the last sample: 30 to reach 0.5 s, then 60 to reach 1.5 s.
        // Rounding matters, as a product just under a whole number would otherwise be cut down and
        // lose a frame.
        Frames(static_cast<int>(std::lround((s.at - now) * 60)));
        now = s.at;
        EXPECT_NEAR(arrow->alpha(), s.alpha, 1e-4) << s.at;
    }
}

}  // namespace
