/*
 * Feeds input events to Input by hand and checks what it reports after each frame. Injected events
 * wait until player.Step begins a frame, so a test injects, steps and then reads. The touch phases
 * run from a table of scripted frames, while the other tests spell out their steps. A recurring
 * rule is that a press and a release arriving together are spread over two frames, so that game
 * code polling once a frame sees both.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/Player.h"

namespace {

using engine::Input;
using engine::KeyCode;
using engine::TouchPhase;
using engine::Vector2;

// One frame of a touch script: what is injected before the frame, and what the frame shows.
struct Frame {
    // Runs just before the step, and must hold something callable, because calling an empty
    // std::function throws.
    std::function<void()> inject;
    std::optional<TouchPhase> phase;  // none: the touch is gone
    // Position and delta are compared only when a phase is expected; with no phase they are
    // ignored.
    Vector2 position;
    Vector2 delta;
};

struct Case {
    const char* name;
    std::vector<Frame> frames;
};

// Stands in for frames without new input, which still matter: a held touch turns Stationary, and a
// waiting release comes through.
void Nothing() {}

TEST(InputTest, TouchPhasesFrameByFrame) {
    // Being constexpr, id can be used in the lambdas that capture nothing.
    constexpr int id = 7;
    const Vector2 a{10, 10}, b{30, 40};
    const std::vector<Case> cases = {
        {"hold still",
         {{[&] { Input::PressTouch(id, a); }, TouchPhase::Began, a, {}},
          {Nothing, TouchPhase::Stationary, a, {}},
          {Nothing, TouchPhase::Stationary, a, {}},
          {[] { Input::ReleaseTouch(id); }, TouchPhase::Ended, a, {}},
          {Nothing, std::nullopt, {}, {}}}},
        {"a move gives its delta, moves of one frame add up",
         {{[&] { Input::PressTouch(id, a); }, TouchPhase::Began, a, {}},
          {[&] {
               // The two moves of this frame add up: from (10, 10) through (20, 25) to (30, 40)
               // gives a delta of (20, 30), measured from the previous frame's position.
               Input::MoveTouch(id, {20, 25});
               Input::MoveTouch(id, b);
           },
           TouchPhase::Moved, b, {20, 30}},
          {Nothing, TouchPhase::Stationary, b, {}},
          {[] { Input::CancelTouch(id); }, TouchPhase::Canceled, b, {}},
          {Nothing, std::nullopt, {}, {}}}},
        {"press and release between two frames",
         {{[&] {
               // The frame shows Began, and the release is held back so that Ended appears in the
               // next one.
               Input::PressTouch(id, a);
               Input::ReleaseTouch(id);
           },
           TouchPhase::Began, a, {}},
          {Nothing, TouchPhase::Ended, a, {}},
          {Nothing, std::nullopt, {}, {}}}},
        {"a release after a move in one frame waits a frame",
         {{[&] { Input::PressTouch(id, a); }, TouchPhase::Began, a, {}},
          {[&] {
               // Moved and Ended cannot share a frame, so the move is shown with its full delta
               // and the release follows a frame later with none.
               Input::MoveTouch(id, b);
               Input::ReleaseTouch(id);
           },
           TouchPhase::Moved, b, {20, 30}},
          {Nothing, TouchPhase::Ended, b, {}},
          {Nothing, std::nullopt, {}, {}}}},
        {"moves and releases of a finger that is not down are ignored",
         {{[&] {
               Input::MoveTouch(id, b);
               Input::ReleaseTouch(id);
           },
           std::nullopt, {}, {}},
          {Nothing, std::nullopt, {}, {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new player for each case, so that every script starts with its own.
        engine::Player player;
        for (size_t f = 0; f < c.frames.size(); ++f) {
            SCOPED_TRACE("frame " + std::to_string(f + 1));
            const Frame& frame = c.frames[f];
            frame.inject();
            player.Step(0.01f);
            // No phase means the touch must be gone, and there is then no touch 0 to compare.
            if (!frame.phase) {
                EXPECT_EQ(Input::touchCount(), 0);
                continue;
            }
            ASSERT_EQ(Input::touchCount(), 1);
            const engine::Touch t = Input::GetTouch(0);
            EXPECT_EQ(t.fingerId, id);
            EXPECT_EQ(t.phase, *frame.phase);
            EXPECT_EQ(t.position, frame.position);
            EXPECT_EQ(t.deltaPosition, frame.delta);
        }
    }
}

TEST(InputTest, TouchesKeepTheOrderTheirFingersWentDown) {
    engine::Player player;
    Input::PressTouch(3, {1, 1});
    player.Step(0.01f);
    Input::PressTouch(1, {2, 2});
    // The release of 3 and the press of 1 reach the same frame. An ended touch keeps its place for
    // that frame and then drops out, so finger 1 moves from index 1 to 0: follow a touch by
    // fingerId, not by index.
    Input::ReleaseTouch(3);
    player.Step(0.01f);
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
    player.Step(0.01f);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(5).fingerId, 0) << "outside the range: a default touch";
}

TEST(InputTest, ButtonsKeysWheelAndTextCountForTheirFrames) {
    engine::Player player;
    Input::SetMousePosition({5, 6});
    Input::PressMouse(1);
    // Pressed and released before any frame has run: the next frame must still report the button
    // as down, and the release moves to the frame after.
    Input::ReleaseMouse(1);
    Input::PressKey(KeyCode::C);
    Input::ScrollWheel(1.5f);
    // Scrolling within one frame adds up, 1.5 + 0.5 = 2, and returns to zero in the next frame, as
    // the typed text does.
    Input::ScrollWheel(0.5f);
    Input::InjectText("ab");
    Input::PressMouse(7);  // no such button
    EXPECT_FALSE(Input::GetMouseButton(1)) << "nothing before the frame";

    player.Step(0.01f);
    EXPECT_EQ(Input::mousePosition(), (Vector2{5, 6}));
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_TRUE(Input::GetMouseButton(1));
    EXPECT_FALSE(Input::GetMouseButtonUp(1));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::C));
    EXPECT_TRUE(Input::GetKey(KeyCode::C));
    EXPECT_EQ(Input::mouseScrollDelta().y, 2.0f);
    EXPECT_EQ(Input::inputString(), "ab");

    Input::ReleaseKey(KeyCode::C);
    player.Step(0.01f);
    EXPECT_FALSE(Input::GetMouseButtonDown(1));
    EXPECT_FALSE(Input::GetMouseButton(1));
    EXPECT_TRUE(Input::GetMouseButtonUp(1)) << "the release waited for the frame after the press";
    EXPECT_FALSE(Input::GetKey(KeyCode::C));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::C));
    EXPECT_EQ(Input::mouseScrollDelta().y, 0.0f);
    EXPECT_EQ(Input::inputString(), "");
    EXPECT_EQ(Input::mousePosition(), (Vector2{5, 6})) << "the pointer stays where it was put";

    // With no new events, a third frame shows that the Up flags last for a single frame.
    player.Step(0.01f);
    EXPECT_FALSE(Input::GetMouseButtonUp(1));
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::C));
}

}  // namespace
