// Collectables fly to their counters and raise their events on arrival, with nobody
// listening as well; an icon still flying when a level loads raises its event at the
// load, once.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/CoinRouteeHandler.h"
#include "puzzle/loop/MatchBoard.h"
#include "ui/OrlUI2DParent.h"

namespace {

using quillon::BubbleType;
using quillon::BubbleWidget;

// Fixture that records the names of the events raised through OrlUI2DParent, in order, so a test
// can check both how often and when one was raised.
class BubbleWidgetCollectTest : public testsupport::MatchBoardScope {
protected:
    void SetUp() override {
        MatchBoardScope::SetUp();
        mObserver = quillon::OrlUI2DParent::AddObserver(
            [this](std::string_view name, std::span<const quillon::FWArg>) { events.emplace_back(name); });
    }
    // The observer's lambda holds this fixture, so it is removed before the base tears the board
    // down.
    void TearDown() override {
        quillon::OrlUI2DParent::RemoveObserver(mObserver);
        MatchBoardScope::TearDown();
    }
    int Raised(std::string_view name) const { return static_cast<int>(std::count(events.begin(), events.end(), name)); }
    // A collectable of kind `t` taken off the board and sent flying.
    BubbleWidget* Collect(int32_t t) {
        // The cell is emptied before the flight starts; the view outlives its cell and can still
        // be animated.
        BubbleWidget* view = Put(t, 0, {4, 4});
        board->Destroy(4, 4, false);
        view->AnimationItemCrash();
        return view;
    }

    std::vector<std::string> events;
    int mObserver = 0;
};

TEST_F(BubbleWidgetCollectTest, EachCollectableFliesItsIconAndRaisesItsEventOnArrival) {
    struct Case {
        int32_t t;
        int32_t shape;
        const char* event;
    };
    const Case cases[] = {
        {BubbleType::GoldCoin, 0, "ZANTIVO_ADD_COINS"},
        {BubbleType::JuiceCupItem, 4, "ZANTIVO_ADD_SILVERKEY"},
        {BubbleType::BalloonBomb, 2, "ZANTIVO_ADDITEM_BOMB"},
        {BubbleType::BalloonRocket, 1, "ZANTIVO_ADDITEM_ROCKET"},
        {BubbleType::BalloonRainbow, 3, "ZANTIVO_ADDITEM_RAINBOW"},
    };
    for (const Case& c : cases) {
        events.clear();
        const std::string_view shape = quillon::CoinRouteeHandler::ShapeUri[static_cast<size_t>(c.shape)];
        // Spawn counts run on through the loop, so the rise is compared and not the total.
        const int64_t before = Counts(shape).spawns;
        Collect(c.t);
        EXPECT_EQ(Counts(shape).spawns, before + 1) << c.event << ": it flies";
        EXPECT_EQ(Raised(c.event), 0) << c.event << ": not before it arrives";
        ASSERT_TRUE(FramesUntil([&] { return Raised(c.event) > 0; }, 600)) << c.event;
        // Further frames after the arrival would bring out a second event; the comparison of the
        // whole list then fails on a repeat as well as on a foreign event.
        Frames(30);
        EXPECT_EQ(events, std::vector<std::string>{c.event});
    }
}

TEST_F(BubbleWidgetCollectTest, AnIconStillFlyingWhenALevelLoadsRaisesItsEventThenOnce) {
    SetPackage({ColorLevel(10, 2)});
    Collect(BubbleType::JuiceCupItem);
    Frames(2);
    EXPECT_EQ(Raised("ZANTIVO_ADD_SILVERKEY"), 0);
    puzzle->LoadLevel(0);
    // No frame runs between the load and this check, so the event has to be raised inside
    // LoadLevel itself.
    EXPECT_EQ(Raised("ZANTIVO_ADD_SILVERKEY"), 1) << "at the load";
    // Long enough for a flight that survived the load to arrive and raise the event a second time.
    Frames(300);
    EXPECT_EQ(Raised("ZANTIVO_ADD_SILVERKEY"), 1);
}

TEST_F(BubbleWidgetCollectTest, AnIconStillFlyingWhenThePuzzleGoesRaisesItsEventThen) {
    Collect(BubbleType::BalloonRocket);
    Frames(2);
    // Shut down inside the test body, while the observer is still attached; in TearDown the event
    // would go unrecorded.
    Shutdown();
    EXPECT_EQ(Raised("ZANTIVO_ADDITEM_ROCKET"), 1);
}

TEST_F(BubbleWidgetCollectTest, OtherKindsFlyNothingAndRaiseNothing) {
    Collect(BubbleType::Normal);
    // Calls the arrival step directly, because a plain bubble sends no icon that would lead to it.
    BubbleWidget::CoAnimationItemCrashCompleteFunc(BubbleType::Normal);
    Frames(120);
    EXPECT_TRUE(events.empty());
}

}  // namespace
