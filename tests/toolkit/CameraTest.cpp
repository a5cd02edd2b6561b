/*
 * Simulated touches and mouse moves are fed to a complete UI, and the tests check which
 * notifications each object hears, in what order and in which frame. A test sets input state
 * first, then calls Step, since delivery happens while frames run; Listen's callbacks append lines
 * to a log that is compared and cleared between stages. Positions are chosen against the button
 * rectangles: a 100 wide button at x 50 covers 0 to 100. The last tests cover objects destroyed
 * during delivery and allocation during a long drag.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ToolkitFixture.h"
#include "engine/Input.h"
#include "support/AllocationCounter.h"
#include "toolkit/EventReceiver.h"

namespace {

using engine::GameObject;
using engine::Input;
using Log = std::vector<std::string>;

class CameraTest : public toolkittest::ToolkitTest {};

TEST_F(CameraTest, ATapPressesReleasesAndClicks) {
    Log log;
    AddButton("button", 100, 60, {50, 0, 0}, log);
    // Press and release both come before the first frame, yet they are delivered in two: press and
    // select in one, release and click in the next. A tap shorter than a frame is therefore not
    // lost.
    Input::PressTouch(0, Screen(60, 10));
    Input::ReleaseTouch(0);
    Step();
    EXPECT_EQ(log, (Log{"button press", "button select"}));
    Step();
    EXPECT_EQ(log, (Log{"button press", "button select", "button release", "button click"}));
    // A third frame must add nothing, so the finished touch is not delivered again.
    Step();
    EXPECT_EQ(log.size(), 4u);

    log.clear();
    Input::PressTouch(1, Screen(300, 300));  // on nothing: the selection goes
    Input::ReleaseTouch(1);
    Step(2);
    EXPECT_EQ(log, (Log{"button deselect"}));
}

TEST_F(CameraTest, ADragPastTheThresholdDragsAndDropsWithoutAClick) {
    Log log;
    AddButton("item", 100, 60, {0, 0, 0}, log);
    AddButton("target", 100, 100, {200, 0, 0}, log);
    Input::PressTouch(3, Screen(0, 0));
    Step();
    // The item covers x -50 to 50 and the target 150 to 250. The logged drag is the movement since
    // the previous frame, not since the press: 50 - 30 = 20 here, and 200 - 50 = 150 below.
    Input::MoveTouch(3, Screen(30, 0));  // 30 px: not yet a drag
    Step();
    EXPECT_EQ(log, (Log{"item press", "item select"}));
    Input::MoveTouch(3, Screen(50, 0));  // 50 px in all
    Step();
    EXPECT_EQ(log, (Log{"item press", "item select", "item drag start", "item drag 20,0"}))
        << "the drag starts on the move that passes 40 px";
    log.clear();
    Input::MoveTouch(3, Screen(200, 0));  // over the target
    Step();
    EXPECT_EQ(log, (Log{"item drag out", "target drag over", "item drag 150,0"}));
    log.clear();
    // On release the dragged item hears its drag end before the target hears the drop, and its
    // release comes last. No click follows, because the touch travelled past the threshold.
    Input::ReleaseTouch(3);
    Step();
    EXPECT_EQ(log, (Log{"item drag end", "target drop item", "item release"}));
}

TEST_F(CameraTest, TheCurrentTouchIsThereDuringDeliveryOnly) {
    Log log;
    toolkit::Sprite* button = AddButton("button", 100, 100, {0, 0, 0}, log);
    auto* l = toolkit::EventListener::Get(button->gameObject());
    toolkit::TouchInfo seen;
    // The touch is copied inside the callback because currentTouch is null again once Step
    // returns; keeping the pointer would leave nothing to check.
    l->onDrag = [&](GameObject*, engine::Vector2) { seen = *toolkit::Camera::currentTouch; };
    Input::PressTouch(5, Screen(0, 0));
    Step();
    // A single move of 45 px across passes the 40 px threshold, so the drag starts and is
    // delivered in this frame, with lastPos still at the point of the press.
    Input::MoveTouch(5, Screen(45, 5));
    Step();
    EXPECT_EQ(seen.id, 5);
    EXPECT_EQ(seen.pos, Screen(45, 5));
    EXPECT_EQ(seen.lastPos, Screen(0, 0));
    EXPECT_EQ(seen.totalDelta, (engine::Vector2{45, 5}));
    EXPECT_EQ(seen.pressed.get(), button->gameObject());
    EXPECT_TRUE(seen.dragStarted);
    EXPECT_EQ(toolkit::Camera::currentTouch, nullptr);
    EXPECT_TRUE(toolkit::Camera::IsHighlighted(button->gameObject()));
    EXPECT_EQ(toolkit::Camera::lastHit.gameObject(), button->gameObject());
}

TEST_F(CameraTest, ClickNotificationDecidesTheClick) {
    struct Case {
        toolkit::ClickNotification notification;
        float travel;
        bool clicks;
    };
    // Travel of 30 px stays under the 40 px threshold and 41 px passes it, which decides
    // BasedOnDelta. Always clicks even after 45 px, and None refuses a click without any travel.
    const Case cases[] = {
        {toolkit::ClickNotification::BasedOnDelta, 30, true},  {toolkit::ClickNotification::BasedOnDelta, 41, false},
        {toolkit::ClickNotification::Always, 45, true},        {toolkit::ClickNotification::None, 0, false},
    };
    Log log;
    // At 200 wide the button reaches from -100 to 100, so even the longest travel, 45 px, ends
    // over it. Only the notification mode and the distance can then decide the click.
    toolkit::Sprite* button = AddButton("button", 200, 200, {0, 0, 0}, log);
    toolkit::ClickNotification set = toolkit::ClickNotification::None;
    toolkit::EventListener::Get(button->gameObject())->onPress = [&](GameObject*, bool pressed) {
        // The mode belongs to the touch, so it has to be set while the press is being delivered,
        // when currentTouch points to that touch. The release two frames later reads it.
        if (pressed) toolkit::Camera::currentTouch->clickNotification = set;
    };
    for (const Case& c : cases) {
        log.clear();
        set = c.notification;
        Input::PressTouch(0, Screen(0, 0));
        Step();
        Input::MoveTouch(0, Screen(c.travel, 0));
        Step();
        Input::ReleaseTouch(0);
        Step();
        const bool clicked = std::find(log.begin(), log.end(), "button click") != log.end();
        EXPECT_EQ(clicked, c.clicks) << static_cast<int>(c.notification) << " after " << c.travel;
    }
}

TEST_F(CameraTest, TheHigherDepthWinsWhereCollidersOverlapAndClippedOnesGetNothing) {
    Log log;
    toolkit::Sprite* low = AddButton("low", 100, 100, {0, 0, 0}, log);
    toolkit::Sprite* high = AddButton("high", 100, 100, {20, 0, -5}, log);  // nearer to the camera, but...
    low->set_depth(5);
    high->set_depth(3);
    // Low covers x -50 to 50 and high -30 to 70, so x 10 lies on both colliders.
    Input::PressTouch(0, Screen(10, 0));
    Input::ReleaseTouch(0);
    Step(2);
    EXPECT_EQ(log[0], "low press") << "depth before distance";

    // Equal depths: the nearer one.
    high->set_depth(5);
    log.clear();
    Input::PressTouch(0, Screen(10, 0));
    Input::ReleaseTouch(0);
    Step(2);
    EXPECT_EQ(log[0], "high press");

    // A higher panel lifts its widgets over any depth in a lower one.
    auto* front = GameObject::Create("Front", ui)->AddComponent<toolkit::Panel>();
    front->set_depth(1);
    front->set_clipping(toolkit::Clipping::SoftClip);
    // The clip region reaches from -50 to 50, while the clipped button covers 10 to 110. At x 30
    // it is visible and wins through its panel's depth, although both other buttons have widget
    // depth 5. At x 60 it is cut off; low ends at 50, which leaves high, reaching to 70.
    front->set_baseClipRegion({0, 0, 100, 100});
    AddButton("clipped", 100, 100, {60, 0, 0}, log, front->gameObject());
    log.clear();
    Input::PressTouch(0, Screen(30, 0));  // inside the clip region
    Input::ReleaseTouch(0);
    Step(2);
    EXPECT_EQ(log[0], "clipped press");
    log.clear();
    Input::PressTouch(0, Screen(60, 0));  // on the clipped part: the one behind gets it
    Input::ReleaseTouch(0);
    Step(2);
    EXPECT_EQ(log[0], "high press");
}

TEST_F(CameraTest, DisabledCollidersAndOtherLayersAreNotHit) {
    Log log;
    toolkit::Sprite* button = AddButton("button", 100, 100, {0, 0, 0}, log);
    button->GetComponent<engine::BoxCollider>()->set_enabled(false);
    Input::PressTouch(0, Screen(0, 0));
    Input::ReleaseTouch(0);
    Step(2);
    EXPECT_TRUE(log.empty());
    button->GetComponent<engine::BoxCollider>()->set_enabled(true);
    button->gameObject()->set_layer(5);
    // Clears bit 5 only, so the camera still delivers to the other layers. The collider is enabled
    // again by now, which leaves the mask as the one reason for silence.
    camera->eventReceiverMask = ~(1 << 5);
    Input::PressTouch(0, Screen(0, 0));
    Input::ReleaseTouch(0);
    Step(2);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(toolkit::Camera::FindCameraForLayer(5), camera) << "the engine camera sees the layer all the same";
    // FindCameraForLayer goes by the engine camera's culling mask, not by eventReceiverMask: with
    // only layer 0 left in it, no camera is found for layer 5.
    engineCamera->set_cullingMask(1);
    EXPECT_EQ(toolkit::Camera::FindCameraForLayer(5), nullptr);
}

TEST_F(CameraTest, TheMouseHoversScrollsClicksAndShowsTooltipsAtRest) {
    Log log;
    AddButton("button", 100, 100, {0, 0, 0}, log);
    Input::SetMousePosition(Screen(0, 0));
    Step();
    EXPECT_EQ(log, (Log{"button hover"}));
    EXPECT_EQ(toolkit::Camera::currentScheme, toolkit::ControlScheme::Mouse);
    log.clear();
    Step(48);  // 0.96 s at rest
    EXPECT_TRUE(log.empty());
    // 48 + 3 frames of 0.02 s make 1.02 s at rest, so the tooltip must appear between 0.96 s and
    // 1.02 s, and once only.
    Step(3);
    EXPECT_EQ(log, (Log{"button tooltip"}));
    log.clear();
    Input::ScrollWheel(2);
    Step();
    EXPECT_EQ(log, (Log{"button scroll 2"}));
    log.clear();

    int id = 0;
    // The touch id is read during the click, while the touch is current. This callback records the
    // id instead of writing a log line.
    toolkit::EventListener::Get(GameObject::Find("UI/Panel/button"))->onClick = [&](GameObject*) {
        id = toolkit::Camera::currentTouchID;
    };
    Input::SetMousePosition(Screen(3, 0));  // 3 px: under the mouse drag threshold
    Input::PressMouse(1);
    Step();
    EXPECT_EQ(log, (Log{"button tooltip off", "button press", "button select"}));
    Input::ReleaseMouse(1);
    Step();
    EXPECT_EQ(id, -2) << "the right button is touch -2";
    log.clear();
    // The button ends at x 50, so the pointer leaves it; with no mouse button held, the unhover is
    // all that is heard.
    Input::SetMousePosition(Screen(300, 0));
    Step();
    EXPECT_EQ(log, (Log{"button unhover"}));
}

// Destroys its object in its press notification.
class Destroyer : public engine::Behaviour, public toolkit::EventReceiver {
public:
    // DestroyImmediate takes this component away along with its object, so it must stay the last
    // statement: no member may be touched after it.
    void OnPress(bool) override {
        ++presses;
        engine::Object::DestroyImmediate(gameObject());
    }
    // Static, so the count can still be read after the components are gone. It is shared between
    // instances, and a test has to reset it first.
    static inline int presses = 0;
};

TEST_F(CameraTest, DeliveryToAnObjectDestroyedDuringItStops) {
    Log log;
    toolkit::Sprite* button = AddSprite("button", "box", 100, 100);
    GameObject* go = button->gameObject();
    go->AddComponent<engine::BoxCollider>()->set_size({100, 100, 0});
    Destroyer::presses = 0;
    go->AddComponent<Destroyer>();
    // The second destroyer shows that delivery stops between receivers of one object: if it still
    // heard the press, the count would be 2.
    go->AddComponent<Destroyer>();
    Listen(go, log);  // after the destroyers: must not hear the press
    Input::PressTouch(0, Screen(0, 0));
    Step();
    EXPECT_EQ(Destroyer::presses, 1);
    EXPECT_TRUE(log.empty());
    // The pressed object no longer exists, so the release must find no receiver and raise no
    // notification.
    Input::ReleaseTouch(0);
    Step(2);
    EXPECT_TRUE(log.empty());
}

// Counts drags without allocating.
class DragCounter : public engine::Behaviour, public toolkit::EventReceiver {
public:
    void OnDrag(engine::Vector2) override { ++drags; }
    void OnDragOver(GameObject*) override { ++overs; }
    int drags = 0;
    int overs = 0;
};

TEST_F(CameraTest, AMovingFingerOverManyCollidersAllocatesNothingOnceWarm) {
    std::vector<DragCounter*> counters;
    for (int i = 0; i < 200; ++i) {
        toolkit::Sprite* s = AddSprite(("b" + std::to_string(i)).c_str(), "box", 30, 30);
        // Twenty columns and ten rows at a 30 px pitch, equal to the button size, leave no gaps.
        // Button 0 sits at (-285, -135); button 25 is column 5, row 1, at (-135, -105).
        s->transform()->set_localPosition({static_cast<float>(i % 20) * 30 - 285, static_cast<float>(i / 20) * 30 - 135, 0});
        s->gameObject()->AddComponent<engine::BoxCollider>()->set_size({30, 30, 0});
        counters.push_back(s->gameObject()->AddComponent<DragCounter>());
    }
    Input::PressTouch(0, Screen(-285, -135));
    Step();
    // Warm: the finger drags across two rows of buttons and back.
    auto sweep = [&] {
        for (int f = 1; f <= 40; ++f) {
            // Frames 1 to 19 cross row 0, 20 to 39 cross row 1, and frame 40 ends at the start of
            // row 2. The position differs in each frame, also from one sweep to the next, so each
            // frame brings a move.
            Input::MoveTouch(0, Screen(-285 + static_cast<float>(f % 20) * 30, -135 + static_cast<float>(f / 20) * 30));
            Step();
        }
    };
    sweep();
    // The count is taken as a difference because the warming sweep drags too, and its first move
    // of 30 px is still under the threshold.
    const int before = counters[0]->drags;
    testsupport::AllocationCounter counter;
    sweep();
    EXPECT_EQ(counter.count(), 0u);
    EXPECT_EQ(counters[0]->drags - before, 40) << "the pressed button hears every move";
    EXPECT_GT(counters[25]->overs, 0);
}

}  // namespace
