// The end of a level: the clear test by level kind, the clear phase with its bonus
// shots, the skip, the clear and fail reports, the continue with more moves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AudioSourceMgr.h"
#include "app/GameGlobal.h"
#include "content/PrefabPoolExtensions.h"
#include "engine/Time.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/CrossBoard.h"
#include "puzzle/loop/ScoreScope.h"
#include "toolkit/Label.h"
#include "ui/LazyTexture.h"
#include "ui/PooledList.h"

namespace {

using quillon::BubblePuzzle;
using quillon::BubbleType;
using quillon::BubbleWidget;
using GAME_STATE = BubblePuzzle::GAME_STATE;
using ShooterState = BubblePuzzle::ShooterState;
using BallChangeState = BubblePuzzle::BallChangeState;
using PooledListOfViews = quillon::PooledList<engine::Ref<BubbleWidget>>;

// Brings levels to their end and checks which reports reach the scripts, in what order and how
// often, along with score, sounds and pooled views. Start plays a level up to the resting shooter
// and empties the recorders. From there ToClear takes the colours and enters the end step, which
// hands over to the clear step, the fall, the bonus shots and the clear report, while Fail enters
// the fail step directly. The steps advance with the frames, so tests wait with FramesUntil and
// then run extra frames to catch a late or repeated report.
constexpr const char* kCleared = "ZANTIVO_PUZZLE_CLEARED";
constexpr const char* kClearStart = "ZANTIVO_PUZZLE_CLEARSTART";
constexpr const char* kFail = "ZANTIVO_PUZZLE_FAIL";

// The helpers set the puzzle's state and current pump by hand instead of playing turns. A pump is
// reset before it is made current, so that it begins at its first step even if it has run before.
// The counter hook is the tests' view of the bonus shots: it is called with the moves left after a
// shot.
class BubblePuzzleLevelEndTest : public testsupport::ScoreScope {
protected:
    // A level of `moves` moves, loaded, slid in and started.
    void Start(const LevelPtr& level) {
        SetPackage({level});
        puzzle->LoadLevel(0);
        // The slide-in has to end before play is forced; the frame after that lets the shooter
        // come to rest, which the last assertion confirms.
        ASSERT_TRUE(FramesUntil([&] { return !puzzle->mIsStart; }));
        puzzle->mIsGameState = GAME_STATE::PLAY;
        Frames(1);
        ASSERT_EQ(puzzle->mShooterState, ShooterState::Stay);
        // Drops what loading recorded, so counts in a test begin at zero, also after a second
        // Start. The counter lists are not emptied here.
        events->lines.clear();
        sounds->Clear();
    }
    void Start(int32_t moves, int32_t rows = 2) { Start(ColorLevel(moves, rows)); }
    // The moves left shown by the moves label.
    std::vector<int32_t> counter;
    // Runs parallel to `counter`: entry i holds the frame in which value i arrived.
    std::vector<int> counterFrames;
    // A missing label gives "?", which fails a comparison instead of crashing the test.
    std::string MovesShown() const { return puzzle->mRemainCount ? puzzle->mRemainCount->text() : "?"; }
    // The fail step entered with no moves left, as the end step enters it.
    // The end step of a turn entered, as the create step enters it.
    void EndTurn() {
        // The step is entered as from running play, whatever state an earlier end left behind.
        puzzle->mIsGameState = GAME_STATE::PLAY;
        puzzle->mEndPump.ResetPump();
        puzzle->mCurrentPump = &puzzle->mEndPump;
    }
    // Empties every colour cell of the board, its views back to the pool.
    void TakeColours() {
        for (int32_t y = 0; y < 40; ++y) {
            for (int32_t x = 0; x < quillon::CrossBoard::kBoardWidth; ++x) {
                // The view is fetched before the cell is destroyed, because it is still needed for
                // the return to the pool. Both calls matter: one frees the cell, the other
                // balances the pool count that a later test checks.
                BubbleWidget* view = board->Get(x, y);
                if (!view || !quillon::CrossBoard::IsColorType(view->mBubbleInfo->t)) continue;
                board->Destroy(x, y, true);
                quillon::PrefabPoolExtensions::GreenRecycle(view->gameObject());
            }
        }
    }
    // A level of `moves` moves with `woods` wood bubbles besides its colours, started;
    // then its colours are taken and the end step finds it clear, the counter hook
    // recording into `counter` with the frame of each call.
    void ToClear(int32_t moves, int32_t woods = 0) {
        auto level = ColorLevel(moves, 2);
        // Wood is no colour, so TakeColours leaves it and the clear phase has something to drop.
        // Two woods stand at x 2 and 4 in the top row.
        for (int32_t i = 0; i < woods; ++i) AddBubble(*level, BubbleType::Wood, 0, 2 + i * 2, 0);
        Start(level);
        // Replaces the puzzle's hook, so the value is handed on to the puzzle's own callback;
        // otherwise its work would be lost during the test.
        puzzle->OnClearRemainCount = [this](int32_t value) {
            counter.push_back(value);
            counterFrames.push_back(engine::Time::frameCount());
            puzzle->OnClearRemainCountCallback(value);
        };
        // The board must be free of colours before the end step runs, or it would not find the
        // level clear.
        TakeColours();
        EndTurn();
    }
    // Returns at once if a clear report is already recorded, so the events must have been emptied
    // since the last clear; Start does that.
    bool UntilCleared(int limit = 600) {
        return FramesUntil([&] { return events->Count(kCleared) > 0; }, limit);
    }
    void Fail() {
        // The game state is left alone, since the fail step itself sets it to OVER.
        puzzle->remainCount = 0;
        puzzle->mFailPump.ResetPump();
        puzzle->mCurrentPump = &puzzle->mFailPump;
    }
};

TEST_F(BubblePuzzleLevelEndTest, AFailStopsTheMusicAndReportsAFrameLater) {
    Start(3);
    quillon::AudioSourceMgr::Init();
    // The fail step finds the music through this global handle. The check below makes sure that it
    // plays, so that the later null proves a stop.
    quillon::GameGlobal::BGMHandle = quillon::AudioSourceMgr::PlayMusic("bgm_puzzle", true);
    ASSERT_NE(quillon::AudioSourceMgr::GetMusic(quillon::GameGlobal::BGMHandle), nullptr);
    puzzle->remainCount = 0;
    puzzle->mIsGameState = GAME_STATE::PLAY;
    // Called directly rather than by a frame, so the effects of the step can be seen before the
    // report, which waits for the end of the frame.
    puzzle->mFailPump.Next();  // as the pump routine asks it
    EXPECT_EQ(puzzle->mIsGameState, GAME_STATE::OVER);
    EXPECT_EQ(log.Count("Game Over !!!"), 1) << log.Dump();
    EXPECT_EQ(quillon::AudioSourceMgr::GetMusic(quillon::GameGlobal::BGMHandle), nullptr) << "the music stopped";
    EXPECT_EQ(sounds->Count(702), 1);
    EXPECT_EQ(events->Count(kFail), 0) << "not before the end of the frame";
    Frames(1);
    EXPECT_EQ(events->Count(kFail), 1);
    Frames(10);
    // The whole list is compared, which rules out a second fail and any other report.
    EXPECT_EQ(events->lines, (std::vector<std::string>{kFail}));
    EXPECT_FALSE(puzzle->mIsEnabledPump) << "the pump routine ended";
}

TEST_F(BubblePuzzleLevelEndTest, ContinueRestoresPlayWithTheMovesAndTwoRockets) {
    Start(3);
    Fail();
    // The fail report must be out first, so that the continue starts from a finished fail.
    ASSERT_TRUE(FramesUntil([&] { return events->Count(kFail) == 1; }, 5));
    ASSERT_EQ(RunScript("BubblePuzzle.ContinueGame(5, 3)"), "");
    EXPECT_EQ(puzzle->mIsGameState, GAME_STATE::PLAY);
    EXPECT_EQ(puzzle->remainCount, 5);
    EXPECT_EQ(MovesShown(), "5");
    ASSERT_NE(puzzle->mShooter.get(), nullptr);
    ASSERT_NE(puzzle->mNextShooter.get(), nullptr);
    EXPECT_TRUE(puzzle->mShooter->gameObject()->activeSelf());
    EXPECT_TRUE(puzzle->mNextShooter->gameObject()->activeSelf());
    EXPECT_EQ(puzzle->mShooterState, ShooterState::Wait) << "the rockets are on their way";
    EXPECT_TRUE(puzzle->mIsEnabledPump);
    EXPECT_TRUE(puzzle->IsCoroutineRunning(BubblePuzzle::kCoPump));
    EXPECT_TRUE(puzzle->IsCoroutineRunning(BubblePuzzle::kCoRotaryWheelPump));

    std::vector<int32_t> counts;
    ASSERT_TRUE(FramesUntil([&] {
        // Notes the count only when it changes. It starts at 5, and as both rockets are pushed in
        // one frame the next entry is 7.
        if (counts.empty() || counts.back() != puzzle->remainCount) counts.push_back(puzzle->remainCount);
        return puzzle->mShooterState == ShooterState::Stay;
    }));
    // The loaded bubble goes behind the first rocket, hidden beside a booster, which
    // ends its move: both pushes fall in one frame.
    EXPECT_EQ(counts.front(), 5);
    EXPECT_EQ(counts.back(), 7) << "each push adds one";
    EXPECT_EQ(MovesShown(), "7");
    EXPECT_EQ(puzzle->mShooter->mBubbleInfo->t, BubbleType::Rocket);
    EXPECT_EQ(puzzle->mNextShooter->mBubbleInfo->t, BubbleType::Rocket);
    EXPECT_EQ(puzzle->mBallChangeState, BallChangeState::None);

    // One pump routine runs: a second continue does not start a second one.
    const int32_t moves = puzzle->remainCount;
    // Called without arguments the continue adds no moves, so the count stays at 7 and only the
    // pump could be disturbed.
    puzzle->ContinueGame();
    puzzle->ContinueGame();
    Frames(2);
    EXPECT_TRUE(puzzle->mIsEnabledPump);
    EXPECT_EQ(puzzle->remainCount, moves);
}

TEST_F(BubblePuzzleLevelEndTest, MovesAddedWhileTheShooterIsBusyCountAndRefillOnceItRests) {
    Start(3);
    Fail();
    ASSERT_TRUE(FramesUntil([&] { return events->Count(kFail) == 1; }, 5));
    // Forces a busy shooter, so the refill has to wait in its coroutine while the five moves are
    // counted at once.
    puzzle->mShooterState = ShooterState::None;
    ASSERT_EQ(RunScript("BubblePuzzle.ContinueGame(5, 0)"), "");
    EXPECT_EQ(puzzle->remainCount, 5) << "the moves are not lost";
    EXPECT_EQ(MovesShown(), "5");
    // The waiting refill must not bring the shooter to rest by itself.
    Frames(3);
    EXPECT_EQ(puzzle->mShooterState, ShooterState::None);
    puzzle->mShooterState = ShooterState::Stay;
    // One frame at rest is enough for the refill; the count then still reads 5, so the moves are
    // not added a second time.
    Frames(1);
    EXPECT_EQ(puzzle->remainCount, 5);
    ASSERT_NE(puzzle->mShooter.get(), nullptr);
    ASSERT_NE(puzzle->mNextShooter.get(), nullptr);
    EXPECT_TRUE(puzzle->mShooter->gameObject()->activeSelf());
    EXPECT_TRUE(puzzle->mNextShooter->gameObject()->activeSelf());
    EXPECT_FALSE(puzzle->IsCoroutineRunning(BubblePuzzle::kCoAddMoveRefill));
}

TEST_F(BubblePuzzleLevelEndTest, ANegativeMoveCountAddsNothing) {
    Start(3);
    Fail();
    ASSERT_TRUE(FramesUntil([&] { return events->Count(kFail) == 1; }, 5));
    // A count of -2 is treated as nothing: the moves stay at 0 rather than going below it.
    ASSERT_EQ(RunScript("BubblePuzzle.ContinueGame(-2, 0)"), "");
    EXPECT_EQ(puzzle->remainCount, 0);
    EXPECT_EQ(MovesShown(), "0");
    // Either no loaded bubble or a hidden one will do, because there is no move to fire it with.
    EXPECT_FALSE(puzzle->mShooter && puzzle->mShooter->gameObject()->activeSelf());
}

TEST_F(BubblePuzzleLevelEndTest, SkipPaysEveryMoveLeftAndReportsTheClearOnce) {
    Start(4);
    // Puts the level into the clear phase without playing it there, so no shot or falling bubble
    // adds to the score.
    puzzle->mIsGameState = GAME_STATE::FINAL;
    const int32_t before = puzzle->mComboScore.score;
    puzzle->Skip();
    // Four moves at 500 points make 2000.
    EXPECT_EQ(puzzle->mComboScore.score - before, 4 * 500);
    EXPECT_EQ(puzzle->remainCount, 0);
    EXPECT_EQ(MovesShown(), "0");
    // Both calls end in the same report, and neither may send it again for this level.
    puzzle->Skip();
    puzzle->EndGame();
    EXPECT_EQ(events->Count(kCleared), 1);

    // A new level reports its own clear again.
    Start(2);
    // Start emptied the events, so the one report counted next belongs to the new level.
    puzzle->EndGame();
    EXPECT_EQ(events->Count(kCleared), 1);
}

TEST_F(BubblePuzzleLevelEndTest, TheMascotFadesOutAfterTheClearAndComesBackOpaque) {
    Start(2);
    engine::GameObject* mascot = puzzle->RECYCLE.get();
    ASSERT_NE(mascot, nullptr);
    auto* picture = mascot->GetComponent<quillon::LazyTexture>();
    ASSERT_NE(picture, nullptr);
    puzzle->EndGame();
    ASSERT_TRUE(puzzle->IsCoroutineRunning(BubblePuzzle::kCoAnimationRabbitFadeOut));
    // Half a second in, the picture is more than half faded but still shown.
    Frames(30);
    EXPECT_GT(picture->alpha(), 0);
    EXPECT_LT(picture->alpha(), 0.5f);
    EXPECT_TRUE(mascot->activeSelf());
    // 37 frames after the clear the fade is over and the object is switched off.
    Frames(7);
    EXPECT_FALSE(mascot->activeSelf());
    // By frame 50 the picture is opaque again, so the next time it is shown it does not start out
    // invisible.
    Frames(13);
    EXPECT_EQ(picture->alpha(), 1);
    EXPECT_FALSE(puzzle->IsCoroutineRunning(BubblePuzzle::kCoAnimationRabbitFadeOut));
}

TEST_F(BubblePuzzleLevelEndTest, ALevelClearedByItsLastMoveReportsTheClearWithoutABonusShot) {
    auto level = ColorLevel(1, 2);
    AddBubble(*level, BubbleType::Wood, 0, 4, 0);  // not a colour: it stays for the fall
    Start(level);
    std::vector<int32_t> counter;
    // This local list hides the fixture's, and the hook only records.
    puzzle->OnClearRemainCount = [&](int32_t value) { counter.push_back(value); };
    TakeColours();
    // Without moves the end step could choose between fail and clear; the cleared board has to
    // win.
    puzzle->remainCount = 0;
    EndTurn();
    ASSERT_TRUE(FramesUntil([&] { return events->Count(kCleared) > 0; }, 400));
    EXPECT_EQ(events->lines, (std::vector<std::string>{kClearStart, kCleared}));
    EXPECT_EQ(sounds->Count(608), 1);
    EXPECT_TRUE(counter.empty()) << "no bonus shot";
    EXPECT_EQ(puzzle->mIsGameState, GAME_STATE::FINAL);
    // A further second would show a late fail or a second clear.
    Frames(60);
    EXPECT_EQ(events->Count(kFail), 0);
    EXPECT_EQ(events->Count(kCleared), 1);
}

TEST_F(BubblePuzzleLevelEndTest, TheClearStepActsAtOnceInAColourLevelAndAfterAPauseInAGateKeeperLevel) {
    struct Case {
        const char* what;
        bool gateKeeper;
        int frames;  // from the end step's verdict to the clear phase
    };
    // A colour level goes on at once, while 0.32 s at 60 frames a second is 19.2, so the gate
    // keeper level needs 20. A start report 21 frames after the verdict gives 21 - 1 = 20, and the
    // tolerance is one frame.
    for (const Case& k : {Case{"colours", false, 0}, Case{"gate keepers", true, 20}}) {
        auto level = ColorLevel(3, 2);
        if (k.gateKeeper) AddBubble(*level, BubbleType::FruitPackItem, 0, 4, 2);
        Start(level);
        // The level's gate keepers are counted in this field, which makes the level one that is
        // cleared by them and not by colours.
        ASSERT_EQ(puzzle->mCurrentLevel->rubberDuckCount, k.gateKeeper ? 1 : 0) << k.what;
        if (k.gateKeeper) {
            // The last gate keeper destroyed; the colour bubbles stay.
            EXPECT_FALSE(puzzle->IsClear(false));
            for (int32_t y = 0; y < 10; ++y) {
                for (int32_t x = 0; x < quillon::CrossBoard::kBoardWidth; ++x) {
                    BubbleWidget* view = board->Get(x, y);
                    if (!view || view->mBubbleInfo->t != BubbleType::FruitPackItem) continue;
                    board->Destroy(x, y, true);
                    quillon::PrefabPoolExtensions::GreenRecycle(view->gameObject());
                }
            }
            // Colours are still on the board, so the clear found next can only come from the gate
            // keepers.
            EXPECT_GT(board->GetRemainColorBubbleCount(), 0);
        } else {
            TakeColours();
        }
        EXPECT_TRUE(puzzle->IsClear(false)) << k.what;
        EndTurn();
        ASSERT_TRUE(FramesUntil([&] { return puzzle->mCurrentPump == &puzzle->mClearPump; })) << k.what;
        const int entered = engine::Time::frameCount();
        ASSERT_TRUE(FramesUntil([&] { return events->Count(kClearStart) > 0; }, 60)) << k.what;
        // The step runs in the frame after the verdict; it acts at once or holds 0.32 s.
        EXPECT_NEAR(engine::Time::frameCount() - entered - 1, k.frames, 1) << k.what;
        EXPECT_EQ(puzzle->mIsGameState, GAME_STATE::FINAL) << k.what;
    }
}

TEST_F(BubblePuzzleLevelEndTest, EachMoveLeftIsFiredAsABonusShotAndTheLastReportsTheClear) {
    ToClear(3, 2);
    // Taken before the clear phase fires the queue, to recognise both bubbles among the bonus
    // shots later.
    BubbleWidget* shooter = puzzle->mShooter.get();
    BubbleWidget* next = puzzle->mNextShooter.get();
    ASSERT_NE(shooter, nullptr);
    ASSERT_NE(next, nullptr);
    ASSERT_TRUE(FramesUntil([&] { return events->Count(kClearStart) > 0; }));
    EXPECT_EQ(sounds->Count(608), 1);
    // The bubbles fall before the first shot.
    ASSERT_TRUE(FramesUntil([&] { return !puzzle->mDropCoroutines.empty(); }, 200));
    // No shot may be fired while bubbles are falling.
    EXPECT_TRUE(counter.empty());
    ASSERT_TRUE(FramesUntil([&] { return counter.size() == 3; }, 400));
    EXPECT_TRUE(puzzle->mDropCoroutines.empty()) << "the fall has ended";
    // The hook gets the moves left after a shot, so three moves give 2, 1, 0.
    EXPECT_EQ(counter, (std::vector<int32_t>{2, 1, 0}));
    // Shots are 12 frames apart, 0.2 s at 60 frames a second.
    EXPECT_EQ(counterFrames[1] - counterFrames[0], 12);
    EXPECT_EQ(counterFrames[2] - counterFrames[1], 12);
    // The queue is used up first, the loaded bubble and then the next one; the third move needs a
    // newly made bubble.
    ASSERT_EQ(puzzle->mClearBubbles.size(), 3u);
    EXPECT_EQ(puzzle->mClearBubbles[0].get(), shooter);
    EXPECT_EQ(puzzle->mClearBubbles[1].get(), next);
    BubbleWidget* fresh = puzzle->mClearBubbles[2].get();
    EXPECT_EQ(fresh->gameObject()->name(), "clearbubble");
    EXPECT_GE(fresh->mBubbleInfo->c, 0);
    EXPECT_LE(fresh->mBubbleInfo->c, 2) << "a level colour";
    EXPECT_EQ(puzzle->remainCount, 0);

    // Read after the fall has paid and while all three shots are still in flight, so the
    // difference is the bonus alone: 3 * 500 = 1500.
    const int32_t before = puzzle->mComboScore.score;
    // The first two completions report nothing to the scripts.
    ASSERT_TRUE(FramesUntil([&] { return puzzle->mClearBubbles.size() == 1; }, 200));
    EXPECT_EQ(events->Count(kCleared), 0);
    ASSERT_TRUE(UntilCleared(60));
    EXPECT_EQ(puzzle->mComboScore.score - before, 3 * 500);
    EXPECT_TRUE(puzzle->mClearBubbles.empty());
    // The coroutine list is checked a frame after the report, not in the frame that sends it.
    Frames(1);
    EXPECT_TRUE(puzzle->mClearCoroutines.empty());
    Frames(60);
    EXPECT_EQ(events->Count(kCleared), 1);
    EXPECT_EQ(events->Count(kFail), 0);
}

TEST_F(BubblePuzzleLevelEndTest, TheFirstBonusShotSoundsByTheMovesLeft) {
    // 7 and 6 mark the border between two sounds; 12 and 1 lie well inside their ranges.
    const std::vector<std::pair<int32_t, int32_t>> cases = {{12, 604}, {7, 603}, {6, 601}, {1, 601}};
    for (const auto& [moves, sound] : cases) {
        ToClear(moves);
        ASSERT_TRUE(FramesUntil([&] { return !counter.empty(); }, 300)) << moves;
        // Emptied once the hook has been called for the first shot. The shot's sound comes after
        // that, so it is still counted, and earlier sounds are not.
        sounds->Clear();
        ASSERT_TRUE(UntilCleared(600)) << moves;
        int shotSounds = 0;
        for (const int32_t id : {601, 603, 604}) shotSounds += sounds->Count(id);
        EXPECT_EQ(sounds->Count(sound), 1) << moves;
        EXPECT_EQ(shotSounds, 1) << moves << ": later shots are silent";
        // ToClear adds to these lists. Old entries would end the next wait for the first shot at
        // once.
        counter.clear();
        counterFrames.clear();
    }
}

TEST_F(BubblePuzzleLevelEndTest, ABoosterBonusShotPaysMore) {
    ToClear(2);
    ASSERT_NE(puzzle->mShooter.get(), nullptr);
    // Changed before any frame runs, so the loaded bubble goes into the clear phase as a booster.
    puzzle->mShooter->mBubbleInfo->t = BubbleType::Bomb;
    const int32_t before = puzzle->mComboScore.score;
    ASSERT_TRUE(UntilCleared());
    // There is no wood to fall, so the score is the two shots: 2500 for the booster and 500 for
    // the plain bubble, 3000 in all.
    EXPECT_EQ(puzzle->mComboScore.score - before, 2500 + 500);
}

TEST_F(BubblePuzzleLevelEndTest, WithoutShootersOrLevelColoursABonusBubbleTakesColourZero) {
    auto level = ColorLevel(2, 2);
    Start(level);
    puzzle->OnClearRemainCount = [this](int32_t value) { counter.push_back(value); };
    // With the queue emptied, both moves need new bubbles. A view goes back to the pool before its
    // slot is cleared, since the slot is what leads to it.
    for (engine::Ref<BubbleWidget>* slot : {&puzzle->mShooter, &puzzle->mNextShooter, &puzzle->mThirdShooter}) {
        if (BubbleWidget* bubble = slot->get()) quillon::PrefabPoolExtensions::GreenRecycle(bubble->gameObject());
        *slot = nullptr;
    }
    // Taken away only after the start, so the level itself was still filled and loaded with its
    // colours.
    level->boardCondition.color.clear();
    TakeColours();
    EndTurn();
    ASSERT_TRUE(FramesUntil([&] { return counter.size() == 2; }, 300));
    ASSERT_EQ(puzzle->mClearBubbles.size(), 2u);
    for (const auto& bubble : puzzle->mClearBubbles) EXPECT_EQ(bubble->mBubbleInfo->c, 0);
    // The message comes once for a bubble, so two bubbles give two.
    EXPECT_EQ(log.Count("no level colours for a bonus bubble"), 2) << log.Dump();
    ASSERT_TRUE(UntilCleared());
}

TEST_F(BubblePuzzleLevelEndTest, ANewLevelGivesEachBonusViewBackOnce) {
    // Every view out of the pool is a cell of the board or a bubble of the shooter queue.
    const auto expectBalanced = [&](const char* what) {
        const auto counts = Counts(BubbleWidget::kTemplate);
        int64_t held = 0;
        for (int32_t y = 0; y < 40; ++y) {
            for (int32_t x = 0; x < quillon::CrossBoard::kBoardWidth; ++x) held += board->Get(x, y) != nullptr;
        }
        for (BubbleWidget* queued : {puzzle->mShooter.get(), puzzle->mNextShooter.get(), puzzle->mThirdShooter.get()}) {
            held += queued != nullptr;
        }
        // A view that is never given back makes the left side too large, and one given back twice
        // makes it too small.
        EXPECT_EQ(counts.spawns - counts.recycles, held) << what;
    };
    struct Case {
        const char* what;
        bool skip;
    };
    // With four moves the skip comes after two shots, so two bubbles are flying and two moves are
    // unfired. The other case lets three shots end by themselves.
    for (const Case& k : {Case{"after a clear of three shots", false}, Case{"after a skip with two in flight", true}}) {
        ToClear(k.skip ? 4 : 3);
        if (k.skip) {
            ASSERT_TRUE(FramesUntil([&] { return counter.size() == 2; }, 300)) << k.what;
            ASSERT_EQ(puzzle->mClearCoroutines.size(), 2u) << k.what;
            puzzle->Skip();
        } else {
            ASSERT_TRUE(UntilCleared()) << k.what;
        }
        EXPECT_TRUE(puzzle->mClearBubbles.empty()) << k.what;
        // Gives anything left of the old clear time to return a view a second time before the new
        // level loads.
        Frames(60);
        SetPackage({ColorLevel(3, 2)});
        puzzle->LoadLevel(0);
        Frames(2);
        expectBalanced(k.what);
        EXPECT_EQ(events->Count(kCleared), 1) << k.what;
        events->lines.clear();
        // The first case leaves three entries, and with them the second one would never see a size
        // of exactly 2.
        counter.clear();
    }
}

TEST_F(BubblePuzzleLevelEndTest, SkipPaysTheFlyingShotsTheMovesLeftAndTheFallingBubbles) {
    ToClear(6);
    ASSERT_TRUE(FramesUntil([&] { return counter.size() == 2; }, 300));
    ASSERT_EQ(puzzle->mClearCoroutines.size(), 2u);
    ASSERT_EQ(puzzle->remainCount, 4);
    // Three bubbles falling beside the shots.
    PooledListOfViews falling;
    for (int32_t x : {1, 3, 5}) {
        BubbleWidget* view = Cell(BubbleType::Wood, 0, x, 0);
        ASSERT_NE(view, nullptr);
        falling->Add(view);
    }
    puzzle->StartCoroutine(puzzle->CoDropBubble(*falling, nullptr));
    Frames(2);
    ASSERT_EQ(puzzle->mDropCoroutines.size(), 3u);
    // Added up before the skip, which empties the list.
    int32_t dropPoints = 0;
    for (const auto& entry : puzzle->mDropCoroutines) dropPoints += entry.bubble->GetDropScore();
    const int32_t before = puzzle->mComboScore.score;
    puzzle->Skip();
    // Two shots in flight pay 1000 and four unfired moves 2000; the three falling bubbles pay
    // their own drop score on top.
    EXPECT_EQ(puzzle->mComboScore.score - before, 500 * 2 + 500 * 4 + dropPoints);
    EXPECT_EQ(puzzle->remainCount, 0);
    EXPECT_EQ(counter.back(), 0);
    EXPECT_TRUE(puzzle->mClearCoroutines.empty());
    EXPECT_TRUE(puzzle->mDropCoroutines.empty());
    EXPECT_EQ(events->Count(kCleared), 1);
    Frames(120);
    EXPECT_EQ(events->Count(kCleared), 1);
    // The hook saw 5 and 4 for the two shots and 0 from the skip.
    EXPECT_EQ(counter.size(), 3u) << "no shot after the skip";
}

TEST_F(BubblePuzzleLevelEndTest, SkipDuringTheClearStartShowReportsTheClearOnce) {
    ToClear(3);
    ASSERT_TRUE(FramesUntil([&] { return events->Count(kClearStart) > 0; }));
    // Still within the show, before the bonus shots.
    Frames(10);
    puzzle->Skip();
    EXPECT_EQ(events->Count(kCleared), 1);
    Frames(240);
    EXPECT_EQ(events->Count(kCleared), 1);
    // One call is allowed for, since the skip itself reports the count of 0 through the hook.
    EXPECT_TRUE(counter.size() <= 1u) << "no shot after the skip";
}

TEST_F(BubblePuzzleLevelEndTest, BonusShotsOfAnOldLevelAddNothingToTheNewOne) {
    ToClear(4);
    ASSERT_TRUE(FramesUntil([&] { return counter.size() == 2; }, 300));
    SetPackage({ColorLevel(3, 2)});
    // Loaded without Start, which would empty the events and hide a stray clear report of the old
    // level.
    puzzle->LoadLevel(0);
    // Far longer than the two unfired shots would need at 12 frames apart.
    Frames(200);
    EXPECT_EQ(puzzle->mComboScore.score, 0);
    EXPECT_EQ(events->Count(kCleared), 0);
    EXPECT_EQ(counter.size(), 2u) << "the old level fires no more";
}

}  // namespace
