// The star gauge on the playing screen: the bar from the score, the markers around the
// circle, the star events and flights, star scores a level file may hold; the bobbing
// goods icon.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/FPMath.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "toolkit/Sprite.h"
#include "puzzle/loop/BubbleProgress.h"
#include "puzzle/loop/ScoreScope.h"
#include "toolkit/ProgressBar.h"
#include "ui/OrlUIPrefs.h"

namespace {

using quillon::BubbleProgress;
using quillon::ComboPopScore;
using quillon::GameGoodsHandler;

// The gauge belongs to the puzzle and is only borrowed here. The record lives as long as the test,
// so successive refreshes work on the same one, as in a running level.
class BubbleProgressTest : public testsupport::ScoreScope {
protected:
    void SetUp() override {
        ScoreScope::SetUp();
        gauge = puzzle->mBubProgress.get();
        ASSERT_NE(gauge, nullptr);
    }
    // SetProgress also writes to the record: after the call its star field holds the number of
    // stars reached.
    float Refresh(int32_t score) {
        record.score = score;
        gauge->SetProgress(record);
        return gauge->kPROGRESS->value();
    }
    engine::GameObject* Flying(int i) const { return gauge->mGoStarEffects[static_cast<size_t>(i)].get(); }
    std::vector<std::string> Stars() const {
        std::vector<std::string> out;
        for (const std::string& line : events->lines) {
            // The prefix has 16 characters and one separator follows, so position 17 is where the
            // star number starts. A matching line needs at least 17 characters, or substr throws.
            if (line.starts_with("ZANTIVO_GAINSTAR")) out.push_back(line.substr(17));
        }
        return out;
    }

