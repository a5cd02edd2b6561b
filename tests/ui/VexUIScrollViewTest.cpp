/*
 * Drives a scroll view with touches, faked drags, wheel calls and stepped frames, and checks where
 * its content ends up. Tests hang a list under the view, move it, then read the list's local
 * position and the view's momentum, accumulator and spring. The edge numbers share one sum: the
 * clip reaches 200 up and the default item 50 from its centre, so the list fits up to y 150. A
 * test that writes the list's position itself calls InvalidateBounds next, because the view works
 * on bounds it keeps.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ScrollFixture.h"
#include "engine/Input.h"
#include "ui/VexUIScrollObjects.h"

namespace scrolltest {
namespace {

using quillon::SpringScroll;
using quillon::UICallback;
using quillon::VexUIScrollObjects;
using quillon::VexUIScrollView;

class VexUIScrollViewTest : public ScrollTest {
protected:
    // A list under the scroll view with one 100 × 100 item at its origin.
    VexUIScrollObjects* AddList(int itemWidth = 100, int itemHeight = 100) {
        listGo = GameObject::Create("List", scrollGo);
        auto* list = listGo->AddComponent<VexUIScrollObjects>();
        AddSprite("item", "box", itemWidth, itemHeight, listGo);
        list->Init();
        return list;
    }
    float ListX() const { return listGo->transform()->localPosition().x; }
    float ListY() const { return listGo->transform()->localPosition().y; }

    // The list of the latest AddList. It is null before that, so ListX and ListY need the call
    // first.
    GameObject* listGo = nullptr;
};

// A move is added to the accumulator, the sum rounded down goes out as a step, and the rest, from
// 0 up to 1, stays. With -0.4 per event: -0.4 gives step -1 and rest 0.6, then 0.2 gives no step,
// then -0.2 gives -1 and rest 0.8, then 0.4 gives none.
TEST_F(VexUIScrollViewTest, StepsAreWholeUnitsAndTheRestStaysInTheAccumulator) {
    struct Case {
        float perEvent;
        float expectedX[4];
    };
    const Case cases[] = {
        {0.4f, {0, 0, 1, 0}},
        {-0.4f, {-1, 0, -1, 0}},
        {2.5f, {2, 3, 2, 3}},
    };
    sv->onDragScroll = UICallback<const Vector3&>::Bind<&Probe::OnStep>(probe);
    for (const Case& c : cases) {
        sv->MoveRelative(Vector3{} - sv->basedOnDelta());  // an empty accumulator
        probe->steps.clear();
        (void)sv->bounds();
        for (int e = 0; e < 4; ++e) {
            const size_t before = probe->steps.size();
            const bool stale = sv->MoveRelative({c.perEvent, c.perEvent / 2, 0});
            // No new entry in the probe means that the event gave no step, which the table writes
            // as 0.
            const float x = probe->steps.size() > before ? probe->steps.back().x : 0;
            EXPECT_EQ(x, c.expectedX[e]) << c.perEvent << " event " << e + 1;
            // The bounds are read before each event, so the return value speaks of this event
            // alone. Looking at x is enough: y gets half the move, and in these rows it steps only
            // in events where x steps too.
            EXPECT_EQ(stale, x != 0) << "a step marks the bounds stale";
            const Vector3 rest = sv->basedOnDelta();
            EXPECT_TRUE(rest.x >= 0 && rest.x < 1 && rest.y >= 0 && rest.y < 1) << rest.x << ", " << rest.y;
            (void)sv->bounds();
        }
        for (const Vector3& s : probe->steps) EXPECT_EQ(s.z, 0);
    }

    // The last row added 2.5 four times, 10 in all, so the accumulator is at 0 here and 3.25
    // leaves 0.25.
    sv->onDragScroll = nullptr;
    sv->MoveRelative({3.25f, 0, 0});
    EXPECT_NEAR(sv->basedOnDelta().x, 0.25f, 1e-6)
        << "a step that nobody holds is lost; the accumulator still gives it up";
}

TEST_F(VexUIScrollViewTest, ContentThatFitsIgnoresFingersOnlyWhenAsked) {
    AddList();
    AddDragArea();
    sv->disableDragIfFits = true;
    Step();
    // A finger down at the centre that goes up, frame by frame, and stays down.
    const auto fingerUp = [this] {
        engine::Input::PressTouch(0, Screen(0, 0));
        Step();
        // The move to 120 only starts the drag, so the content can follow the finger from 120 to
        // 300 at most.
        for (const float y : {120.0f, 180.0f, 300.0f}) {
            engine::Input::MoveTouch(0, Screen(0, y));
            Step();
        }
    };
    fingerUp();
    EXPECT_FALSE(sv->isPressed());
    EXPECT_EQ(ListY(), 0) << "press and drag do nothing";
    engine::Input::ReleaseTouch(0);
    Step();

    sv->disableDragIfFits = false;
    fingerUp();
    EXPECT_TRUE(sv->isPressed());
    EXPECT_GT(ListY(), 100) << "the drag moved the content (the first 120 px started the drag)";
    engine::Input::ReleaseTouch(0);
    Step();
    auto* spring = scrollGo->GetComponent<SpringScroll>();
    ASSERT_TRUE(spring);
    EXPECT_TRUE(spring->enabled());
    EXPECT_EQ(spring->strength, VexUIScrollView::kSpringStrength);
    EXPECT_LT(spring->target.y, 0) << "back down, into the clip";
    Step(200);
    EXPECT_FALSE(spring->enabled());
    EXPECT_LE(ListY() + 50, 200) << "inside the clip again";
}

// A scale of 0 takes the x axis out twice: the 1000 wide item does not count as too big for the
// clip, and the sideways part of a drag is dropped. The event at (90, 30) starts the drag; the one
// at (180, 60) goes 30 further up, and that is the whole move.
TEST_F(VexUIScrollViewTest, ALockedAxisNeitherMovesNorCountsForFitting) {
    AddList(1000, 100);  // far wider than the clip, as high as it allows
    sv->scale = {0, 1, 1};
    sv->disableDragIfFits = true;
    EXPECT_FALSE(sv->shouldMove()) << "the width does not count";
    sv->disableDragIfFits = false;
    FakePress(0, 0);
    FakeDrag(90, 30);
    FakeDrag(180, 60);
    EXPECT_EQ(ListX(), 0);
    EXPECT_NEAR(ListY(), 30, 1) << "the finger's way since the drag started";
}

// Each row drags 20 up from startY. At 200 the item's top stands at 250, 50 past the clip: an
// elastic drag then moves the list 10 and builds half the momentum, a plain one moves it the full
// 20.
TEST_F(VexUIScrollViewTest, PastTheEdgeElasticDragsHalveMovementAndMomentum) {
    struct Case {
        bool elastic;
        float startY;  // the list's y before the drag event
        float expectedMove;
        float momentumFactor;
    };
    const Case cases[] = {
        {true, 0, 20, 1},       // inside: the finger's full way
        {true, 200, 10, 0.5f},  // 50 past the top edge: half of it, and half the momentum
        {false, 200, 20, 1},
    };
    for (const Case& c : cases) {
        AddList();
        sv->elasticDragEmulation = c.elastic;
        sv->restrictWithinPanel = false;
        FakePress(0, 0);
        FakeDrag(0, 0);  // the drag starts: the list pulls itself inside
        // The position goes in after the drag has started, since that start would pull the list
        // back to the edge before the measured event.
        listGo->transform()->set_localPosition({0, c.startY, 0});
        sv->InvalidateBounds();
        FakeDrag(0, 20);
        EXPECT_NEAR(ListY() - c.startY, c.expectedMove, 1) << c.elastic << " " << c.startY;
        const float expected = 0.67f * WorldUnits(20) * 0.02f * sv->momentumAmount * c.momentumFactor;
        EXPECT_NEAR(sv->currentMomentum().y, expected, 1e-6) << c.elastic << " " << c.startY;
        FakeRelease();
        // Gone at once, so that the next row's list is the only content under the view.
        engine::Object::DestroyImmediate(listGo);
    }
}

TEST_F(VexUIScrollViewTest, WheelAndRestrictionKeepWhatTheyShould) {
    AddList();
    sv->Scroll(2);
    EXPECT_EQ(sv->scrollAmount(), 0) << "the wheel is off while its factor is 0";
    // Deltas of one sign add up, while a change of sign drops the old amount: 5 followed by -1
    // gives -1, not 4.
    sv->scrollWheelFactor = 1;
    sv->Scroll(2);
    sv->Scroll(3);
    EXPECT_EQ(sv->scrollAmount(), 5);
    sv->Scroll(-1);
    EXPECT_EQ(sv->scrollAmount(), -1) << "a delta of the other sign clears the wheel amount first";
    sv->Scroll(0);
    EXPECT_EQ(sv->scrollAmount(), 0) << "0 counts as positive";

    sv->set_currentMomentum({1, 2, 0});
    EXPECT_FALSE(sv->RestrictWithinBounds(true)) << "content inside needs nothing";
    EXPECT_EQ(sv->currentMomentum(), (Vector3{1, 2, 0}));

    // The item's top is at 187 + 50 = 237, 37 above the clip, so the way back is -37 and the list
    // lands on 150.
    listGo->transform()->set_localPosition({0, 187, 0});
    sv->InvalidateBounds();
    EXPECT_EQ(sv->ConstrainOffset(), (Vector3{0, -37, 0}));
    EXPECT_TRUE(sv->RestrictWithinBounds(true));
    EXPECT_EQ(ListY(), 150);
    EXPECT_EQ(sv->currentMomentum(), Vector3{}) << "an instant restriction stops the glide";
}

// The spring hands over its way in fractions and the view moves the list in whole units, rounding
// down. A sum even a hair beyond -37 would therefore move 38 and leave almost 1 in the
// accumulator, hence the checks on both the handed sum and the rest.
TEST_F(VexUIScrollViewTest, ASpringEndsExactlyOnItsTargetAndStops) {
    AddList();
    // 37 past the top edge; 4 is a distance whose float sum of steps falls just short.
    for (const float past : {37.0f, 4.0f, 113.0f}) {
        listGo->transform()->set_localPosition({0, 150 + past, 0});
        sv->InvalidateBounds();
        ASSERT_TRUE(sv->RestrictWithinBounds(false));
        auto* spring = scrollGo->GetComponent<SpringScroll>();
        ASSERT_TRUE(spring);
        EXPECT_NEAR(spring->target.y, -past, 1e-3);
        int frames = 0;
        // The cap ends the loop if the spring does not switch itself off; the checks after it then
        // fail.
        while (spring->enabled() && frames < 600) {
            StepAt60();
            ++frames;
        }
        EXPECT_FALSE(spring->enabled());
        EXPECT_LT(frames, 100);
        EXPECT_NEAR(spring->handed().y, spring->target.y, 1e-4) << "the steps add up to the target";
        EXPECT_EQ(ListY(), 150) << past << ": moved back whole units, not past the edge";
        EXPECT_NEAR(sv->basedOnDelta().y, 0, 1e-4);
        StepAt60(30);
        EXPECT_EQ(ListY(), 150) << "nothing after the spring is off";
    }
}

// With smoothDragStart off, the drag may take the list past the edge, and the release neither
// calls onDragFinished nor adds a spring. With it on, a release at y 250 does both.
TEST_F(VexUIScrollViewTest, AReleaseWithoutASmoothStartNeitherRestrictsNorReports) {
    AddList();
    sv->onDragFinished = UICallback<>::Bind<&Probe::OnCall>(probe);  // replaces the list's slot
    sv->smoothDragStart = false;
    FakePress(0, 0);
    FakeDrag(0, 150);
    FakeDrag(0, 250);
    EXPECT_GT(ListY(), 200);
    FakeRelease();
    EXPECT_EQ(probe->calls, 0);
    EXPECT_FALSE(scrollGo->GetComponent<SpringScroll>());

    sv->smoothDragStart = true;
    FakePress(0, 0);
    FakeDrag(0, 40);
    EXPECT_EQ(ListY() + 50, 200) << "the list's drag start restricted at once";
    // Moved out by hand, because the drag start has just brought the list back to 150.
    listGo->transform()->set_localPosition({0, 250, 0});
    sv->InvalidateBounds();
    FakeRelease();
    EXPECT_EQ(probe->calls, 1);
    ASSERT_TRUE(scrollGo->GetComponent<SpringScroll>()) << "released out of bounds: springs back";
}

TEST_F(VexUIScrollViewTest, MomentumGlidesAfterTheReleaseAndDies) {
    AddList(100, 2000);  // room to glide
    FakePress(0, 0);
    // A frame after each drag event lets momentum build up as in play. The 600 frames later on are
    // 10 seconds, enough for the glide to end, and ten more show that nothing moves after it.
    for (int i = 1; i <= 5; ++i) {
        FakeDrag(0, static_cast<float>(20 * i));
        StepAt60();
    }
    FakeRelease();
    const float released = ListY();
    StepAt60();
    EXPECT_GT(ListY(), released) << "the content keeps moving";
    StepAt60(600);
    const float settled = ListY();
    StepAt60(10);
    EXPECT_EQ(ListY(), settled);
    EXPECT_EQ(sv->currentMomentum(), Vector3{});
    EXPECT_EQ(ListY(), std::floor(ListY())) << "content moves in whole units only";
}

}  // namespace
}  // namespace scrolltest
