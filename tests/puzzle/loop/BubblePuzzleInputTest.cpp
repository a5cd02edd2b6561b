// Touches on the playing screen: the shot finger, the aim direction, the touch receiver,
// the per-frame input step and the release rule.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>

#include "engine/Collider.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "puzzle/board/TreeDemonAIHandler.h"
#include "puzzle/loop/ShotFinger.h"
#include "support/ShotScope.h"
#include "toolkit/Panel.h"
#include "toolkit/Sprite.h"

namespace {

using engine::Input;
using engine::Vector3;
using quillon::BubblePuzzle;
using quillon::BubbleType;
using quillon::ShotFinger;

// A unit vector at the given angle, counted from the right and turning upwards: 0 is right, 90
// straight up, 180 left, and negative angles point below the horizontal.
Vector3 Along(float degrees) {
    const double a = degrees * std::numbers::pi / 180;
    return {static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)), 0};
}

// The aim is compared as a unit vector, so a wrong length fails as well as a wrong angle. Depth
// must be exactly 0.
void ExpectAim(const Vector3& aim, float degrees, const char* what) {
    const Vector3 want = Along(degrees);
    EXPECT_NEAR(aim.x, want.x, 1e-5) << what;
    EXPECT_NEAR(aim.y, want.y, 1e-5) << what;
    EXPECT_EQ(aim.z, 0) << what;
}

// Each test starts a level first and then either presses a finger through Input, letting frames
// carry it to the puzzle, or calls the touch receiver and the aim directly when a single rule is
// in question.
class BubblePuzzleInputTest : public testsupport::ShotScope {
protected:
    BubblePuzzle::CONTROL_T& Touch() const { return *puzzle->mTouchCtrl; }
};

TEST_F(BubblePuzzleInputTest, TheShotFingerHoldsAFifthOfASecondAndFires) {
    struct Case {
        float fps;
        int held;
    };
    // A fifth of a second rounded up to whole frames: 0.2 times 32 is 6.4, so 7, and 0.2 times 64
    // is 12.8, so 13. Frame times of 1/32 and 1/64 are exact in binary, so no rounding error can
    // add a frame.
    for (const Case& k : {Case{32, 7}, Case{64, 13}}) {
        Start(ColorLevel(10, 3), k.fps);
        ShotFinger finger(puzzle);
        ASSERT_TRUE(finger.Begin(90, k.fps));
        int held = 0;
        // The limit only ends the loop if the finger never finishes.
        for (int i = 0; i < 100 && !finger.done(); ++i) {
            Frames(1, 1 / k.fps);
            // Looked at after the frame and before Step, so the frame in which Step lifts the
            // finger is still counted as held.
            held += Touch().mTouchIndex == 0 ? 1 : 0;
            finger.Step();
        }
        EXPECT_EQ(held, k.held) << k.fps;
        EXPECT_TRUE(finger.fired()) << k.fps;
        ExpectAim(puzzle->mShooterDirection, 90, "straight up");
        // The aim two changes back is still zero, because the finger came down on its target and
        // never moved.
        EXPECT_EQ(puzzle->prev2ShooterDirection, Vector3{}) << "one change of aim after the landing";
        ASSERT_TRUE(FramesUntil([&] { return puzzle->remainCount == 9; }, 200)) << "the shot lands and takes a move";
    }
    // With no moves left nothing is claimed or fired.
    Start(ColorLevel(0, 3));
    // A level with 0 moves refuses the touch itself, so the tracked finger stays at -1 and no dots
    // are shown.
    EXPECT_FALSE(AimAndFire(90));
    EXPECT_EQ(Touch().mTouchIndex, -1);
    EXPECT_EQ(Shown(), 0);
}

