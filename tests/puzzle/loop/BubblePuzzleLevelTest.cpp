// The controller on the playing screen: the top row, the level load and Init, board
// generation, the board scroll and the level start.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/FWArg.h"
#include "content/PrefabPoolExtensions.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "puzzle/board/BubbleGlobal.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/Coordinate.h"
#include "puzzle/board/PlaceholderLog.h"
#include "support/EventLog.h"
#include "support/PuzzleScope.h"
#include "support/SoundLog.h"
#include "toolkit/Label.h"
#include "toolkit/Panel.h"
#include "toolkit/Sprite.h"
#include "tween/Tweens.h"
#include "ui/OrlUI2DParent.h"
#include "ui/PooledList.h"
#include "ui/VexUIScrollObjects.h"
#include "ui/VexUIScrollView.h"

namespace {

using quillon::BubblePuzzle;
using quillon::BubblesFooter;
using quillon::BubbleType;
using quillon::BubbleWidget;
using quillon::PlaceholderLog;
using GAME_STATE = BubblePuzzle::GAME_STATE;
using ShooterState = BubblePuzzle::ShooterState;

// Runs the controller frame by frame and reads the result from its fields, the board and the
// pool's counts. Tests that need only a finished board go through Load, which installs a one-level
// package, asks for level 0 and runs one frame, since cells appear one frame after the request.
// Tests of the moment between request and build, or of the slide that follows, call LoadLevel and
// Frames themselves. The coordinate parity, the global counters and BubblePuzzle::main are static,
// so a test sees what was last written there.
class BubblePuzzleLevelTest : public testsupport::PuzzleScope {
protected:
    void SetUp() override {
        PuzzleScope::SetUp();
        bus = std::make_unique<testsupport::EventLog>();
    }
    void TearDown() override {
        // The log goes before the scope it was built on, in the reverse order of SetUp.
        bus.reset();
        PuzzleScope::TearDown();
    }
    // Loads level `index` of a package of `level` and runs the frame that builds its board.
    void Load(const LevelPtr& level) {
        SetPackage({level});
        // The package holds one level, so 0 is its only valid index.
        puzzle->LoadLevel(0);
        Frames(1);
    }
    int Count(std::string_view name) const { return PlaceholderLog::Count(puzzle, name); }

