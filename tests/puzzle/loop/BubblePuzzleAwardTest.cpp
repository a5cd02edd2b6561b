// The free-booster award: matchless shots counted by the match step, the offer and its
// withdrawal, the opening 0.6 s later, the close and the cool-down on the 64-bit tick.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/Animator.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "puzzle/board/BubbleGlobal.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/loop/BubbleSound.h"
#include "puzzle/loop/MatchBoard.h"
#include "ui/OrlUI2DParent.h"
#include "ui/OrlUIPrefs.h"

namespace {

using quillon::BlockPoint;
using quillon::BubbleGlobal;
using quillon::BubblePuzzle;
using quillon::BubbleType;

class BubblePuzzleAwardTest : public testsupport::MatchBoardScope {
protected:
    void SetUp() override {
        MatchBoardScope::SetUp();
        Level(40);
        mObserver = quillon::OrlUI2DParent::AddObserver([this](std::string_view name, std::span<const quillon::FWArg> a) {
            if (name == "ZANTIVO_RADISH_REWARD") rewards.push_back(a.empty() ? 0 : a[0].asInt());
        });
    }
    void TearDown() override {
        quillon::OrlUI2DParent::RemoveObserver(mObserver);
        engine::Time::SetTickBase(0);
        MatchBoardScope::TearDown();
    }
    // The level number and its boosters, and no cool-down.
    void Level(int32_t number) {
        BubbleGlobal::LevelIndex = number;
        puzzle->CheckUnlockItem();
        puzzle->mRadishAwardTick = engine::Time::tickMs();
        Frames(1);
    }
    // A shot of a colour of its own on a free cell, resolved: no match.
    void Miss() {
        const BlockPoint at{static_cast<int32_t>(2 * (mMisses % 5)), static_cast<int32_t>(2 * (mMisses / 5))};
        ++mMisses;
        puzzle->moveShooter = Put(BubbleType::Normal, static_cast<int32_t>(mMisses % 7), at);
        puzzle->Match();
    }
    // Two red bubbles and a red shot beside them.
    void Hit() {
        Put(BubbleType::Normal, 0, {1, 9});
        Put(BubbleType::Normal, 0, {2, 9});
        puzzle->moveShooter = Put(BubbleType::Normal, 0, {3, 9});
        puzzle->Match();
        ASSERT_GT(puzzle->mMatchPump.matchCount, 0);
    }
    bool Shown() const { return puzzle->mRadishBoard && puzzle->mRadishBoard->activeSelf(); }
    // A seed whose first roll of the award draws `item`: a miss draws its parking sound first.
    static int32_t SeedRolling(int32_t item) {
        for (int32_t seed = 1;; ++seed) {
            engine::Random::InitState(seed);
            quillon::BubbleSound::RandomParking();
            const int r = engine::Random::Range(0, static_cast<int>(BubblePuzzle::d_RadishRoll.size()));
            if (BubblePuzzle::d_RadishRoll[static_cast<size_t>(r)] == item) return seed;
        }
    }

    std::vector<int64_t> rewards;
    int mObserver = 0;
    int mMisses = 0;
};

TEST_F(BubblePuzzleAwardTest, FourMissesOpenTheBoardAndTheRewardFollowsLater) {
    for (int i = 0; i < 3; ++i) Miss();
    EXPECT_FALSE(Shown()) << "three misses make no offer";
    EXPECT_EQ(puzzle->mShooterAwardCount, 3);
    engine::Random::InitState(SeedRolling(BubblePuzzle::kAwardRainbow));
    Miss();
    ASSERT_TRUE(Shown());
    EXPECT_EQ(puzzle->mShooterAwardCount, 0);
    engine::GameObject* glow = quillon::OrlUIPrefs::GO_FindCall_X(puzzle->mRadishBoard.get(), "GLOW");
    ASSERT_NE(glow, nullptr);
    EXPECT_FALSE(glow->activeSelf());
    const auto* animator = puzzle->mRadishBoard->GetComponent<engine::Animator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("radishOpen"));