TEST_F(BubblePuzzleInputTest, TheAimStaysBetweenTenAndOneHundredSeventyDegrees) {
    Start(ColorLevel(10, 3));
    struct Case {
        float touch;
        std::optional<float> aim;  // none: the previous aim stays
    };
    // Slightly below the horizontal the aim snaps to the nearer limit, so -5 gives 10 and -175
    // gives 170. From -10 downwards the touch is ignored and the old aim stays.
    const Case cases[] = {{0, 10},     {180, 170},          {-5, 10},           {-175, 170}, {45, 45},
                          {135, 135}, {-90, std::nullopt}, {-10, std::nullopt}, {9.99f, 10}, {170.5f, 170}};
    for (const Case& k : cases) {
        // 60 is the result of no other case, so an aim that stayed can be told from one that was
        // limited.
        puzzle->mShooterDirection = Along(60);
        // The start point is off the origin, so an aim taken from the touch position alone would
        // come out at a wrong angle.
        puzzle->SetShooterDirection(Along(k.touch) * 200 + Vector3{5, 7, 0}, {5, 7, 0});
        ExpectAim(puzzle->mShooterDirection, k.aim.value_or(60), std::to_string(k.touch).c_str());
    }
}

// The direction count stands for the dots in use. With 0 a new aim leaves the pupil where it is,
// with 5 it moves.
TEST_F(BubblePuzzleInputTest, TheTreesEyesFollowOnlyWhileDotsAreInUse) {
    auto level = ColorLevel(10, 3);
    AddBubble(*level, BubbleType::Tree, 0, 4, 1);
    Start(level);
    quillon::TreeDemonAIHandler* tree = nullptr;
    for (const auto& cell : board->GetBossAIBubbles()) {
        // The tree is found through the monster list, by the handler on its attached object.
        if (cell && cell->mBubbleEtc) tree = cell->mBubbleEtc->GetComponent<quillon::TreeDemonAIHandler>();
    }
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(tree->mEye2.get(), nullptr);
    engine::Transform* pupil = tree->mEye2->transform();
    pupil->set_localPosition({});
    puzzle->mDirectionCount = 0;
    puzzle->SetShooterDirection(Along(45) * 100, {});
    EXPECT_EQ(pupil->localPosition().x, 0);
    puzzle->mDirectionCount = 5;
    puzzle->SetShooterDirection(Along(135) * 100, {});
    // The pupil runs on an ellipse, 16 wide and 8 high, with the height turned over. At 135
    // degrees that is about -11.3 and -5.7.
    EXPECT_NEAR(pupil->localPosition().x, 16 * Along(135).x, 1e-4f);
    EXPECT_NEAR(pupil->localPosition().y, -8 * Along(135).y, 1e-4f);
}

TEST_F(BubblePuzzleInputTest, TheTouchAreasComeFromTheDrawArea) {
    Start(ColorLevel(10, 3));
    // The expected areas below are worked out from these four numbers, so a different draw area
    // stops the test here.
    ASSERT_EQ(board->mDrawArea.xMin(), -360);
    ASSERT_EQ(board->mDrawArea.yMin(), -638);
    ASSERT_EQ(board->mDrawArea.width, 720);
    ASSERT_EQ(board->mDrawArea.height, 1276);
    const engine::Rect& area = Touch().mTouchArea;
    const engine::Rect& aim = Touch().mTouchBoard;
    EXPECT_EQ((std::array{area.x, area.y, area.width, area.height}), (std::array{-360.f, -638.f, 720.f, 1276.f}));
    // The aim area leaves out the lowest 180 units: -638 + 180 is -458 and 1276 - 180 is 1096,
    // which keeps the top edge at 638.
    EXPECT_EQ((std::array{aim.x, aim.y, aim.width, aim.height}), (std::array{-360.f, -458.f, 720.f, 1096.f}));
}

