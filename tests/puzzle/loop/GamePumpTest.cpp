// The turn pump on the playing screen: the pump routine, the landed shot, one turn step
// by step, the holds of the match step, the clear and fail steps and the choice after a
// turn.
#include "puzzle/loop/GamePump.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "engine/Time.h"
#include "puzzle/board/BubbleGlobal.h"
#include "puzzle/board/BubbleState.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/EntityAIHandler.h"
#include "puzzle/board/PlaceholderLog.h"
#include "puzzle/loop/RoundProbe.h"
#include "support/PuzzleScope.h"
#include "support/SoundLog.h"

namespace {

using quillon::BubblePuzzle;
using quillon::BubbleType;
using quillon::BubbleWidget;
using quillon::PlaceholderLog;
using quillon::PUMP_STATE;
using GAME_STATE = BubblePuzzle::GAME_STATE;
using ShooterState = BubblePuzzle::ShooterState;

// A monster that a shot next to it hits.
class NearMonster : public quillon::EntityAIHandler {
    ENGINE_TYPE(NearMonster, quillon::EntityAIHandler, "Tests")
public:
    NearMonster() { set_HitRound(1); }
};

class GamePumpTest : public testsupport::PuzzleScope {
protected:
    // A level of `moves` moves, loaded, slid in and started.
    void Start(int32_t moves, int32_t rows = 3) {
        SetPackage({ColorLevel(moves, rows)});
        puzzle->LoadLevel(0);
        // An ASSERT in this helper returns from Start alone: the test is marked as failed, but its
        // body goes on.
        ASSERT_TRUE(FramesUntil([&] { return !puzzle->mIsStart; }));
        // Loading leaves the game PENDING, in which the pump takes no step, so play is switched on
        // by hand and given a frame to take effect.
        puzzle->mIsGameState = GAME_STATE::PLAY;
        Frames(1);
        ASSERT_EQ(puzzle->mShooterState, ShooterState::Stay);
    }
    // A shot of colour 1 landed at (x, row).
    BubbleWidget* Land(int32_t x, int32_t row) {
        BubbleWidget* shot = BubbleWidget::Create(board->drawBoard.get());
        if (!shot) return nullptr;
        shot->SetData(Record(BubbleType::Normal, 1), quillon::BubbleState::Stay, 2);
        // The shot goes both into the cell and into moveShooter, so that Park, called right after,
        // finds a shot that has landed. If the widget can't be created, neither is touched.
        board->Set({x, row}, shot);
        puzzle->moveShooter = shot;
        return shot;
    }
    // A cat cell at (x, row) whose kind object is a NearMonster with `life`.
    NearMonster* Monster(int32_t x, int32_t row, int32_t life) {
        auto* monster = testsupport::AttachMonster<NearMonster>(Cell(BubbleType::BlackCat, 0, x, row));
        // Set after attaching, so the life asked for is the one that counts; 0 gives a monster
        // that is dead from the start.
        if (monster) monster->mLifeValue = life;
        return monster;
    }
    PUMP_STATE Step() const { return puzzle->mCurrentPump->State(); }
    int Count(std::string_view name) const { return PlaceholderLog::Count(puzzle, name); }
};

TEST_F(GamePumpTest, ThePumpRoutineAdvancesOnlyInPlayAndEndsAtOver) {
    SetPackage({ColorLevel(5, 3)});
    puzzle->LoadLevel(0);
    Frames(1);
    ASSERT_TRUE(puzzle->mIsEnabledPump);
    ASSERT_EQ(puzzle->mIsGameState, GAME_STATE::PENDING);
    // Park makes the match step current even while the game is pending. mIsWait then tells whether
    // its Next has run, since the first Next turns it on.
    puzzle->Park();
    Frames(5);
    EXPECT_EQ(Step(), PUMP_STATE::MATCH) << "pending: no step runs";
    EXPECT_FALSE(puzzle->mMatchPump.mIsWait);

    puzzle->mIsGameState = GAME_STATE::PLAY;
    EXPECT_FALSE(puzzle->mMatchPump.mIsWait);
    Frames(1);
    EXPECT_TRUE(puzzle->mMatchPump.mIsWait) << "the first Next one frame after play";

    // A second pump routine ends at once; one routine advances the pump.
    puzzle->StartCoroutine(BubblePuzzle::kCoPump, puzzle->CoPump());
    EXPECT_TRUE(puzzle->mIsEnabledPump);
    // Swapping the current step by hand, with its wait flag reset, shows that the remaining
    // routine still runs and picks up whichever step is current in that frame.
    puzzle->mCurrentPump = &puzzle->mCloudPump;
    puzzle->mCloudPump.ResetPump();
    Frames(1);
    EXPECT_TRUE(puzzle->mCloudPump.mIsWait);

    puzzle->mIsGameState = GAME_STATE::OVER;
    Frames(1);
    EXPECT_FALSE(puzzle->mIsEnabledPump);
    EXPECT_FALSE(puzzle->IsCoroutineRunning(BubblePuzzle::kCoPump));
}

TEST_F(GamePumpTest, ParkTakesAMoveAndMakesTheMatchStepCurrent) {
    Start(5);
    std::vector<std::string> hooks;
    // The screen's own hooks are kept and called from the new ones, so Park has its usual effects
    // while the list records that the remaining count is reported before the moves left.
    const auto remain = puzzle->OnRemainCount;
    const auto left = puzzle->OnMoveLeft;
    puzzle->OnRemainCount = [&](int32_t v) {
        hooks.push_back("remain:" + std::to_string(v));
        remain(v);
    };
    puzzle->OnMoveLeft = [&](int32_t v) {
        hooks.push_back("left:" + std::to_string(v));
        left(v);
    };
    // Values other than zero, so that the clearing of both directions by Park can be seen.
    puzzle->prevShooterDirection = {1, 2, 0};
    puzzle->prev2ShooterDirection = {3, 4, 0};
    puzzle->Park();
    EXPECT_EQ(puzzle->remainCount, 4);
    EXPECT_EQ(hooks, (std::vector<std::string>{"remain:4", "left:4"}));
    EXPECT_EQ(puzzle->prevShooterDirection, engine::Vector3{});
    EXPECT_EQ(puzzle->prev2ShooterDirection, engine::Vector3{});
    EXPECT_EQ(puzzle->mShooterState, ShooterState::None);
    EXPECT_EQ(Step(), PUMP_STATE::MATCH);

    // With no moves left Park must stay at 0 and not count down to -1.
    puzzle->remainCount = 0;
    puzzle->Park();
    EXPECT_EQ(puzzle->remainCount, 0);
}

TEST_F(GamePumpTest, ParkHitsTheMonstersBesideTheShot) {
    Start(5);
    // A cat at (4, 4) with one hit of life left (define 530 is 25), another already
    // dead two cells away at (7, 4).
    NearMonster* catAI = Monster(4, 4, 25);
    NearMonster* deadAI = Monster(7, 4, 0);
    ASSERT_NE(catAI, nullptr);
    ASSERT_NE(deadAI, nullptr);
    // The widgets are fetched before Park, because afterwards their cells are empty. The pointers
    // then serve just for comparison with the monster list.
    BubbleWidget* cat = catAI->mBubbleParent.get();
    BubbleWidget* dead = deadAI->mBubbleParent.get();
    // The shot lies beside the cat at (4, 4) but two cells from the monster at (7, 4). That one
    // goes without being hit, so Park clears out dead monsters as well as those it has just
    // killed.
    Land(5, 4);
    puzzle->Park();
    EXPECT_TRUE(catAI->IsDead());
    EXPECT_EQ(board->Get(4, 4), nullptr);
    EXPECT_EQ(board->Get(7, 4), nullptr);
    const auto& monsters = board->GetBossAIBubbles();
    for (const BubbleWidget* freed : {cat, dead}) {
        EXPECT_EQ(std::find(monsters.begin(), monsters.end(), freed), monsters.end()) << "off the monster list";
    }
}

TEST_F(GamePumpTest, OneTurnRunsEveryStepAndGivesTheShooterBack) {
    Start(5);
    PlaceholderLog::Clear();
    // A booster level past its fifth shot: the end of the turn withdraws its tutorial.
    quillon::BubbleGlobal::LevelIndex = 27;
    puzzle->commonShootCount = 5;
    puzzle->Park();
    // The match step resolves in its first frame and starts the drop in its second; the
    // cloud step pops in its first and waits in its second.
    const PUMP_STATE expected[] = {PUMP_STATE::MATCH, PUMP_STATE::MATCH,  PUMP_STATE::CLOUD,
                                   PUMP_STATE::CLOUD, PUMP_STATE::CREATE, PUMP_STATE::END};
    std::vector<PUMP_STATE> seen;
    for (size_t i = 0; i < std::size(expected); ++i) {
        // The step is noted before the frame runs, so each entry names the step that this frame
        // advances. MATCH and CLOUD appear twice because each needs two frames.
        seen.push_back(Step());
        Frames(1);
    }
    EXPECT_EQ(seen, std::vector<PUMP_STATE>(std::begin(expected), std::end(expected)));
    EXPECT_EQ(puzzle->mShooterState, ShooterState::None) << "the end step scrolls";
    // The scroll of the end step takes a varying number of frames, so the test waits for IDLE, for
    // 120 frames at most, and only then expects the shooter back.
    ASSERT_TRUE(FramesUntil([&] { return Step() == PUMP_STATE::IDLE; }, 120));
    EXPECT_EQ(puzzle->mShooterState, ShooterState::Stay);
    EXPECT_EQ(puzzle->commonShootCount, -1);
}

TEST_F(GamePumpTest, TheLevelStartSetsMonstersUpOnceAndEachTurnRunsOneRound) {
    SetPackage({ColorLevel(5, 3)});
    puzzle->LoadLevel(0);
    // Start is not used here, as it would switch to play before the probe is on the board, and the
    // set-up pass could not be seen waiting.
    ASSERT_TRUE(FramesUntil([&] { return !puzzle->mIsStart; }));
    // On the board before play starts: the set-up pass waits for it.
    auto* probe = testsupport::AttachMonster<testsupport::RoundProbe>(Cell(BubbleType::BlackCat, 0, 4, 4));
    ASSERT_NE(probe, nullptr);
    Frames(3);
    EXPECT_EQ(probe->setUps, 0) << "not before play";
    puzzle->mIsGameState = GAME_STATE::PLAY;
    Frames(3);
    EXPECT_EQ(probe->setUps, 1);
    EXPECT_EQ(probe->Rounds(), 0) << "the set-up pass is no round";
    for (int turn = 1; turn <= 2; ++turn) {
        puzzle->Park();
        ASSERT_TRUE(FramesUntil([&] { return Step() == PUMP_STATE::IDLE; }, 300)) << turn;
        // The extra frames after IDLE would bring out a second round or a late set-up pass
        // belonging to the same turn.
        Frames(3);
        EXPECT_EQ(probe->Rounds(), turn);
        EXPECT_EQ(probe->setUps, 1) << "no set-up after a turn";
    }
}

TEST_F(GamePumpTest, TheMatchHoldsFollowFrameTime) {
    struct Case {
        bool bossDead;
        float seconds;
        float timeScale;
        int frames;  // from the frame the drop starts to the cloud step
    };
    // The hold in frames is the time * 60 / timeScale, rounded up, plus one: 0.6 s gives 36 + 1 =
    // 37 and 1.62 s gives 97.2, so 98 + 1 = 99. At double speed these become 18 + 1 = 19 and 48.6,
    // so 49 + 1 = 50.
    const Case cases[] = {
        {true, 0.6f, 1, 37},
        {false, 1.62f, 1, 99},
        {true, 0.6f, 2, 19},
        {false, 1.62f, 2, 50},
    };
    for (const Case& k : cases) {
        // A newly loaded level for each case, so that a hold or a drop of the case before can't
        // reach into this count.
        Start(8);
        puzzle->Park();
        // The input step sets a fast time scale back to 1 while the shot resolves.
        puzzle->mShooterState = ShooterState::Wait;
        // This frame resolves the match. The hold is set after it and before the next frame, which
        // starts the drop and is the first one counted.
        Frames(1);  // Match
        ASSERT_EQ(Step(), PUMP_STATE::MATCH);
        if (k.bossDead) {
            puzzle->mMatchPump.SetBossDeadTime(false, k.seconds);
        } else {
            puzzle->mMatchPump.SetBlockerOver(false, k.seconds);
        }
        engine::Time::setTimeScale(k.timeScale);
        int frames = 0;
        // The cap ends the loop if the hold never runs out; the count of 400 then fails the
        // comparison below.
        while (Step() == PUMP_STATE::MATCH && frames < 400) {
            Frames(1);
            ++frames;
        }
        // The time scale is global, so it goes back to 1 before the next case loads and slides in
        // its level.
        engine::Time::setTimeScale(1);
        EXPECT_EQ(frames, k.frames) << k.seconds << " at " << k.timeScale;
    }
}

constexpr int32_t kClearStartSound = 608;
constexpr int32_t kFailSound = 702;

TEST_F(GamePumpTest, TheClearStepWaitsOnlyWhenArmed) {
    Start(8);
    engine::Time::setTimeScale(1);
    struct Case {
        bool armed;
        int actsOnCall;
    };
    // At 1/60 s a frame, 0.32 s is 19.2 frames, so 20, and the step acts one call later, on the
    // 21st. Without a wait time it acts on the first call.
    for (const Case& k : {Case{false, 1}, Case{true, 21}}) {
        // The case before has left the game in FINAL, so each case has to put it back into play.
        puzzle->mIsGameState = GAME_STATE::PLAY;
        quillon::ClearStatePump& clear = puzzle->mClearPump;
        clear.ResetPump();
        if (k.armed) clear.SetWaitTime(true, 0.32f);
        testsupport::SoundLog sounds;
        int call = 0;
        quillon::GamePump* next = &clear;
        // Next returns the step itself while it holds and another step once it is done, so the
        // loop counts the calls up to and including the one that acts.
        while (next == &clear && call < 100) {
            Frames(1, 1.0f / 60);
            next = clear.Next();
            ++call;
        }
        EXPECT_EQ(call, k.actsOnCall) << k.armed;
        EXPECT_EQ(next, &puzzle->mIdlePump);
        EXPECT_EQ(puzzle->mIsGameState, GAME_STATE::FINAL);
        EXPECT_EQ(sounds.Count(kClearStartSound), 1) << "the clear phase starts";
    }
    // Over: straight to idle, no clear phase.
    testsupport::SoundLog sounds;
    // In OVER the step hands on to idle in its first call, which keeps a lost level from starting
    // the clear phase.
    puzzle->mIsGameState = GAME_STATE::OVER;
    puzzle->mClearPump.ResetPump();
    EXPECT_EQ(puzzle->mClearPump.Next(), &puzzle->mIdlePump);
    EXPECT_EQ(sounds.Count(kClearStartSound), 0);
}

TEST_F(GamePumpTest, TheFailStepHoldsWhileFinal) {
    Start(8);
    quillon::FailPump& fail = puzzle->mFailPump;
    testsupport::SoundLog sounds;
    puzzle->mIsGameState = GAME_STATE::FINAL;
    // FINAL means that the clear phase has begun, so the fail step returns itself and neither
    // sounds nor changes the state.
    EXPECT_EQ(fail.Next(), &fail);
    EXPECT_EQ(sounds.Count(kFailSound), 0);
    puzzle->mIsGameState = GAME_STATE::PLAY;
    puzzle->remainCount = 0;
    // Failing takes two calls: this one plays the sound and sets OVER but still returns the step
    // itself, and the next one hands on to idle.
    EXPECT_EQ(fail.Next(), &fail);
    EXPECT_EQ(sounds.Count(kFailSound), 1);
    EXPECT_EQ(puzzle->mIsGameState, GAME_STATE::OVER) << "no moves left";
    EXPECT_EQ(fail.Next(), &puzzle->mIdlePump);
}

TEST_F(GamePumpTest, AfterATurnClearComesBeforeFail) {
    Start(1, 1);
    struct Case {
        const char* what;
        bool boardEmpty;
        int32_t moves;
        PUMP_STATE next;
    };
    // The first case meets both conditions, an empty board and no moves, and so fixes that the
    // clear is tested before the fail.
    const Case cases[] = {
        {"the last move clears", true, 0, PUMP_STATE::CLEAR},
        {"no moves left", false, 0, PUMP_STATE::FAIL},
        {"moves left", false, 3, PUMP_STATE::IDLE},
    };
    for (const Case& k : cases) {
        if (k.boardEmpty) {
            // The cases share one board and depend on their order: the first empties it, the
            // second puts back a single coloured bubble, and the third finds that bubble still
            // there.
            board->ClearRecycleBubble();
        } else if (board->GetRemainColorBubbleCount() == 0) {
            Cell(BubbleType::Normal, 1, 0, 0);
        }
        puzzle->remainCount = k.moves;
        EXPECT_EQ(quillon::GamePump::GetNext()->State(), k.next) << k.what;
    }
}

}  // namespace