    Frames(35);  // 0.583 s
    EXPECT_TRUE(rewards.empty());
    Frames(2);
    EXPECT_EQ(rewards, std::vector<int64_t>{BubblePuzzle::kAwardRainbow});
    EXPECT_TRUE(glow->activeSelf());

    // While it is shown misses count but make no offer.
    for (int i = 0; i < 5; ++i) Miss();
    Frames(60);
    EXPECT_EQ(rewards.size(), 1u);
    EXPECT_EQ(puzzle->mShooterAwardCount, 5);
}

TEST_F(BubblePuzzleAwardTest, AMatchBetweenMissesStartsTheCountAgain) {
    for (int i = 0; i < 3; ++i) Miss();
    Hit();
    EXPECT_EQ(puzzle->mShooterAwardCount, 0);
    for (int i = 0; i < 3; ++i) Miss();
    EXPECT_FALSE(Shown());
}

TEST_F(BubblePuzzleAwardTest, AnOfferThePlayerNeedsNotIsWithdrawnAndTheNextMissRollsAgain) {
    const struct {
        const char* what;
        int32_t level;
        int32_t rainbows;
        int32_t item;
    } cases[] = {
        {"the bomb on its free level", BubbleGlobal::unlockBombItem, 0, BubblePuzzle::kAwardBomb},
        {"three rainbows in stock", 40, 3, BubblePuzzle::kAwardRainbow},
        {"the rocket before it is unlocked", 30, 0, BubblePuzzle::kAwardRocket},
    };
    for (const auto& c : cases) {
        Level(c.level);
        BubbleGlobal::RainbowItemCount = c.rainbows;
        puzzle->mShooterAwardCount = 3;
        engine::Random::InitState(SeedRolling(c.item));
        Miss();
        EXPECT_FALSE(Shown()) << c.what;
        EXPECT_EQ(puzzle->mShooterAwardCount, 4) << c.what;
        // A roll the player may have.
        BubbleGlobal::RainbowItemCount = 0;
        engine::Random::InitState(SeedRolling(BubblePuzzle::kAwardRainbow));
        Miss();
        EXPECT_TRUE(Shown()) << c.what;
        ASSERT_EQ(RunScript("BubblePuzzle.ClickEndRadish()"), "");
    }
}

// The cool-down on the stepped 64-bit tick, from a base of 0 and from one 100 ms short of
// the 32-bit count's wrap, which the cool-down's end then lies past.
TEST_F(BubblePuzzleAwardTest, AfterTheCloseMissesAreIgnoredForTheCoolDown) {
    for (const uint64_t base : {uint64_t{0}, (uint64_t{1} << 32) - 100}) {
        engine::Time::SetTickBase(base);
        Level(40);
        engine::Random::InitState(SeedRolling(BubblePuzzle::kAwardRainbow));
        for (int i = 0; i < 4; ++i) Miss();
        ASSERT_TRUE(Shown()) << base;
        Frames(40);
        ASSERT_EQ(RunScript("BubblePuzzle.ClickEndRadish()"), "");
        EXPECT_FALSE(Shown());
        EXPECT_EQ(puzzle->mShooterAwardCount, 0);
        const uint64_t closed = engine::Time::tickMs();
        EXPECT_EQ(puzzle->mRadishAwardTick, closed + 30000) << "row 529 = 30 s";

        Frames(30, 1.0f);  // to the cool-down's last millisecond
        ASSERT_EQ(engine::Time::tickMs(), closed + 30000);
        Miss();
        EXPECT_EQ(puzzle->mShooterAwardCount, 0) << base;
        Frames(1, 0.001f);
        Miss();
        EXPECT_EQ(puzzle->mShooterAwardCount, 1) << base;
    }
}

}  // namespace
