// Boosters: the buttons' command results, arming, switching, cancelling, and firing with
// the use report and the queue restored after the shot.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "puzzle/board/BubbleGlobal.h"
#include "puzzle/loop/ItemStateHandler.h"
#include "support/ShotScope.h"
#include "ui/OrlUI2DParent.h"

namespace {

using engine::Vector3;
using quillon::BubbleGlobal;
using quillon::BubblePuzzle;
using quillon::BubbleType;
using quillon::BubbleWidget;
using BallChangeState = BubblePuzzle::BallChangeState;

// Runs the booster commands as the scripts call them and checks the answer, the armed booster, the
// shooter queue and the use reports. StartLevel sets the level index and the bomb stock, starts a
// level and hooks an observer that collects use reports in `used`. A test then sends a command
// with Eval, lets Settle wait out the queue animation, and looks at the slots or fires. The steps
// depend on that order: positions are compared only after Settle, and a shot is counted only one
// frame after AimAndFire.
class BubblePuzzleItemTest : public testsupport::ShotScope {
protected:
    void TearDown() override {
        // The observer's lambda holds `this`, so it has to be gone before the fixture is; 0 means
        // that StartLevel registered none.
        if (mObserver) quillon::OrlUI2DParent::RemoveObserver(mObserver);
        ShotScope::TearDown();
    }
    // Level `number` started with 20 moves and the bomb stock `bombs`.
    void StartLevel(int32_t number, int32_t bombs = 0, int32_t moves = 20) {
        BubbleGlobal::LevelIndex = number;
        BubbleGlobal::BombItemCount = bombs;
        Start(ColorLevel(moves, 3));
        // CommandResults starts several levels in one test. A second observer would record a
        // report twice, and its id would overwrite the first one, which TearDown could then not
        // remove.
        if (mObserver) return;
        mObserver = quillon::OrlUI2DParent::AddObserver([this](std::string_view name, std::span<const quillon::FWArg> args) {
            // A report without arguments is kept as an empty entry, so it still counts in `used`.
            if (name == "ZANTIVO_USEITEM") used.emplace_back(args.empty() ? "" : std::string(args[0].asText()));
        });
    }
    // Frames until the queue animation has ended, and the 0.3 s moves of the queue.
    void Settle() {
        ASSERT_TRUE(FramesUntil([&] { return puzzle->mBallChangeState == BallChangeState::None; }));
        // At 60 frames a second 0.3 s is 18 frames; one more covers a fraction cut off by the
        // cast.
        Frames(static_cast<int>(BubblePuzzle::kQueueMoveTime * 60) + 1);
    }
    // Compares x and y only; a difference in depth does not fail the check.
    static void ExpectAt(const BubbleWidget* bubble, const engine::Ref<engine::GameObject>& marker, const char* what) {
        const Vector3 at = bubble->transform()->position(), want = marker->transform()->position();
        EXPECT_NEAR(at.x, want.x, 1e-4) << what;
        EXPECT_NEAR(at.y, want.y, 1e-4) << what;
    }
    // A missing part counts as inactive, so EXPECT_TRUE also proves that the part exists while
    // EXPECT_FALSE does not.
    static bool Active(const engine::Ref<engine::GameObject>& part) { return part && part->activeSelf(); }

