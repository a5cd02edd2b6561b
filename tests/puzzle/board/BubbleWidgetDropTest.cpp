// The fall, flight and bonus-shot visuals of the view object on the playing screen: the
// fall time, the launch direction near the edges, the landing sounds and the drop points,
// the bonus shot's points, and the fall step's frames without allocation.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/Random.h"
#include "engine/Time.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/BubblesFooter.h"
#include "puzzle/board/PlaceholderLog.h"
#include "puzzle/loop/MatchBoard.h"
#include "support/AllocationCounter.h"
#include "support/SoundLog.h"

namespace {

using quillon::BubblePuzzle;
using quillon::BubblesFooter;
using quillon::BubbleType;
using quillon::BubbleWidget;
using quillon::PlaceholderLog;

// What the last finished routine reported. Points start at -1 because 0 is a real result, the one
// for a drop in bonus time.
struct Report {
    BubbleWidget* bubble = nullptr;
    int32_t points = -1;
    int calls = 0;
};
// The callback is a free function without a context argument, so its result lands in a global. It
// outlives a test and has to be cleared in SetUp and before each case of a loop.
Report gReport;
void Reported(BubbleWidget* bubble, int32_t points) {
    gReport.bubble = bubble;
    gReport.points = points;
    ++gReport.calls;
}

class BubbleWidgetDropTest : public testsupport::MatchBoardScope {
protected:
    void SetUp() override {
        MatchBoardScope::SetUp();
        gReport = {};
    }
    // Runs `routine` on the controller and frames until it has reported.
    void RunToReport(engine::Routine routine, int limit = 240) {
        puzzle->StartCoroutine(std::move(routine));
        // Waits on the call count, since the points may rightly be 0. A failed ASSERT leaves just
        // this helper; the caller goes on and then finds the cleared report with points at -1.
        ASSERT_TRUE(FramesUntil([] { return gReport.calls > 0; }, limit));
    }
    // Drops `view` from where it stands, falling `pixels` below it.
    engine::Routine Fall(BubbleWidget* view, float pixels) {
        // The duration and the end point come from the same pixel distance, so the two agree as
        // CoAnimationDrop expects them to.
        const engine::Vector3 p1 = view->transform()->localPosition();
        return view->CoAnimationDrop(0, BubbleWidget::GetDropTime(pixels), p1, p1 - engine::Vector3{0, pixels, 0},
                                     Reported);
    }
};

TEST_F(BubbleWidgetDropTest, DropTimeIsTheRiseAndReturnThenTheFall) {
    // With no fall left, the time is the rise and the return to the start height: 2u / g = 2 *
    // 0.64 / 3.2 = 0.4 seconds.
    EXPECT_NEAR(BubbleWidget::GetDropTime(0), 0.4f, 1e-6f);
    // 640 pixels are one world unit with the default adaptation.
    const float u = 0.64f;
    const float g = 3.2f;
    // The bubble passes its start height again at speed u downwards, so the second part solves u t
    // + g t² / 2 = 1. That gives about 0.615 seconds, and 1.015 with the rise and return.
    EXPECT_NEAR(BubbleWidget::GetDropTime(640), 2 * u / g + (std::sqrt(u * u + 2 * g) - u) / g, 1e-5f);
}

TEST_F(BubbleWidgetDropTest, BubblesNearAnEdgeLeaveTowardsTheMiddleAndLargePiecesGoStraightUp) {
    BubbleWidget* view = Put(BubbleType::Normal, 1, {4, 3});
    ASSERT_TRUE(view);
    const float edge = 0.72f * BubblesFooter::PixWideRatio;
    int left = 0;
    int right = 0;
    // Fifty launches from just outside each edge. The sideways speed varies from launch to launch
    // and may be zero, so a single launch is checked for not pointing outwards and the totals
    // below for mostly pointing inwards.
    for (int i = 0; i < 100; ++i) {
        const bool atLeft = i % 2 == 0;
        engine::Vector3 at = view->transform()->position();
        at.x = atLeft ? -edge - 0.01f : edge + 0.01f;
        view->transform()->set_position(at);
        view->InitParabola(BubbleWidget::DropSpeed0);
        if (atLeft) {
            EXPECT_GE(view->mVelocity.x, 0) << i;
            left += view->mVelocity.x > 0;
        } else {
            EXPECT_LE(view->mVelocity.x, 0) << i;
            right += view->mVelocity.x < 0;
        }
        // The direction varies but the launch speed does not: the sideways part is taken out of
        // the upward part.
        EXPECT_NEAR(std::hypot(view->mVelocity.x, view->mVelocity.y), BubbleWidget::DropSpeed0, 1e-5f);
    }
    // At least 41 of the 50 launches on a side must have a sideways speed other than zero.
    EXPECT_GT(left, 40);
    EXPECT_GT(right, 40);
    view->mParabolaAppear = false;

    BubbleWidget* large = Put(BubbleType::LargeBalloon, 1, {2, 6});
    ASSERT_TRUE(large);
    large->InitParabola(BubbleWidget::DropSpeed0);
    EXPECT_EQ(large->mVelocity.x, 0);
    EXPECT_NEAR(large->mVelocity.y, BubbleWidget::DropSpeed0, 1e-6f);
    large->mParabolaAppear = false;
}

TEST_F(BubbleWidgetDropTest, LandingSoundAndDropPointsByKindAndGameState) {
    struct Case {
        const char* name;
        int32_t t;
        int32_t c;
        BubblePuzzle::GAME_STATE state;
        int landingSounds;
        int32_t points;
    };
    // The two plain rows differ in the game state alone, 20 points in play against 0 in bonus
    // time. Colour 21 is the two-colour form.
    const Case cases[] = {
        {"plain in play", BubbleType::Normal, 1, BubblePuzzle::GAME_STATE::PLAY, 0, 20},
        {"two colours in play", BubbleType::Normal, 21, BubblePuzzle::GAME_STATE::PLAY, 0, 20},
        {"large balloon", BubbleType::LargeBalloon, 1, BubblePuzzle::GAME_STATE::PLAY, 0, 50},
        {"cloud", BubbleType::Cloud, 0, BubblePuzzle::GAME_STATE::PLAY, 1, 10},
        {"plain in bonus time", BubbleType::Normal, 1, BubblePuzzle::GAME_STATE::FINAL, 0, 0},
    };
    for (const Case& c : cases) {
        board->Init();
        gReport = {};
        PlaceholderLog::Clear();
        puzzle->mIsGameState = c.state;
        // Made anew in the loop, as the report and the placeholder log are cleared, so that the
        // counts below belong to one case.
        testsupport::SoundLog sounds;
        BubbleWidget* view = Put(c.t, c.c, {4, 4});
        ASSERT_TRUE(view) << c.name;
        board->Destroy(4, 4, true);
        RunToReport(Fall(view, 300));
        EXPECT_EQ(gReport.bubble, view) << c.name;
        EXPECT_EQ(gReport.points, c.points) << c.name;
        EXPECT_EQ(sounds.Count(692), c.landingSounds) << c.name;
        // A drop worth nothing shows no label at all, rather than a label with 0.
        EXPECT_EQ(PlaceholderLog::Count(view, "ScoreLabel"), c.points > 0 ? 1 : 0) << c.name;
        EXPECT_FALSE(view->mParabolaAppear) << c.name << ": stopped at its height";
    }
}

TEST_F(BubbleWidgetDropTest, TwoColourBubbleDroppedInPlayTakesTheFusionPoints) {
    // The fusion kind's drop points: the same 20 as a plain bubble in the table, so the
    // kind is seen through a table of its own here.
    BubbleWidget* view = Put(BubbleType::Normal, 21, {4, 4});
    ASSERT_TRUE(view);
    view->mDropScore = 7;  // any positive value is replaced by kind 11's
    RunToReport(Fall(view, 100));
    EXPECT_EQ(gReport.points, 20);
}

TEST_F(BubbleWidgetDropTest, TheFallStepFollowsTheParabolaOnUnscaledTime) {
    BubbleWidget* view = Put(BubbleType::Normal, 1, {4, 4});
    ASSERT_TRUE(view);
    // At double scale a step on scaled time would cover a full second in these frames and end at
    // 0.64 - 1.6 = -0.96 instead of 0.32 - 0.4 = -0.08.
    engine::Time::setTimeScale(2);
    view->mDropFall = BubbleWidget::DropGravity;
    // Far below the screen, so the fall does not reach its stopping height during the test.
    view->mDropPostion2 = -100000;
    // Set by hand instead of through InitParabola, whose sideways part varies; this launch goes
    // straight up.
    view->mVelocity = {0, BubbleWidget::DropSpeed0, 0};
    view->mParabolaAppear = true;
    const float y0 = view->transform()->position().y;
    Frames(30);
    // Half a second of unscaled time: u t − g t² / 2 (stepwise).
    const float t = 0.5f;
    // Simple stepping at 60 frames a second is off by about g * t * dt / 2 = 0.013, which the
    // tolerance of 0.03 allows.
    EXPECT_NEAR(view->transform()->position().y - y0, 0.64f * t - 3.2f * t * t / 2, 0.03f);
    EXPECT_EQ(view->transform()->position().z, 0);
    // The time scale is static state and would carry over into whatever runs next.
    engine::Time::setTimeScale(1);
    view->mParabolaAppear = false;
}

TEST_F(BubbleWidgetDropTest, BonusShotReportsBoosterAndPlainPoints) {
    struct Case {
        int32_t t;
        int32_t points;
    };
    for (const Case c : {Case{BubbleType::Bomb, 2500}, Case{BubbleType::Rocket, 2500}, Case{BubbleType::Rainbow, 2500},
                         Case{BubbleType::Normal, 500}}) {
        board->Init();
        gReport = {};
        testsupport::SoundLog sounds;
        BubbleWidget* view = Put(c.t, 1, {4, 4});
        ASSERT_TRUE(view);
        board->Destroy(4, 4, false);
        // The first argument is the sound to play, which is why 604 is counted below.
        RunToReport(view->CoClearAnimation(604, 0, {0, -0.8f, 0}, Reported));
        EXPECT_EQ(gReport.points, c.points) << c.t;
        EXPECT_EQ(sounds.Count(604), 1) << c.t;
        const engine::Vector3 at = view->transform()->position();
        // The shot ends somewhere within a band and not at a fixed point, so limits are checked,
        // with a little slack for rounding.
        EXPECT_GE(at.y, 0.3f - 1e-4f);
        EXPECT_LE(at.y, 0.5f + 1e-4f);
        EXPECT_LE(std::fabs(at.x), 0.78f * BubblesFooter::PixWideRatio + 1e-4f);
    }
}

TEST_F(BubbleWidgetDropTest, FallingFramesAllocateNothing) {
    std::vector<BubbleWidget*> views;
    // Twenty separate cells: nine to a row from row 2 on, so the last one, i = 19, stands at
    // column 1 of row 4.
    for (int32_t i = 0; i < 20; ++i) views.push_back(Put(BubbleType::Normal, 1, {i % 9, 2 + i / 9}));
    for (BubbleWidget* view : views) {
        ASSERT_TRUE(view);
        view->mDropFall = BubbleWidget::DropGravity;
        view->mDropPostion2 = -100000;
        view->InitParabola(BubbleWidget::DropSpeed0);
    }
    // Two frames run before the counter starts, so that first-time allocations are not charged to
    // the fall step.
    Frames(2);
    testsupport::AllocationCounter counter;
    Frames(10);
    EXPECT_EQ(counter.count(), 0);
    for (BubbleWidget* view : views) view->mParabolaAppear = false;
}

}  // namespace
