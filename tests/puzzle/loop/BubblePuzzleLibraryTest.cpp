// The script library "BubblePuzzle" in a real Lua 5.1 state, and the hooks that turn a
// level's moves into labels, sounds and notices.
#include <gtest/gtest.h>

#include <string>

#include "content/PrefabPoolExtensions.h"
#include "puzzle/board/BubbleGlobal.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/BubblesFooter.h"
#include "puzzle/board/PlaceholderLog.h"
#include "support/PuzzleScope.h"
#include "support/SoundLog.h"
#include "toolkit/Label.h"
#include "tween/Tweens.h"
#include "ui/ComplimentEffect.h"
#include "ui/WidgetTweenExtension.h"

namespace {

using quillon::BubblePuzzle;
using quillon::BubblesFooter;
using quillon::ComplimentEffect;
using quillon::PlaceholderLog;
using ShooterState = BubblePuzzle::ShooterState;

// Calls the controller through Lua text and through its own methods, then checks its fields, the
// board, the labels and the sounds. Script calls find the controller through the static
// BubblePuzzle::main, so a test that clears this pointer has to put it back. Scripts number levels
// from 1, while the controller's LoadLevel counts from 0. Several steps set the game state by
// hand, so that a call can be tried without playing up to it.
constexpr engine::Color kWhite{1, 1, 1, 1};
constexpr engine::Color kRed{1, 0, 0, 1};

class BubblePuzzleLibraryTest : public testsupport::PuzzleScope {
protected:
    int Count(std::string_view name) const { return PlaceholderLog::Count(puzzle, name); }
    // Results are compared as text, so nil and numbers are written as strings; the expression is
    // printed when they differ.
    void ExpectEval(const char* expr, const char* expected) { EXPECT_EQ(Eval(expr), expected) << expr; }
};

// With two levels in the package, 1 and 2 are the valid numbers; 0 and 3 lie just outside, and a
// text counts as no level at all.
TEST_F(BubblePuzzleLibraryTest, LoadLevelTakesOnlyNumbersOfThePackage) {
    SetPackage({ColorLevel(7, 2), ColorLevel(9, 2)});
    struct Case {
        const char* call;
        bool loads;
        int32_t moves;
    };
    const Case cases[] = {
        {"BubblePuzzle.LoadLevel(0)", false, 0},
        {"BubblePuzzle.LoadLevel(3)", false, 0},
        {"BubblePuzzle.LoadLevel('x', true)", false, 0},
        {"BubblePuzzle.LoadLevel(1)", true, 7},
        {"BubblePuzzle.LoadLevel(2, true)", true, 9},
    };
    for (const Case& k : cases) {
        // The generation rises by one with each load that starts, so an ignored call shows as no
        // change.
        const uint32_t generation = puzzle->LevelGeneration();
        EXPECT_EQ(RunScript(k.call), "") << k.call;
        EXPECT_EQ(puzzle->LevelGeneration(), generation + (k.loads ? 1 : 0)) << k.call;
        // An ignored call has no move count of its own to compare, so the 0 in those rows of the
        // table is not used.
        if (k.loads) {
            EXPECT_EQ(puzzle->remainCount, k.moves) << k.call;
        }
    }
    // No package loaded: the empty package of the data tables, no script error.
    quillon::BubbleGlobal::Reset();
    const uint32_t generation = puzzle->LevelGeneration();
    EXPECT_EQ(RunScript("BubblePuzzle.LoadLevel(1)"), "");
    EXPECT_EQ(puzzle->LevelGeneration(), generation);
}

// Every call runs with the pointer cleared: queries answer with nil, -1 or a fixed 0.1, and
// commands do nothing and raise no script error.
TEST_F(BubblePuzzleLibraryTest, WithoutAControllerOnlyTheFreeFunctionsAct) {
    BubblePuzzle* running = BubblePuzzle::main;
    // Only the pointer goes and the controller lives on, so a call that reached it by another way
    // would show in the log and the generation checked below.
    BubblePuzzle::main = nullptr;
    ExpectEval("BubblePuzzle.GetPopComboScore()", "nil");
    ExpectEval("BubblePuzzle.ClickUseRocket()", "-1");
    ExpectEval("BubblePuzzle.ClickUseRainbow()", "-1");
    ExpectEval("BubblePuzzle.ClickUseBomb()", "-1");
    ExpectEval("BubblePuzzle.ClearAnimation()", "0.1");
    ExpectEval("BubblePuzzle.FadeAnimation()", "0.1");
    ExpectEval("BubblePuzzle.GetBookFont('LETTERART-1002')", "nil");
    // Several calls pass nil or leave arguments out, so neither the missing controller nor these
    // arguments may raise an error.
    for (const char* call : {"LoadLevel(1)", "ClearBubbleBoard()", "CircleChange()", "ClickItemCancel()",
                             "ClickGameStart(true)", "ClickEndRadish()", "ClickSetItemActive()",
                             "PopComboScoreRoll(nil)", "ContinueGame(5, 2)", "StartTuto(nil, 1)",
                             "ClickGainStars(nil, 2)"}) {
        EXPECT_EQ(RunScript(std::string("BubblePuzzle.") + call), "") << call;
    }
    BubblePuzzle::main = running;
    EXPECT_EQ(PlaceholderLog::total(), 0u) << "nothing reached the controller";
    // LoadLevel(1) was among the calls; had it got through, this would be 1.
    EXPECT_EQ(puzzle->LevelGeneration(), 0u);

    // These sizes are static and outlive the call. The second call, with false, brings back 68 and
    // 72, and the level tests rely on 72.
    ASSERT_EQ(RunScript("BubblePuzzle.ClickPixelConst(true)"), "");
    EXPECT_EQ(BubblesFooter::PixelF, 60);
    EXPECT_EQ(BubblesFooter::PixelSizeF, 64);
    ASSERT_EQ(RunScript("BubblePuzzle.ClickPixelConst(false)"), "");
    EXPECT_EQ(BubblesFooter::PixelF, 68);
    EXPECT_EQ(BubblesFooter::PixelSizeF, 72);
    ExpectEval("BubblePuzzle.GetBookFont('x')", "nil");
}

TEST_F(BubblePuzzleLibraryTest, TheFunctionsDriveTheController) {
    ASSERT_EQ(RunScript("BubblePuzzle.LoadLevel(1)"), "");
    Frames(1);
    ExpectEval("BubblePuzzle.GetPopComboScore()", "0");
    ExpectEval("BubblePuzzle.ClickUseBomb()", "-1");

    // A swap needs the shooter loaded and more than one move.
    {
        testsupport::SoundLog sounds;
        // Set by hand, since the start sequence has not run far enough to allow a swap.
        puzzle->mIsGameState = BubblePuzzle::GAME_STATE::PLAY;
        puzzle->mShooterState = ShooterState::Stay;
        // The two counts sit on the edge of the rule: 1 is refused without a sound, 2 swaps and
        // plays it once.
        puzzle->remainCount = 1;
        ASSERT_EQ(RunScript("BubblePuzzle.CircleChange()"), "");
        EXPECT_EQ(sounds.Count(BubblePuzzle::kBallChangeSound), 0);
        puzzle->remainCount = 2;
        ASSERT_EQ(RunScript("BubblePuzzle.CircleChange()"), "");
        EXPECT_EQ(sounds.Count(BubblePuzzle::kBallChangeSound), 1);
        // Back to PENDING, so that the PLAY expected after ContinueGame can come only from that
        // call.
        puzzle->mIsGameState = BubblePuzzle::GAME_STATE::PENDING;
    }

    PlaceholderLog::Clear();
    // Read here and not written as a number, so the check depends only on the 5 moves added.
    const int32_t moves = puzzle->remainCount;
    ASSERT_EQ(RunScript("BubblePuzzle.ContinueGame(5, 'x')"), "");
    EXPECT_EQ(puzzle->mIsGameState, BubblePuzzle::GAME_STATE::PLAY);
    EXPECT_EQ(puzzle->remainCount, moves + 5);
    EXPECT_FALSE(puzzle->IsCoroutineRunning(BubblePuzzle::kCoContinueAddItem)) << "items that are not a number count 0";
    puzzle->mIsGameState = BubblePuzzle::GAME_STATE::PENDING;

    // On a booster level the start offers its tutorial once.
    quillon::BubbleGlobal::LevelIndex = 17;
    // Starts from 0, so the -1 below shows that the start itself changed it.
    puzzle->commonShootCount = 0;
    ASSERT_EQ(RunScript("BubblePuzzle.ClickGameStart(true)"), "");
    EXPECT_EQ(puzzle->mIsGameState, BubblePuzzle::GAME_STATE::PLAY);
    EXPECT_EQ(puzzle->commonShootCount, -1);

    // Clearing the board stops both routines and recycles every cell.
    ASSERT_TRUE(puzzle->IsCoroutineRunning(BubblePuzzle::kCoPump));
    // Both routines must be running before the board is cleared, or finding them stopped
    // afterwards would prove nothing.
    ASSERT_TRUE(puzzle->IsCoroutineRunning(BubblePuzzle::kCoRotaryWheelPump));
    ASSERT_EQ(RunScript("BubblePuzzle.ClearBubbleBoard()"), "");
    EXPECT_FALSE(puzzle->IsCoroutineRunning(BubblePuzzle::kCoPump));
    EXPECT_FALSE(puzzle->IsCoroutineRunning(BubblePuzzle::kCoRotaryWheelPump));
    EXPECT_EQ(board->GetRemainCount(), 0);
    // The two shooters are no cells.
    const auto counts = Counts(quillon::BubbleWidget::kTemplate);
    // The difference is the number of views still out of the pool: the loaded and the next
    // shooter.
    EXPECT_EQ(counts.spawns, counts.recycles + 2);
}

// Follows one label from 7 moves down to 4, then loads a level that begins at the warning, with
// one sound log open across both.
TEST_F(BubblePuzzleLibraryTest, TheMovesLabelTurnsRedAtTheWarningAndTheWarningFiresOnce) {
    testsupport::SoundLog sounds;
    SetPackage({ColorLevel(7, 2), ColorLevel(kWarning, 2)});
    puzzle->LoadLevel(0);
    toolkit::Label* label = puzzle->mRemainCount.get();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->color(), kWhite);
    // Taken before the pop animation starts, because the scale checked later is relative to it.
    const engine::Vector3 scale = puzzle->kBallCount->transform()->localScale();
    // Each Park uses up one move, so the label goes from 7 to 6, 5 and 4.
    puzzle->Park();  // 6
    EXPECT_EQ(label->text(), "6");
    EXPECT_EQ(label->color(), kWhite);
    puzzle->Park();  // 5: the warning
    EXPECT_EQ(label->text(), "5");
    EXPECT_EQ(label->color(), kRed);
    EXPECT_EQ(sounds.Count(BubblePuzzle::kMoveLeftSound), 1);
    // The notice of 10 moves left, under the effect layer at the world's origin, its text below.
    EXPECT_EQ(Counts(ComplimentEffect::MovesLeftUri[1]).spawns, 1);
    // The controller hands out no reference to the notice, so it is looked up among the children
    // of the effect layer by its component.
    engine::GameObject* notice = nullptr;
    for (engine::Transform* child : puzzle->kEffectBoard->transform()->children()) {
        if (child->gameObject()->GetComponent<ComplimentEffect>()) notice = child->gameObject();
    }
    ASSERT_NE(notice, nullptr);
    EXPECT_NEAR(notice->transform()->position().magnitude(), 0, 1e-6f);
    EXPECT_EQ(notice->GetComponent<ComplimentEffect>()->mComboTrans->localPosition(), (engine::Vector3{0, -64, 0}));
    EXPECT_TRUE(tween::Tweens::IsTweening(quillon::WidgetTweenExtension::ObjectKey(notice->GetComponent<ComplimentEffect>())));
    Frames(12);  // the counter pops to 1.2 times its scale in 0.2 s
    EXPECT_NEAR(puzzle->kBallCount->transform()->localScale().x, scale.x * 1.2f, 0.01f);
    // Below the warning the colour stays red but the sound count stays at 1: the warning belongs
    // to the step onto 5, not to each low count.
    puzzle->Park();  // 4
    EXPECT_EQ(label->color(), kRed);
    EXPECT_EQ(sounds.Count(BubblePuzzle::kMoveLeftSound), 1);

    // A level that starts with exactly the warning's count never warns.
    PlaceholderLog::Clear();
    puzzle->LoadLevel(1);
    // The colour follows the count alone, so it is red from the load on, although no warning has
    // been given in this level.
    EXPECT_EQ(label->color(), kRed);
    // Plays five moves down from the start count. The expected totals of 1 are those of the first
    // level.
    for (int i = 0; i < 5; ++i) puzzle->Park();
    EXPECT_EQ(sounds.Count(BubblePuzzle::kMoveLeftSound), 1);
    EXPECT_EQ(Counts(ComplimentEffect::MovesLeftUri[1]).spawns, 1);
}

}  // namespace