    std::vector<std::string> used;
    int mObserver = 0;
};

TEST_F(BubblePuzzleItemTest, CommandResults) {
    // "0" means armed, "-2" out of stock and "-1" refused for another reason. The "-1" rows have
    // one bomb in stock, so the stock cannot be what refuses them, and the level 27 row has none,
    // so only the free level can allow it.
    const struct {
        const char* what;
        int32_t level;
        int32_t stock;
        std::function<void(BubblePuzzle&)> before;
        const char* result;
        bool armed;
    } cases[] = {
        {"no move left", 30, 1, [](BubblePuzzle& p) { p.remainCount = 0; }, "-1", false},
        {"locked on level 20", 20, 1, nullptr, "-1", false},
        {"shooter in flight", 30, 1, [](BubblePuzzle& p) { p.mShooterState = ShooterState::Move; }, "-1", false},
        {"during a swap animation", 30, 1, [](BubblePuzzle& p) { p.mBallChangeState = BallChangeState::Change; },
         "-1", false},
        {"no stock on level 30", 30, 0, nullptr, "-2", false},
        {"one in stock", 30, 1, nullptr, "0", true},
        {"free on level 27", 27, 0, nullptr, "0", true},
    };
    for (const auto& c : cases) {
        StartLevel(c.level, c.stock);
        // Runs after the start, so that starting the level cannot overwrite the forced state.
        if (c.before) c.before(*puzzle);
        EXPECT_EQ(Eval("BubblePuzzle.ClickUseBomb()"), c.result) << c.what;
        EXPECT_EQ(puzzle->CurrentItemType(), c.armed ? BubbleType::Bomb : 0) << c.what;
        EXPECT_EQ(BubbleGlobal::BombItemCount, c.stock) << "the scripts keep the stock";
        // Undoes the states forced by a row before the next one starts. After the last row, which
        // arms the bomb, it also leaves the booster itself as the reason for the refusal below.
        puzzle->mBallChangeState = BallChangeState::None;
        puzzle->mShooterState = ShooterState::Stay;
    }
    // Already armed.
    EXPECT_EQ(Eval("BubblePuzzle.ClickUseBomb()"), "-1");
    // The static pointer is put back after the check, because code that runs later reaches the
    // controller through it.
    BubblePuzzle* running = BubblePuzzle::main;
    BubblePuzzle::main = nullptr;
    EXPECT_EQ(Eval("BubblePuzzle.ClickUseBomb()"), "-1") << "no controller";
    BubblePuzzle::main = running;
}

TEST_F(BubblePuzzleItemTest, OnItsFreeLevelTheBombIsUnlimitedAndFiresWithoutAReport) {
    // The stock stays at its default of 0, so the unlimited mark and the accepted click must come
    // from the level.
    StartLevel(BubbleGlobal::unlockBombItem);
    quillon::ItemStateHandler* bomb = puzzle->mBombItemState.get();
    quillon::ItemStateHandler* rocket = puzzle->mRocketItemState.get();
    ASSERT_TRUE(bomb && rocket && puzzle->mRainbowItemState);
    EXPECT_TRUE(Active(bomb->mItemUnlimit));
    EXPECT_TRUE(Active(bomb->mGlowItem));
    EXPECT_FALSE(Active(bomb->mItemLock));
    EXPECT_TRUE(Active(rocket->mItemLock)) << "the rocket comes on level 37";
    EXPECT_TRUE(Active(puzzle->mRainbowItemState->mItemPlus)) << "unlocked, none in stock";

    ASSERT_EQ(Eval("BubblePuzzle.ClickUseBomb()"), "0");
    Settle();
    EXPECT_TRUE(Active(puzzle->itemCancel));
    EXPECT_FALSE(Active(puzzle->itemForm));
    ASSERT_TRUE(AimAndFire(90));
    Frames(1);  // the release is taken as a shot in the next input step
    // Proves that the bomb did leave, without which the empty report list below would mean
    // nothing.
    EXPECT_EQ(puzzle->moveShooter, puzzle->mItemShooter);
    EXPECT_TRUE(used.empty());
    EXPECT_EQ(puzzle->commonShootCount, 0);
}

TEST_F(BubblePuzzleItemTest, AFiredBombIsReportedOnceAndTheQueueComesBackUnmoved) {
    StartLevel(30, 1);
    // References taken before arming let the end of the test compare the very same bubbles, not
    // just equal ones.
    const engine::Ref<BubbleWidget> loaded = puzzle->mShooter, next = puzzle->mNextShooter;
    const int32_t loadedColor = loaded->mBubbleInfo->c;
    const int32_t moves = puzzle->remainCount;
    ASSERT_EQ(Eval("BubblePuzzle.ClickUseBomb()"), "0");
    Settle();
    ExpectAt(loaded.get(), puzzle->kNextPosition, "the loaded shooter waits in the next slot");
    // The loaded bubble has taken the next slot, so the bubble that stood there is hidden.
    EXPECT_FALSE(next->gameObject()->activeSelf());

    // Kept now because the item slot is empty once the shot is over, and the last check still
    // needs the object.
    const engine::Ref<BubbleWidget> bomb = puzzle->mItemShooter;
    ASSERT_TRUE(AimAndFire(90));
    Frames(1);
    // The report is out as soon as the shot is taken, while the bomb is still flying.
    EXPECT_EQ(used, std::vector<std::string>{"BOMB"});
    ASSERT_TRUE(FramesUntil([&] {
        return puzzle->mShooterState == ShooterState::Stay && puzzle->mBallChangeState == BallChangeState::None &&
               !puzzle->mItemShooter;
    }));
    EXPECT_EQ(used.size(), 1u);
    EXPECT_EQ(puzzle->mShooter, loaded);
    EXPECT_EQ(puzzle->mShooter->mBubbleInfo->c, loadedColor);
    EXPECT_EQ(puzzle->mNextShooter, next) << "the queue did not advance";
    EXPECT_TRUE(next->gameObject()->activeSelf());
    ExpectAt(loaded.get(), puzzle->kCurrentPosition, "back at the muzzle");
    // A booster shot costs a move like any other: 20 becomes 19.
    EXPECT_EQ(puzzle->remainCount, moves - 1);
    EXPECT_FALSE(bomb->gameObject()->activeSelf()) << "the fired bomb is back in the pool";
}

TEST_F(BubblePuzzleItemTest, SwitchingBoostersChangesTheBubbleAndLeavesTheQueue) {
    StartLevel(30, 1);
    // StartLevel sets only the bomb stock.
    BubbleGlobal::RainbowItemCount = 1;
    const engine::Ref<BubbleWidget> loaded = puzzle->mShooter;
    ASSERT_EQ(Eval("BubblePuzzle.ClickUseBomb()"), "0");
    Settle();
    const engine::Ref<BubbleWidget> item = puzzle->mItemShooter;
    // The queue as saved when the bomb was armed. Both must be set, or the comparisons after the
    // switch could pass with two nulls.
    const auto saved = puzzle->mShooterBubble, savedNext = puzzle->mNextShooterBubble;
    ASSERT_TRUE(saved && savedNext);

    ASSERT_EQ(Eval("BubblePuzzle.ClickUseRainbow()"), "0");
    Settle();
    EXPECT_EQ(puzzle->mItemShooter, item) << "the booster bubble is reused";
    EXPECT_EQ(puzzle->CurrentItemType(), BubbleType::Rainbow);
    EXPECT_TRUE(puzzle->IsItemActive(BubbleType::Rainbow));
    EXPECT_FALSE(puzzle->IsItemActive(BubbleType::Bomb));
    ExpectAt(loaded.get(), puzzle->kNextPosition, "still in the waiting slot");
    EXPECT_EQ(puzzle->mShooterBubble, saved);
    EXPECT_EQ(puzzle->mNextShooterBubble, savedNext);
}

TEST_F(BubblePuzzleItemTest, CancellingWithOneMoveLeftShowsTheLoadedShooterOnly) {
    // With a single move there is no second shot to show, so the next bubble stays hidden after
    // the cancel; with 20 moves it comes back, as the fired bomb test shows.
    StartLevel(30, 1, 1);
    const engine::Ref<BubbleWidget> loaded = puzzle->mShooter, next = puzzle->mNextShooter;
    ASSERT_EQ(Eval("BubblePuzzle.ClickUseBomb()"), "0");
    Settle();
    ASSERT_EQ(RunScript("BubblePuzzle.ClickItemCancel()"), "");
    Settle();
    EXPECT_EQ(puzzle->CurrentItemType(), 0);
    EXPECT_TRUE(loaded->gameObject()->activeSelf());
    ExpectAt(loaded.get(), puzzle->kCurrentPosition, "back at the muzzle");
    EXPECT_FALSE(next->gameObject()->activeSelf());
    EXPECT_FALSE(Active(puzzle->itemCancel));
    EXPECT_TRUE(Active(puzzle->itemForm));
    EXPECT_TRUE(Active(puzzle->itemChange));
}

}  // namespace
