// The shooter queue: start colours and draws, the no-repeat and the redraw, recolouring,
// visibility by moves, the advance, the extra bubble and the swap.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/Input.h"
#include "support/ShotScope.h"
#include "support/SoundLog.h"
#include "toolkit/Label.h"

namespace {

using engine::Vector3;
using quillon::BubblePuzzle;
using quillon::BubbleType;
using quillon::BubbleWidget;
using BallChangeState = BubblePuzzle::BallChangeState;

// Adds a level builder and a few readers for the shooter queue to the shot fixture. The queue has
// two places, `mShooter` for the loaded bubble and `mNextShooter` for the one after it, and the
// tests drive it mostly through `GenerateShooter`, `PushShooter` and `BallChange`.
class BubblePuzzleShooterTest : public testsupport::ShotScope {
protected:
    // Pairs in `colors` (each colour twice side by side): a full top row and a bottom row
    // with gaps, so the shooter sees the board's open edge.
    static LevelPtr PairLevel(std::vector<int32_t> colors, int32_t moves = 10) {
        auto level = ColorLevel(moves, 0);
        level->boardCondition.color = colors;
        // Wraps around the colour list, which must not be empty. For {2, 5} the top row becomes 2
        // 2 5 5 2 2 5 5.
        const auto colour = [&](int32_t pair) { return colors[static_cast<size_t>(pair) % colors.size()]; };
        for (int32_t x = 0; x < 8; ++x) AddBubble(*level, BubbleType::Normal, colour(x / 2), x, 1);
        // Here `x / 4` gives pair 0 for x 0 and 1 and pair 1 for x 4 and 5, so with {2, 5} both
        // colours lie in the bottom row.
        for (int32_t x : {0, 1, 4, 5}) AddBubble(*level, BubbleType::Normal, colour(x / 4), x, 0);
        return level;
    }
    static int32_t ColorOf(const engine::Ref<BubbleWidget>& bubble) { return bubble->mBubbleInfo->c; }
    static bool IsShown(const engine::Ref<BubbleWidget>& bubble) { return bubble->gameObject()->activeSelf(); }
    Vector3 MarkerWorld(const engine::Ref<engine::GameObject>& marker) const { return marker->transform()->position(); }
    // Compares world positions because the two queue places have different parents, which makes
    // local positions unequal in meaning. Depth is left out.
    static void ExpectAt(const BubbleWidget* bubble, const Vector3& world, const char* what) {
        const Vector3 at = bubble->transform()->position();
        EXPECT_NEAR(at.x, world.x, 1e-4) << what;
        EXPECT_NEAR(at.y, world.y, 1e-4) << what;
    }
};

TEST_F(BubblePuzzleShooterTest, StartColoursComeFirstThenDraws) {
    auto level = PairLevel({3, 1});
    level->boardCondition.startColor = {3, 1};
    Start(level);
    EXPECT_EQ(ColorOf(puzzle->mShooter), 3);
    EXPECT_EQ(ColorOf(puzzle->mNextShooter), 1);
    EXPECT_EQ(puzzle->mShooter->gameObject()->name(), "shooter");
    EXPECT_EQ(puzzle->mNextShooter->gameObject()->name(), "nextShooter");
    EXPECT_TRUE(puzzle->mColorList.empty()) << "start colours are not recorded";
    // The advance loads the old next bubble, colour 1, and draws a new next. The edge offers 3 and
    // 1, and a draw that avoids the loaded colour can only give 3.
    puzzle->GenerateShooter(false, true);
    EXPECT_EQ(ColorOf(puzzle->mShooter), 1);
    const int32_t drawn = ColorOf(puzzle->mNextShooter);
    EXPECT_EQ(drawn, 3) << "drawn from the edge, not the loaded colour";
    // Unlike the start colours, a drawn colour goes into the history that the no-repeat rule
    // reads.
    EXPECT_EQ(puzzle->mColorList.back(), drawn);
}

TEST_F(BubblePuzzleShooterTest, WithNoColourAnywhereTheShooterTakesColourZero) {
    auto level = ColorLevel(10, 0);
    // The level now has neither a colour list nor start colours to draw from. Both places fall
    // back to 0, and each logs its own message, hence the count of 2.
    level->boardCondition.color.clear();
    Start(level);
    EXPECT_EQ(ColorOf(puzzle->mShooter), 0);
    EXPECT_EQ(ColorOf(puzzle->mNextShooter), 0);
    EXPECT_EQ(log.Count("[BubblePuzzle] no colours for the shooter; it takes colour 0"), 2) << log.Dump();
}

TEST_F(BubblePuzzleShooterTest, NoThirdColourInARowAndTheNextDiffersFromTheLoaded) {
    Start(PairLevel({2, 5}));
    for (int i = 0; i < 8; ++i) {
        // Set anew on each pass because every draw adds to the history. From the second pass on
        // the loaded bubble is already a 5, yet the next must be 5 again: barring a third 2
        // outranks differing from the loaded colour.
        puzzle->mColorList = {2, 2};
        puzzle->GenerateShooter(false, true);
        EXPECT_EQ(ColorOf(puzzle->mNextShooter), 5) << i;
        // Lets the slide of the advance finish before the queue moves again.
        Frames(20);
    }
    // The next differs from the loaded one when the edge offers two colours.
    for (int i = 0; i < 8; ++i) {
        // An empty history switches the no-repeat rule off, leaving only the wish to differ from
        // the loaded bubble.
        puzzle->mColorList.clear();
        puzzle->GenerateShooter(false, true);
        EXPECT_NE(ColorOf(puzzle->mNextShooter), ColorOf(puzzle->mShooter)) << i;
        Frames(20);
    }
}

TEST_F(BubblePuzzleShooterTest, OneEdgeColourIsDrawnAgainstALoadedBubbleOfThatColour) {
    Start(PairLevel({4}));
    // Makes sure a 4 is loaded by the advance. As the edge has only colour 4, the rule of
    // differing has to give way instead of leaving the draw without a result.
    puzzle->mNextShooter->mBubbleInfo->c = 4;
    puzzle->GenerateShooter(false, true);
    EXPECT_EQ(ColorOf(puzzle->mShooter), 4);
    EXPECT_EQ(ColorOf(puzzle->mNextShooter), 4);
}

TEST_F(BubblePuzzleShooterTest, AShooterWhoseColourLeftTheBoardIsRecoloured) {
    Start(PairLevel({2, 5}));
    // Colour 6 is not on this board of 2 and 5. Both bubbles get it, and only the kind differs, so
    // the check shows that the `Bomb` is spared for its kind and not for its colour.
    puzzle->mShooter->mBubbleInfo->c = 6;
    puzzle->mNextShooter->mBubbleInfo->t = BubbleType::Bomb;
    puzzle->mNextShooter->mBubbleInfo->c = 6;
    puzzle->CheckRemainColorShooter();
    EXPECT_TRUE(ColorOf(puzzle->mShooter) == 2 || ColorOf(puzzle->mShooter) == 5) << ColorOf(puzzle->mShooter);
    EXPECT_EQ(puzzle->mShooter->mBubbleInfo->t, BubbleType::Normal);
    EXPECT_EQ(puzzle->mNextShooter->mBubbleInfo->t, BubbleType::Bomb) << "a booster keeps its kind";
    EXPECT_EQ(ColorOf(puzzle->mNextShooter), 6);
}

TEST_F(BubblePuzzleShooterTest, TheMovesLeftHideTheShooters) {
    Start(PairLevel({2, 5}));
    // The moves are set before the advance, since `GenerateShooter` settles visibility from them
    // in the call. With 1 move left only the loaded bubble shows, with 0 neither needs to.
    puzzle->remainCount = 1;
    puzzle->GenerateShooter(false, true);
    EXPECT_TRUE(IsShown(puzzle->mShooter));
    EXPECT_FALSE(IsShown(puzzle->mNextShooter)) << "one move: no next";
    Frames(20);
    puzzle->remainCount = 0;
    puzzle->GenerateShooter(false, true);
    EXPECT_FALSE(IsShown(puzzle->mShooter)) << "no move: no loaded bubble";
}

TEST_F(BubblePuzzleShooterTest, TheAdvanceSlidesTheNextBubbleInWhileTheInputWaits) {
    Start(PairLevel({2, 5}));
    // Kept to show that the advance moves the same view into the loaded place rather than building
    // a new one.
    BubbleWidget* next = puzzle->mNextShooter.get();
    puzzle->GenerateShooter(false, true);
    EXPECT_EQ(puzzle->mShooter.get(), next);
    EXPECT_EQ(puzzle->mBallChangeState, BallChangeState::Change);
    // The touch goes down during the slide and stays down, so the aim must stay hidden now and
    // appear later without a second press.
    engine::Input::PressTouch(0, AimPoint(60));
    // The slide lasts 0.3 s, which is 18 frames at 60 per second. Frame 17 is the last one still
    // in `Change`, and the next one ends it.
    Frames(17);
    EXPECT_EQ(puzzle->mBallChangeState, BallChangeState::Change);
    EXPECT_EQ(Shown(), 0) << "the input step waits for the queue";
    Frames(1);
    EXPECT_EQ(puzzle->mBallChangeState, BallChangeState::None) << "0.3 s";
    // The bubble also changes parent on its way to the muzzle, which is why its place is checked
    // in world coordinates.
    EXPECT_EQ(next->transform()->parent(), puzzle->kShooterUpDown->transform());
    ExpectAt(next, MarkerWorld(puzzle->kCurrentPosition), "at the muzzle");
    EXPECT_FLOAT_EQ(next->transform()->localScale().x, puzzle->GetIsShootScale());
    Frames(2);
    EXPECT_GT(Shown(), 0) << "aiming again";
    engine::Input::ReleaseTouch(0);
    Frames(1);
}

TEST_F(BubblePuzzleShooterTest, PushShooterAddsAMoveAndSendsTheLoadedBubbleBack) {
    Start(PairLevel({2, 5}));
    BubbleWidget* loaded = puzzle->mShooter.get();
    // Spawns minus recycles is the number of views in use. The push takes one view for the new
    // bubble and gives the old next one back, so both totals may rise while the difference stays
    // the same.
    const auto views = Counts(BubbleWidget::kTemplate);
    const auto item = Record(BubbleType::Normal, 3);
    puzzle->PushShooter(item);
    // The level starts with 10 moves, and the pushed bubble brings one of its own, in the count
    // and on the label alike.
    EXPECT_EQ(puzzle->remainCount, 11);
    EXPECT_EQ(puzzle->mRemainCount->text(), "11");
    const auto after = Counts(BubbleWidget::kTemplate);
    EXPECT_EQ(after.spawns - after.recycles, views.spawns - views.recycles) << "the old next went back to the pool";
    // The queue changes places within the call; the 18 frames below only move the views there.
    EXPECT_EQ(puzzle->mNextShooter.get(), loaded);
    EXPECT_EQ(puzzle->mShooter->mBubbleInfo, item);
    EXPECT_EQ(puzzle->mBallChangeState, BallChangeState::Change);
    Frames(18);
    EXPECT_EQ(puzzle->mBallChangeState, BallChangeState::None);
    EXPECT_EQ(loaded->transform()->localPosition(), puzzle->kNextPosition->transform()->localPosition());
}

TEST_F(BubblePuzzleShooterTest, BallChangeSwapsOnlyWhenItMay) {
    Start(PairLevel({2, 5}));
    testsupport::SoundLog sounds;
    struct Case {
        const char* what;
        std::function<void()> set;
        bool force;
        int sounds;
    };
    // Each row breaks one condition for a swap. The first two are refused silently, while the last
    // two play the swap sound and still leave the queue alone, so the sound alone does not prove a
    // swap.
    const Case refused[] = {
        {"outside play, unforced", [&] { puzzle->mIsGameState = GAME_STATE::PENDING; }, false, 0},
        {"a booster loaded", [&] { puzzle->mShooter->mBubbleInfo->t = BubbleType::Rocket; }, false, 0},
        {"not in Stay", [&] { puzzle->mShooterState = ShooterState::None; }, false, 1},
        {"a queue move running", [&] { puzzle->mBallChangeState = BallChangeState::Change; }, false, 1},
    };
    for (const Case& k : refused) {
        BubbleWidget* loaded = puzzle->mShooter.get();
        // Saved because the booster row overwrites the kind of the loaded bubble.
        const int32_t t = loaded->mBubbleInfo->t;
        sounds.Clear();
        k.set();
        puzzle->BallChange(k.force);
        EXPECT_EQ(puzzle->mShooter.get(), loaded) << k.what;
        EXPECT_EQ(sounds.Count(BubblePuzzle::kBallChangeSound), k.sounds) << k.what;
        // Undoes whatever the row changed; otherwise its refusal would carry over and hide the
        // condition the next row is meant to test.
        puzzle->mIsGameState = GAME_STATE::PLAY;
        puzzle->mShooterState = ShooterState::Stay;
        puzzle->mBallChangeState = BallChangeState::None;
        loaded->mBubbleInfo->t = t;
    }
    // Forced outside play, the swap runs.
    puzzle->mIsGameState = GAME_STATE::PENDING;
    BubbleWidget* loaded = puzzle->mShooter.get();
    BubbleWidget* next = puzzle->mNextShooter.get();
    sounds.Clear();
    puzzle->BallChange(true);
    EXPECT_EQ(sounds.Count(BubblePuzzle::kBallChangeSound), 1);
    // The two places are exchanged at once, and the views need 18 frames to follow. Until then
    // `Change` is set, which by the last row above refuses another swap.
    EXPECT_EQ(puzzle->mShooter.get(), next);
    EXPECT_EQ(puzzle->mNextShooter.get(), loaded);
    EXPECT_EQ(puzzle->mBallChangeState, BallChangeState::Change);
    Frames(18);
    EXPECT_EQ(puzzle->mBallChangeState, BallChangeState::None);
    ExpectAt(next, MarkerWorld(puzzle->kCurrentPosition), "the next at the muzzle");
    ExpectAt(loaded, MarkerWorld(puzzle->kNextPosition), "the loaded at the slot");
    // The parents are exchanged along with the places.
    EXPECT_EQ(next->transform()->parent(), puzzle->kShooterUpDown->transform());
    EXPECT_EQ(loaded->transform()->parent(), puzzle->kShooterBoard->transform());

    // No shooter: nothing.
    puzzle->mShooter = nullptr;
    sounds.Clear();
    puzzle->BallChange(true);
    EXPECT_EQ(sounds.Count(BubblePuzzle::kBallChangeSound), 0);
    // After the swap `next` was the loaded bubble, so this restores the queue for the teardown.
    puzzle->mShooter = next;
}

}  // namespace