    BubbleProgress* gauge = nullptr;
    ComboPopScore record;
};

TEST_F(BubbleProgressTest, TheBarFollowsTheScoreBetweenTwoAndEightTenths) {
    const std::vector<int32_t> scores{1000, 2000, 3000};
    gauge->Init(scores);
    // The bar is 0.2 + 0.6 * score / last score, capped at 0.8: 1500 of 3000 gives 0.2 + 0.3 =
    // 0.5, and 5000 stays at 0.8.
    const std::vector<std::pair<int32_t, float>> cases = {{0, 0.2f}, {1500, 0.5f}, {3000, 0.8f}, {5000, 0.8f}};
    for (const auto& [score, value] : cases) EXPECT_NEAR(Refresh(score), value, 1e-5f) << score;
}

TEST_F(BubbleProgressTest, MarkersStandAroundTheCircleAtTheStarScores) {
    const std::vector<int32_t> scores{1000, 2000, 3000};
    gauge->Init(scores);
    ASSERT_EQ(gauge->mStars.size(), 3u);
    // Markers spread over 0.56 of a turn, not the bar's 0.6, and the last stands at 0.75 where the
    // formula would give 0.76.
    const float turns[] = {0.2f + 0.56f / 3, 0.2f + 0.56f * 2 / 3, 0.75f};
    EXPECT_NEAR(turns[0], 0.387f, 1e-3f);
    EXPECT_NEAR(turns[1], 0.573f, 1e-3f);
    // A turn of 0.387 is about 139 degrees, whose sine times 60 is about 39.1; rounded up and
    // negated, x is -40. The rounding also hides the difference between 0.387 and the exact
    // 0.3867, so an exact comparison works.
    EXPECT_EQ(gauge->mStars[0]->transform()->localPosition().x, -std::ceil(std::sin(0.387 * 2 * 3.14159265) * 60));
    for (size_t i = 0; i < 3; ++i) {
        // In degrees and floats, as the gauge computes them (cos 270° is not quite 0 there).
        const float a = turns[i] * 360;
        const engine::Vector3 at = gauge->mStars[i]->transform()->localPosition();
        EXPECT_NEAR(at.x, -std::ceil(quillon::FPMath::Sin(a) * 60), 1e-3) << i;
        // The rounding up can turn a tiny positive cosine into a whole unit, so the expected value
        // must come from the same float functions.
        EXPECT_NEAR(at.y, std::ceil(quillon::FPMath::Cos(a) * 60), 1e-3) << i;
    }
}

TEST_F(BubbleProgressTest, EachRefreshRaisesEveryStarReachedAndAStarFliesOnce) {
    const std::vector<int32_t> scores{1000, 2000, 3000};
    gauge->Init(scores);
    // One point short of the first star; the next call shows that reaching the score exactly is
    // enough.
    Refresh(999);
    EXPECT_TRUE(Stars().empty());
    Refresh(1000);
    EXPECT_EQ(Stars(), (std::vector<std::string>{"1"}));
    EXPECT_TRUE(Flying(0)->activeSelf());
    EXPECT_EQ(record.star, 1);
    // Lets the first flight finish before the logs are cleared, so its landing sounds cannot mix
    // with those of star 2.
    Frames(90);

    events->lines.clear();
    sounds->Clear();
    Refresh(2500);  // crosses star 2 in one bonus
    // The event for star 1 comes again although it was reached before: listeners get every reached
    // star on each refresh, while the flight happens once.
    EXPECT_EQ(Stars(), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(record.star, 2);
    EXPECT_EQ(sounds->ids(), (std::vector<int32_t>{BubbleProgress::kFlightSound})) << "only star 2 flies";
    EXPECT_TRUE(Flying(1)->activeSelf());
    EXPECT_FALSE(Flying(2)->activeSelf());
    Frames(90);

    events->lines.clear();
    sounds->Clear();
    Refresh(2600);
    Refresh(2700);
    EXPECT_EQ(Stars(), (std::vector<std::string>{"1", "2", "1", "2"}));
    EXPECT_TRUE(sounds->ids().empty()) << "no flight again";
}

TEST_F(BubbleProgressTest, AFlightLandsOnItsMarkerWithItsSoundAndBurst) {
    const std::vector<int32_t> scores{1000, 2000, 3000};
    gauge->Init(scores);
    const int64_t bursts = Spawns(BubbleProgress::kStarExplosion);
    const int start = engine::Time::frameCount();
    Refresh(2000);
    std::vector<int32_t> now;
    for (const auto& play : sounds->plays()) {
        // Both stars start in the frame of the refresh, with no delay between them.
        EXPECT_EQ(play.frame, start);
        now.push_back(play.id);
    }
    EXPECT_EQ(now, (std::vector<int32_t>{685, 685}));
    // At 60 frames a second 1.2 s is 72 frames, so 71 is just before the landing and the two
    // frames after it are just past.
    Frames(71);
    EXPECT_EQ(sounds->Count(616), 0);
    Frames(2);  // 1.2 s
    EXPECT_EQ(sounds->Count(616), 1);
    EXPECT_EQ(sounds->Count(617), 1);
    EXPECT_EQ(Spawns(BubbleProgress::kStarExplosion) - bursts, 2);
    const engine::Vector3 landed = Flying(1)->transform()->position();
    const engine::Vector3 marker = gauge->mStars[1]->transform()->position();
    EXPECT_NEAR(landed.x, marker.x, 1e-3f);
    EXPECT_NEAR(landed.y, marker.y, 1e-3f);
    // The bursts last 2 s, which is 120 frames; ten more leave a margin.
    Frames(130);
    EXPECT_EQ(Counts(BubbleProgress::kStarExplosion).recycles, 2) << "the bursts go back after 2 s";
}

TEST_F(BubbleProgressTest, StarScoresOfABadLevelFileNeitherCrashNorOverreach) {
    // None: the bar at 0.2 and no star.
    gauge->Init({});
    EXPECT_NEAR(Refresh(0), 0.2f, 1e-6f);
    EXPECT_NEAR(Refresh(500), 0.2f, 1e-6f);
    EXPECT_TRUE(Stars().empty());

    // A last score of 0 divides as 1.
    const std::vector<int32_t> zero{0};
    gauge->Init(zero);
    // 0 / 1 keeps the bar at 0.2, where 0 / 0 would not be a number. A score of 0 also reaches a
    // star score of 0, so star 1 is raised.
    EXPECT_NEAR(Refresh(0), 0.2f, 1e-6f);
    EXPECT_TRUE(std::isfinite(gauge->kPROGRESS->value()));
    EXPECT_EQ(Stars(), (std::vector<std::string>{"1"}));

    // Four scores: three markers, three stars.
    events->lines.clear();
    const std::vector<int32_t> four{100, 200, 300, 400};
    gauge->Init(four);
    EXPECT_EQ(gauge->mStars.size(), 3u);
    // The third score is the full mark: 300 / 300 gives 0.8, whereas measuring against 400 would
    // give 0.65.
    EXPECT_NEAR(Refresh(300), 0.8f, 1e-6f);
    Refresh(1000);
    // Two refreshes, each raising stars 1 to 3; the fourth score raises no event even at 1000.
    EXPECT_EQ(Stars(), (std::vector<std::string>{"1", "2", "3", "1", "2", "3"}));

    // A level without scores after one with them reaches no old star.
    events->lines.clear();
    gauge->Init({});
    Refresh(1000);
    EXPECT_TRUE(Stars().empty());
}

TEST_F(BubbleProgressTest, TheLevelStartSetsTheGaugeFromTheLevelsStarScores) {
    SetPackage({ColorLevel(5, 2)});  // stars 100, 200, 300
    puzzle->LoadLevel(0);
    EXPECT_EQ(gauge->mScores, (std::vector<int32_t>{100, 200, 300}));
    // Loading leaves the bar at plain 0, not at the 0.2 that a refresh with a score of 0 gives.
    EXPECT_EQ(gauge->kPROGRESS->value(), 0);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(Flying(i)->activeSelf());
}

TEST_F(BubbleProgressTest, GoodsBobUpAndBackWhileEnabled) {
    engine::GameObject* goods = engine::GameObject::Create("Goods", puzzle->kGreatBoard.get());
    // Set before Do, which records the current position as the origin. Neither coordinate is 0, so
    // a return to zero would not pass for a return to the origin.
    goods->transform()->set_localPosition({5, 7, 0});
    GameGoodsHandler::Do(goods);
    GameGoodsHandler* handler = goods->GetComponent<GameGoodsHandler>();
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->originPosition, (engine::Vector3{5, 7, 0}));
    Frames(120);  // the first pause
    EXPECT_NEAR(goods->transform()->localPosition().y, 7, 0.5f);
    Frames(60);
    // A rise relative to the start would end at 7 + 102 = 109, well outside the tolerance.
    EXPECT_NEAR(goods->transform()->localPosition().y, 102, 0.5f) << "the end position is absolute";
    goods->SetActive(false);
    // Compared exactly and without a further frame: switching off in mid-movement restores the
    // recorded origin at once.
    EXPECT_EQ(goods->transform()->localPosition(), (engine::Vector3{5, 7, 0}));
}

}  // namespace