TEST_F(BubblePuzzleInputTest, ABeginIsClaimedOnlyOnTheBoardOffUiAndWithMoves) {
    Start(ColorLevel(10, 3));
    // Outside the touch area.
    EXPECT_FALSE(Touch().OnTouchBegin(3, ScreenOfTop({0, 700, 0})));
    // A height of 700 lies above the top edge at 638, so the touch is refused and no finger is
    // tracked.
    EXPECT_EQ(Touch().mTouchIndex, -1);

    // On a UI control: refused, unless it is a tree stump.
    engine::GameObject* button = engine::GameObject::Create("Button", topSticker);
    button->transform()->set_localPosition({0, 0, 0});
    auto* sprite = button->AddComponent<toolkit::Sprite>();
    sprite->set_width(100);
    sprite->set_height(100);
    // The collider is what the press hits; the sprite alone would not make the button the selected
    // object.
    button->AddComponent<engine::BoxCollider>()->set_size({100, 100, 0});
    const engine::Vector2 onButton = ScreenOfTop({0, 0, 0});
    Input::PressTouch(0, onButton);
    Frames(1);
    // Makes sure the press did land on the button, or the refusal below could have another cause.
    ASSERT_EQ(toolkit::Camera::selectedObject(), button);
    EXPECT_EQ(Touch().mTouchIndex, -1) << "a press on a control is not the board's";
    Input::ReleaseTouch(0);
    Frames(2);
    // The same object and the same press with only the tag changed, so the tag alone makes the
    // difference.
    button->set_tag(BubblePuzzle::kTreeStumpTag);
    Input::PressTouch(0, onButton);
    Frames(1);
    EXPECT_EQ(Touch().mTouchIndex, 0) << "a tree stump lets the finger aim";
    Input::ReleaseTouch(0);
    Frames(2);
    engine::Object::Destroy(button);
    Input::PressTouch(0, ScreenOfTop({0, 300, 0}));  // a press on nothing clears the selection
    Frames(1);
    Input::ReleaseTouch(0);
    Frames(2);
    ASSERT_EQ(toolkit::Camera::selectedObject(), nullptr);

    // A second finger is claimed but only finger 0 aims.
    puzzle->mShooterState = ShooterState::Wait;
    Input::PressTouch(1, AimPoint(45));
    Frames(1);
    EXPECT_EQ(Touch().mTouchIndex, 1);
    // The answer is true, but the tracked finger stays the first one: finger 2 does not take over
    // from finger 1.
    EXPECT_TRUE(Touch().OnTouchBegin(2, AimPoint(60))) << "claimed while another is tracked";
    EXPECT_EQ(Touch().mTouchIndex, 1);
    // Only in this state can a touch change the aim, so the unchanged direction below is due to
    // the finger's number.
    puzzle->mShooterState = ShooterState::Stay;
    const Vector3 before = puzzle->mShooterDirection;
    Frames(2);
    EXPECT_EQ(puzzle->mShooterDirection, before) << "finger 1 does not aim";
    Input::ReleaseTouch(1);
    Frames(2);

    // No moves left.
    puzzle->remainCount = 0;
    EXPECT_FALSE(Touch().OnTouchBegin(0, AimPoint(45)));
}

TEST_F(BubblePuzzleInputTest, AReleaseInTheBottomStripFiresNothing) {
    Start(ColorLevel(10, 3));
    Input::PressTouch(0, AimPoint(60));
    Frames(3);
    // Dots are up and the aim is set, so the touch was a live one before it moves into the strip.
    EXPECT_GT(Shown(), 0);
    ExpectAim(puzzle->mShooterDirection, 60, "aimed");
    // Into the strip: the dots go; the release there fires nothing.
    Input::MoveTouch(0, ScreenOfTop(Muzzle() + Vector3{-100, 20, 0}));
    Frames(2);
    // The finger is still down but outside the aim area, and that flag is what the release goes
    // by.
    EXPECT_FALSE(Touch().mIsTouchArea);
    EXPECT_EQ(Shown(), 0);
    Input::ReleaseTouch(0);
    Frames(3);
    // The turn is untouched: the shooter is ready again, no move is taken and no shot is counted.
    EXPECT_EQ(puzzle->mShooterState, ShooterState::Stay);
    EXPECT_EQ(puzzle->remainCount, 10);
    EXPECT_EQ(puzzle->commonShootCount, 0);

    // A pending Move with the last position in the strip falls back.
    puzzle->mShooterState = ShooterState::Move;
    // The last position is still the one in the strip, so the waiting shot is called off by the
    // same rule as the release.
    Frames(1);
    EXPECT_EQ(puzzle->mShooterState, ShooterState::Stay);
    EXPECT_EQ(puzzle->commonShootCount, 0);
}