    std::unique_ptr<testsupport::EventLog> bus;
    std::vector<std::string>& events() { return bus->lines; }
    // The engine's frame counter runs on between two plays, so a play's length is measured from
    // this number.
    int frameAtLoad = 0;
};

// Calls BoardHighYInit on levels made by hand, with no board built, to pin how the highest row
// follows from the records and how the parity follows from that row.
TEST_F(BubblePuzzleLevelTest, BoardHighYInitTakesPiecesThatReachARowAbove) {
    struct Case {
        const char* what;
        int32_t t, c, y;
        bool cover;
        // A shape that reaches upwards adds one row: the ice cube at 7 gives 8, while wood of
        // shape 1 at 5 stays at 5.
        int32_t high;
        // In these cases the flag is true for an odd highest row: 7 and 5 give true, 8, 6 and 2
        // give false.
        bool even;
    };
    const Case cases[] = {
        {"ice cube of shape 2", BubbleType::IceCube, 2, 7, false, 8, false},
        {"plain row 7", BubbleType::Normal, 0, 7, false, 7, true},
        {"wood of shape 3", BubbleType::Wood, 3, 5, false, 6, false},
        {"wood of shape 1", BubbleType::Wood, 1, 5, false, 5, true},
        {"a cover counts not", BubbleType::Rope, 0, 9, true, 2, false},
    };
    for (const Case& k : cases) {
        auto level = ColorLevel(5, 3);
        if (k.cover) {
            // The rope lies at row 9, yet the result stays 2, the last of the three colour rows 0
            // to 2.
            level->covers.push_back(Record(k.t, k.c, 0, k.y));
        } else {
            AddBubble(*level, k.t, k.c, 3, k.y);
        }
        puzzle->mCurrentLevel = level;
        puzzle->BoardHighYInit();
        EXPECT_EQ(puzzle->mBoardHighY, k.high) << k.what;
        EXPECT_EQ(BubblesFooter::coordinate.mIsEven, k.even) << k.what;
    }
    // No level: 0, the parity as it was.
    BubblesFooter::coordinate.mIsEven = true;
    // The last case left the parity false; it was set to true first so that a reset to false would
    // show here.
    puzzle->mCurrentLevel = nullptr;
    puzzle->BoardHighYInit();
    EXPECT_EQ(puzzle->mBoardHighY, 0);
    EXPECT_TRUE(BubblesFooter::coordinate.mIsEven);
}

// Separates what LoadLevel does at once (state, move counters, label and direction) from the cells
// and shooters, which need one more frame.
TEST_F(BubblePuzzleLevelTest, LoadLevelResetsAndBuildsTheBoardInTheNextFrame) {
    SetPackage({ColorLevel(12, 4)});
    // Starts sideways, so the upward direction expected below can only come from the load.
    puzzle->mShooterDirection = {1, 0, 0};
    puzzle->LoadLevel(0);
    EXPECT_EQ(puzzle->mIsGameState, GAME_STATE::PENDING);
    EXPECT_TRUE(puzzle->mIsStart);
    EXPECT_EQ(puzzle->remainCount, 12);
    EXPECT_EQ(puzzle->mInitCount, 12);
    EXPECT_EQ(puzzle->mRemainCount->text(), "12");
    EXPECT_EQ(puzzle->mShooterDirection, (engine::Vector3{0, 1, 0}));
    EXPECT_EQ(puzzle->maxY, 638);
    EXPECT_EQ(board->GetRemainCount(), 0) << "cells come one frame later";
    Frames(1);
    // Four rows of nine cells.
    EXPECT_EQ(board->GetRemainCount(), 36);
    ASSERT_NE(puzzle->mShooter, nullptr);
    ASSERT_NE(puzzle->mNextShooter, nullptr);
    // Kept to compare identity later: a refused load must leave this very view in place, not an
    // equal one.
    const BubbleWidget* loaded = puzzle->mShooter.get();

    // Outside the package and an empty slot: nothing changes.
    SetPackage({nullptr});
    // Index 0 is in range but its slot is null; 3 and -1 lie outside a package of one, and the log
    // names the number asked for.
    puzzle->LoadLevel(0);
    puzzle->LoadLevel(3);
    puzzle->LoadLevel(-1);
    // A build would show only after a frame, so without this one the unchanged board would prove
    // nothing.
    Frames(1);
    EXPECT_EQ(log.Count("LoadLevel: no level 3 in the package"), 1) << log.Dump();
    EXPECT_EQ(log.Count("LoadLevel: no level -1 in the package"), 1);
    EXPECT_EQ(board->GetRemainCount(), 36);
    EXPECT_EQ(puzzle->mShooter.get(), loaded);
}
// Plants two routines and a moving shot, then calls Init twice within one frame, so the second
// call meets a build that the first has asked for but not yet run.
TEST_F(BubblePuzzleLevelTest, InitTwiceStopsTheOldRoutinesAndReturnsTheirViews) {
    Load(ColorLevel(8, 2));
    const auto before = Counts(BubbleWidget::kTemplate);
    // Fake falls and bonus shots that never end by themselves.
    const auto endless = []() -> engine::Routine {
        // Yields for ever, so this routine can leave the controller's lists only by being stopped.
        for (;;) co_yield nullptr;
    };
    BubbleWidget* falling = BubbleWidget::Create(puzzle->kDropPosition.get());
    BubbleWidget* shot = BubbleWidget::Create(puzzle->kEffectBoard.get());
    ASSERT_NE(falling, nullptr);
    ASSERT_NE(shot, nullptr);
    // Each entry pairs a routine with the view it moves, so whoever stops the routine can also
    // return the view.
    puzzle->mDropCoroutines.push_back({puzzle->StartCoroutine(endless()), falling});
    puzzle->mClearCoroutines.push_back({puzzle->StartCoroutine(endless()), shot});
    // The falling view is now reachable in two ways, through its list entry and as the moving
    // shot; the pool balance at the end would show a double return.
    puzzle->moveShooter = falling;
    const uint32_t generation = puzzle->LevelGeneration();

    puzzle->Init();
    puzzle->Init();
    EXPECT_TRUE(puzzle->mDropCoroutines.empty());
    EXPECT_TRUE(puzzle->mClearCoroutines.empty());
    EXPECT_FALSE(falling->gameObject()->activeSelf()) << "back in the pool";
    EXPECT_FALSE(shot->gameObject()->activeSelf());
    EXPECT_EQ(puzzle->moveShooter.get(), nullptr);
    // Each Init raises the generation by one, even when no frame lies between the calls.
    EXPECT_EQ(puzzle->LevelGeneration(), generation + 2);
    Frames(1);
    // One board, not two, from the two starts.
    EXPECT_EQ(board->GetRemainCount(), 18);
    EXPECT_NE(puzzle->mShooter, nullptr);
    const auto after = Counts(BubbleWidget::kTemplate);
    // Spawns less recycles is the number of views in use. The two planted views are gone and the
    // old board and shooters are replaced one for one, so the number is the same as after the
    // first load.
    EXPECT_EQ(after.spawns - after.recycles, before.spawns - before.recycles);
}

TEST_F(BubblePuzzleLevelTest, GenerationCountsCupsGateKeepersAndMonsters) {
    // One key below the cap leaves room for one more, so of the two cup records below only one
    // becomes a cup.
    quillon::BubbleGlobal::SilverKeyCount = kKeyCap - 1;
    auto level = ColorLevel(10, 2);
    AddBubble(*level, BubbleType::JuiceCupItem, 0, 0, 3);
    AddBubble(*level, BubbleType::JuiceCupItem, 0, 2, 3);
    AddBubble(*level, BubbleType::FruitPackItem, 0, 4, 3);
    AddBubble(*level, BubbleType::Tree, 0, 6, 5);
    AddBubble(*level, BubbleType::BlackCat, 0, 0, 7);
    level->covers.push_back(Record(BubbleType::Rope, 0, 1, 0));
    level->creators.push_back(Record(BubbleType::Bee, 0, 2, 0));
    Load(level);
    int cups = 0;
    // Counted on the board, because what matters is what was placed, not what the records asked
    // for.
    for (int32_t y = 0; y < board->mBoardHeight; ++y) {
        for (int32_t x = 0; x < board->mBoardWidth; ++x) {
            const BubbleWidget* view = board->Get(x, y);
            if (view && view->mBubbleInfo->t == BubbleType::JuiceCupItem) ++cups;
        }
    }
    EXPECT_EQ(cups, 1);
    EXPECT_EQ(level->rubberDuckCount, 2);
    EXPECT_EQ(puzzle->mComboGateKeeper->spriteName(), "TREE");
    // Records of the cat and the tree in level order.
    EXPECT_EQ(puzzle->mBossIDList, (std::vector<int32_t>{BubbleType::Tree, BubbleType::BlackCat}));
    // Record row 0 ends up in board row mBoardHighY, so the rope at column 1 and the bee at column
    // 2, both written with row 0, are looked up in the top row index.
    const int32_t top = puzzle->mBoardHighY;
    ASSERT_NE(board->GetCover(1, top), nullptr);
    EXPECT_EQ(board->GetCover(1, top)->mDepthOffset, quillon::CrossBoard::kCoverDepth);
    ASSERT_NE(board->GetCreator(2, top), nullptr);
    EXPECT_EQ(board->GetCreator(2, top)->mDepthOffset, quillon::CrossBoard::kCreatorDepth);

    // No gate keeper: 0, and the picture stays.
    Load(ColorLevel(10, 2));
    EXPECT_EQ(BubblePuzzle::main->mCurrentLevel->rubberDuckCount, 0);
    EXPECT_EQ(puzzle->mComboGateKeeper->spriteName(), "TREE");
}

// The board laid out as on the 720 × 1280 screen: maxY 638, sprites 72, rows 58.888
// apart, the lowest row placed at −218.
TEST_F(BubblePuzzleLevelTest, TheScrollTargetFollowsTheLowestRow) {
    // The targets in the table hold only for this sprite size and first row, so a changed layout
    // stops here instead of failing later with puzzling numbers.
    ASSERT_EQ(BubblesFooter::PixelSizeF, 72);
    ASSERT_EQ(board->mDrawFirstY, -218);
    toolkit::Panel* panel = board->mScroll->scrollView()->panel();
    struct Case {
        int32_t rows;  // the lowest row is rows − 1
        float y;
        toolkit::Clipping clipping;
        bool parentOrig;
    };
    // The cases stand on both sides of a switch. With 15 rows the target is 602, which equals 638
    // less half a sprite of 72, and the panel does not clip; with 16 rows the target rises, the
    // panel clips softly and the sticker takes its other position.
    const Case cases[] = {
        {15, 602, toolkit::Clipping::ConstrainButDontClip, false},
        {16, 630, toolkit::Clipping::SoftClip, true},
    };
    for (const Case& k : cases) {
        Load(ColorLevel(10, k.rows));
        // Sets the upper edge from the draw area itself, so the target does not depend on what the
        // load left in maxY.
        puzzle->maxY = board->mDrawArea.yMax();
        ASSERT_EQ(board->GetHighY(), k.rows - 1);
        EXPECT_EQ(puzzle->BoardScrollTarget(), (engine::Vector3{0, k.y, 0})) << k.rows;
        EXPECT_EQ(panel->clipping(), k.clipping) << k.rows;
        EXPECT_EQ(topSticker->transform()->localPosition(),
                  k.parentOrig ? board->mDrawParentOrigPosition : board->mDrawOrigOffset);
    }
}

TEST_F(BubblePuzzleLevelTest, TheLevelStartSlidesUpWaitsForPlayAndGivesTheShooterBack) {
    testsupport::SoundLog sounds;
    quillon::BubbleGlobal::LevelIndex = 4;  // a level without a tutorial step
    SetPackage({ColorLevel(10, 3)});
    puzzle->LoadLevel(0);
    Frames(1);
    // Placed one visible board height low, then at 15 rows a second, out-sine.
    const float sizeY = quillon::Coordinate::SizeY();
    const float start = -sizeY * 15;
    EXPECT_NEAR(start, -883.32f, 0.01f);
    const float target = puzzle->BoardScrollTarget().y;
    // Distance over speed: with a target of 602 this would be (602 + 883.32) / 883.32, about 1.68
    // s.
    const float duration = (target - start) / (sizeY * 15);
    EXPECT_EQ(puzzle->mShooterState, ShooterState::None);
    Frames(1);
    const float t = 1.0f / 60;
    // 1.5707964 is half of pi, so the sine climbs from 0 to 1 over the duration, fast at first and
    // slow at the end.
    const float expected = start + (target - start) * std::sin(t / duration * 1.5707964f);
    EXPECT_NEAR(board->transform()->localPosition().y, expected, 0.05f);

    // The ready hook before the wait for play.
    const int readyFrame = engine::Time::frameCount() + static_cast<int>((duration - 0.38f) * 60) + 1;
    // The hook is due 0.38 s before the slide ends. The cast drops the part of a frame and the
    // added 1 is the frame in which the wait is found to be over.
    ASSERT_TRUE(FramesUntil([&] { return !events().empty(); }));
    EXPECT_NEAR(engine::Time::frameCount(), readyFrame, 1);
    EXPECT_EQ(events(), (std::vector<std::string>{"ZANTIVO_PUZZLE_READY:700"}));
    EXPECT_EQ(sounds.Count(BubblePuzzle::kReadySound), 1);
    EXPECT_FALSE(puzzle->mIsStart);
    // Half a second passes without a release, which shows that the shooter waits for the script
    // call and not for time.
    Frames(30);
    EXPECT_EQ(puzzle->mShooterState, ShooterState::None);

    ASSERT_EQ(RunScript("BubblePuzzle.ClickGameStart()"), "");
    // The waiting routine needs a frame to notice the call.
    Frames(1);
    EXPECT_EQ(puzzle->mShooterState, ShooterState::Stay);
    Frames(10);
}

TEST_F(BubblePuzzleLevelTest, ScrollWaitsEndEarlyOnlyForLongScrolls) {
    Load(ColorLevel(10, 3));
    // The level's own start scroll has to finish first, or it would move the same transform as the
    // scrolls below.
    ASSERT_TRUE(FramesUntil([&] { return !puzzle->mIsStart; }));
    const float target = puzzle->BoardScrollTarget().y;
    const float speed = quillon::Coordinate::SizeY() * 15;
    // A scroll of 0.5 s is waited out in full, 30 frames. One of 2 s resumes 0.38 s before its
    // end, and one without any distance still takes 3 frames.
    struct Case {
        float seconds;  // of the scroll
        int resumeFrame;
    };
    // 1.62 s is 97.2 frames: the routine goes on in the 98th.
    const Case cases[] = {{0.5f, 30}, {2, 98}, {0, 3}};
    for (const Case& k : cases) {
        // A long scroll reports before its movement is over, so the tween of the case before may
        // still run and would overwrite the position set next.
        tween::Tweens::Kill(board->transform());
        // Starts as far below the target as the speed covers in the given time: for 2 s that is 2
        // × 883.32 = 1766.64 units.
        board->transform()->set_localPosition({0, target - k.seconds * speed, 0});
        // Only a flag: -1 until the callback runs. The elapsed frames are counted in ran.
        int frames = -1;
        puzzle->BoardPosition(false, [&frames](float) { frames = 0; });
        int ran = 0;
        // The limit turns a callback that never comes into a failed comparison instead of an
        // endless loop.
        while (frames < 0 && ran < 400) {
            Frames(1);
            ++ran;
        }
        EXPECT_EQ(ran, k.resumeFrame) << k.seconds;
    }
    EXPECT_EQ(engine::Time::timeScale(), 1);
}

TEST_F(BubblePuzzleLevelTest, DisablingStopsTheScrollAndDestructionLeavesNoController) {
    SetPackage({ColorLevel(10, 3)});
    puzzle->LoadLevel(0);
    // The first frame builds the board and the second starts the slide, so the routine is under
    // way when the controller is disabled.
    Frames(2);
    const float y = board->transform()->localPosition().y;
    puzzle->set_enabled(false);
    EXPECT_FALSE(puzzle->mBoardCoroutine);
    Frames(60);
    EXPECT_TRUE(puzzle->mIsStart) << "the scroll routine never finished";
    (void)y;
    puzzle->set_enabled(true);
    engine::Object::Destroy(screen);
    Frames(1);
    // The objects are gone, so the fixture's pointers to them are cleared before TearDown can use
    // them.
    screen = nullptr;
    EXPECT_EQ(BubblePuzzle::main, nullptr);
    EXPECT_EQ(quillon::CrossBoard::PC(), nullptr);
    puzzle = nullptr;
}

TEST_F(BubblePuzzleLevelTest, CellLookupsSkipEmptyCellsAndTakeTheShooterForMinusOne) {
    Load(ColorLevel(8, 2));
    BubbleWidget* shooter = BubbleWidget::Create(puzzle->kShooterBoard.get());
    ASSERT_NE(shooter, nullptr);
    // A view made here takes the shooter's place, so the lookup of the cell (-1, -1) can be
    // checked by identity.
    puzzle->mShooter = shooter;
    const int32_t top = puzzle->mBoardHighY;
    EXPECT_EQ(puzzle->GetGridPointGameObject({0, top}), board->Get(0, top));
    EXPECT_EQ(puzzle->GetGridPointGameObject({0, top + 5}), nullptr);
    // The third cell is empty and gets no entry, so the fourth request lands at index 2: results
    // keep their order but not their index.
    const quillon::BlockPoint cells[] = {{1, top}, {-1, -1}, {0, top + 5}, {2, top - 1}};
    quillon::PooledList<engine::GameObject*> objects;
    puzzle->GetGridPointsGameObject(*objects, cells);
    ASSERT_EQ(objects->Count(), 3);
    EXPECT_EQ((*objects)[0], board->Get(1, top)->gameObject());
    EXPECT_EQ((*objects)[1], shooter->gameObject());
    EXPECT_EQ((*objects)[2], board->Get(2, top - 1)->gameObject());
}

TEST_F(BubblePuzzleLevelTest, ALevelReplaysFromTheSameSeed) {
    // No colour rows: the nine bubbles added next are the only ones, each with its colour left to
    // chance.
    auto level = ColorLevel(8, 0);
    for (int32_t x = 0; x < 9; ++x) AddBubble(*level, BubbleType::Normal, quillon::CrossBoard::cRandomColor, x, 0);
    const auto play = [&] {
        // Colours are drawn while the level loads, so the seed has to be set before it.
        engine::Random::InitState(7);
        Load(level);
        FramesUntil([&] { return !puzzle->mIsStart; });
        std::vector<int32_t> colours;
        // An empty cell is entered as -1, which keeps every colour at its column's index.
        for (int32_t x = 0; x < 9; ++x) colours.push_back(board->Get(x, 0) ? board->Get(x, 0)->mBubbleInfo->c : -1);
        // The frames up to the end of the start sequence belong to the result, so the timing has
        // to repeat as well as the colours.
        colours.push_back(engine::Time::frameCount() - frameAtLoad);
        return colours;
    };
    frameAtLoad = engine::Time::frameCount();
    const std::vector<int32_t> first = play();
    // The last entry is the frame count and is left out, or it could pass for a second colour. A
    // level of one fixed colour would replay equally without proving anything.
    EXPECT_GT(std::set<int32_t>(first.begin(), first.end() - 1).size(), 1u) << "colours were drawn";
    frameAtLoad = engine::Time::frameCount();
    EXPECT_EQ(play(), first);
}

}  // namespace