TEST_F(BubblePuzzleInputTest, TheTopPanelsFadeOnlyOnAScrolledBoard) {
    Start(ColorLevel(10, 3));
    const auto alpha = [&] { return puzzle->kComboControl->GetComponent<toolkit::Panel>()->alpha(); };
    // The same press as further down, on a board at its original place, to show that the touch
    // alone does not fade the panels.
    Input::PressTouch(0, AimPoint(60));
    Frames(10);
    EXPECT_EQ(alpha(), 1) << "not scrolled";
    Input::ReleaseTouch(0);
    Frames(2);

    // Scrolled: out to 0.12 in 0.3 s, back to 1 in 0.8 s.
    puzzle->mShooterState = ShooterState::Wait;
    // Scrolled means away from the board's original offset; 100 units up is enough.
    topSticker->transform()->set_localPosition(board->mDrawOrigOffset + Vector3{0, 100, 0});
    Input::PressTouch(0, AimPoint(60));
    Frames(1);
    // 0.3 s are 18 frames at 60 a second. After 17 the fade must still be running, and the next
    // frame ends it.
    Frames(17);
    EXPECT_GT(alpha(), 0.12f);
    Frames(1);
    EXPECT_NEAR(alpha(), 0.12f, 1e-5);
    // The gold and star panels share the combo panel's fade, so they must stand at the same value.
    for (auto* panel : {puzzle->kGoldBoard.get(), puzzle->kGainStarBoard.get()}) {
        EXPECT_NEAR(panel->GetComponent<toolkit::Panel>()->alpha(), 0.12f, 1e-5) << panel->name();
    }
    Input::ReleaseTouch(0);
    Frames(1);
    // 0.8 s are 48 frames, so one is left after these.
    Frames(47);
    EXPECT_LT(alpha(), 1);
    Frames(1);
    EXPECT_NEAR(alpha(), 1, 1e-5);
}

TEST_F(BubblePuzzleInputTest, TheShooterBobsFourUnitsAfterARelease) {
    Start(ColorLevel(10, 3));
    puzzle->mShooterState = ShooterState::Wait;
    engine::Transform* carrier = puzzle->kShooterUpDown->transform();
    // Starts off its rest on purpose. A bob that began from the current height would peak at 7 and
    // not at 4.
    carrier->set_localPosition({0, 3, 0});
    Input::PressTouch(0, AimPoint(60));
    Frames(1);
    Input::ReleaseTouch(0);
    Frames(1);
    EXPECT_EQ(carrier->localPosition(), Vector3{}) << "from local zero";
    float high = 0;
    for (int i = 0; i < 72; ++i) {  // 1.2 s up
        Frames(1);
        high = std::max(high, carrier->localPosition().y);
    }
    // The highest point over the 72 frames is taken, so the check does not depend on the frame in
    // which it is reached.
    EXPECT_NEAR(high, 4, 1e-3);
    // A finger going down stops it at its rest.
    Input::PressTouch(0, AimPoint(60));
    Frames(1);
    EXPECT_EQ(carrier->localPosition(), Vector3{});
    // Half a second with the finger down shows that the bob is stopped and not merely set back to
    // its start.
    Frames(30);
    EXPECT_EQ(carrier->localPosition(), Vector3{});
    Input::ReleaseTouch(0);
    Frames(1);
}

TEST_F(BubblePuzzleInputTest, AFingerBeforeTheStartSpeedsTheGameUp) {
    Start(ColorLevel(10, 3));
    // Pending with no shooter state is the time before play begins, when a finger cannot aim and
    // speeds the game up instead.
    puzzle->mIsGameState = GAME_STATE::PENDING;
    puzzle->mShooterState = ShooterState::None;
    Input::PressTouch(0, AimPoint(60));
    Frames(2);
    // Double speed lasts as long as the finger is down; the release brings it back to 1.
    EXPECT_EQ(engine::Time::timeScale(), 2);
    Input::ReleaseTouch(0);
    Frames(2);
    EXPECT_EQ(engine::Time::timeScale(), 1);
    // In the bottom strip the finger does not count.
    Input::PressTouch(0, ScreenOfTop(Muzzle() + Vector3{-100, 20, 0}));
    Frames(2);
    EXPECT_EQ(engine::Time::timeScale(), 1);
    Input::ReleaseTouch(0);
    Frames(2);
}

// A lifting finger often slides, so the last change of aim is judged by its size at the release. A
// small one is undone and the shot goes along the earlier aim, while a large one calls the shot
// off.
TEST_F(BubblePuzzleInputTest, TheReleaseRuleUndoesTheLiftingFingersJump) {
    // Aim at `first`, then `second` within the same hold, release at once.
    struct Case {
        float first;
        float second;
        bool fires;
        float along;
    };
    const Case cases[] = {
        {60, 95, false, 95},  // 35 degrees: taken as an accident
        {60, 90, true, 60},   // 30 degrees: back to the aim before the jump
        {60, 70, true, 60},
    };
    for (const Case& k : cases) {
        Start(ColorLevel(10, 3));
        Input::PressTouch(0, AimPoint(k.first));
        // Lets the first aim settle, so that it is the one remembered as the aim before the jump.
        Frames(3);
        Input::MoveTouch(0, AimPoint(k.second));
        // A single frame with the new aim puts the release right after the jump.
        Frames(1);
        Input::ReleaseTouch(0);
        Frames(3);
        EXPECT_EQ(puzzle->commonShootCount, k.fires ? 1 : 0) << k.second;
        // When nothing is fired the aim is not turned back: after 60 and 95 it stays at 95.
        ExpectAim(puzzle->mShooterDirection, k.along, "the aim fired along");
        if (!k.fires) {
            EXPECT_EQ(Shown(), 0);
            EXPECT_EQ(puzzle->mShooterState, ShooterState::Stay);
        }
    }
    // With the aim before zero the shot goes along the current aim.
    Start(ColorLevel(10, 3));
    EXPECT_TRUE(AimAndFire(120)) << "the last level's aims do not count";
    ExpectAim(puzzle->mShooterDirection, 120, "current aim");
}

}  // namespace

namespace {

// Holds the test of the path a released shot follows, as opposed to the direction it is given.
class BubblePuzzleReleasePathTest : public testsupport::ShotScope {};

// Runs the same jump from 60 to 75 degrees with both kinds. It is small enough to fire, so the
// direction goes back to 60 in each case and only the path can differ.
TEST_F(BubblePuzzleReleasePathTest, ANormalShooterRecomputesItsPathOnReleaseABoosterKeepsIt) {
    for (const int32_t kind : {BubbleType::Normal, BubbleType::Bomb}) {
        Start(ColorLevel(10, 3));
        // Only the kind in the loaded bubble's record is changed, so the level and the touches are
        // the same in both rounds.
        puzzle->mShooter->mBubbleInfo->t = kind;
        Input::PressTouch(0, AimPoint(60));
        Frames(3);
        Input::MoveTouch(0, AimPoint(75));
        Frames(1);
        // A copy, since the release may replace the path in place. It was computed for the aim of
        // 75.
        const std::vector<Vector3> aimed = puzzle->mLeadMovePath;
        Input::ReleaseTouch(0);
        Frames(2);
        ASSERT_EQ(puzzle->commonShootCount, 1) << kind;
        ExpectAim(puzzle->mShooterDirection, 60, "back to the aim before the jump");
        // For the normal bubble the path is worked out again for 60 and must differ. The bomb
        // still has the path shown at 75, although its direction now says 60.
        EXPECT_EQ(puzzle->mLeadMovePath == aimed, kind != BubbleType::Normal) << kind;
    }
}

}  // namespace
