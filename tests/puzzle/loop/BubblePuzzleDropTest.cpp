// The drop of bubbles that lost their hold, on boards built in code: the sorting into
// falling groups, wings and collectables, the turn's fall with its points, report and
// sound, wing flights, the paper plane's hit and late check, the level-clear fall of a
// list, the tracking of running falls and the pool once every fall has reported.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CoroutineToolX.h"
#include "engine/Time.h"
#include "puzzle/board/EntityAIHandler.h"
#include "puzzle/board/PlaceholderLog.h"
#include "ui/OrlUI2DParent.h"
#include "puzzle/board/BubbleState.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/loop/MatchBoard.h"
#include "puzzle/board/BubblesFooter.h"
#include "support/SoundLog.h"
#include "ui/PooledList.h"

namespace {

using quillon::BlockPoint;
using quillon::BubblePuzzle;
using quillon::BubbleType;
using quillon::BubbleWidget;
using quillon::MatchPump;

// Adds to the board scope what these tests share: a count of views out of the pool, taken before
// the test and compared after the falls, and helpers that bring the puzzle to a chosen moment of a
// turn. Floating skips the sorting and prepares the groups that Drop takes, while Land and Pump go
// through the match step itself.
class BubblePuzzleDropTest : public testsupport::MatchBoardScope {
protected:
    void SetUp() override {
        MatchBoardScope::SetUp();
        // Taken after the base set-up, so that views the scope spawned for itself do not count
        // against a test.
        mSpawned = Live();
    }
    // Views now out of the pool, as spawns less recycles. The counts run on through the process,
    // so only the difference from mSpawned means anything to a test.
    int64_t Live() const {
        const auto counts = Counts(BubbleWidget::kTemplate);
        return counts.spawns - counts.recycles;
    }
    // Counts the three layers apart, so a bubble under a rope gives two. That matches the pool,
    // where the cover and the creator are views of their own.
    int CellsOnBoard() const {
        int n = 0;
        for (int32_t y = 0; y < 40; ++y) {
            for (int32_t x = 0; x < 10; ++x) {
                n += board->Get(x, y) != nullptr;
                n += board->GetCover(x, y) != nullptr;
                n += board->GetCreator(x, y) != nullptr;
            }
        }
        return n;
    }
    // Every view spawned here is back in the pool but those on the board.
    void ExpectPoolBalanced(int64_t extra = 0) { EXPECT_EQ(Live() - mSpawned - extra, CellsOnBoard()); }
    // A fall stays in mDropCoroutines while it runs, so the empty list is the end of the last one.
    // The limit is in frames; 300 are 5 s at 60 frames a second.
    bool FallsOver(int limit = 300) {
        return FramesUntil([&] { return puzzle->mDropCoroutines.empty(); }, limit);
    }

    // Runs the pump step by step as its routine does, `n` frames.
    void Pump(int n) {
        for (int i = 0; i < n; ++i) {
            // A null from Next means that the step stays current, so the pointer moves only when a
            // step names its successor.
            if (quillon::GamePump* next = puzzle->mCurrentPump->Next()) puzzle->mCurrentPump = next;
            Frames(1);
        }
    }
    // A shot landed at `at` and the match step made current, as `Park` leaves it.
    void Land(int32_t c, BlockPoint at) {
        puzzle->moveShooter = Put(BubbleType::Normal, c, at);
        puzzle->Park();
    }
    // Cells taken off the board into groups of their own, as the sorting leaves them.
    void Floating(MatchPump::DropMap& drops, const std::vector<BubbleWidget*>& views) {
        for (BubbleWidget* view : views) {
            // The cell is read before Destroy, while the view still stands on the board. The view
            // itself is used afterwards, as the key of a new group.
            const BlockPoint at = view->GetIsPoint();
            board->Destroy(at.x, at.y, true);
            puzzle->mMatchPump.AddDropGroup(drops, view);
        }
    }
    // A black cat whose life is set by hand: 0 makes a dead one, which the sorting puts in no
    // list, and 50 a live one, which is treated like a wing.
    BubbleWidget* Monster(int32_t x, int32_t row, int32_t life) {
        BubbleWidget* cell = Put(BubbleType::BlackCat, 0, {x, row});
        auto* ai = cell && cell->mBubbleEtc ? cell->mBubbleEtc->GetComponent<quillon::EntityAIHandler>() : nullptr;
        EXPECT_NE(ai, nullptr);
        if (ai) ai->mLifeValue = life;
        return cell;
    }
    // True only if a group has this key and exactly `with` further bubbles. The key is not counted
    // among them, so a bubble falling alone is found with 0.
    static bool Keyed(const MatchPump::DropMap& drops, const BubbleWidget* key, size_t with) {
        for (const MatchPump::DropGroup& g : drops) {
            if (g.key.get() == key) return g.bubbles.size() == with;
        }
        return false;
    }

    int64_t mSpawned = 0;
};

// Rows 5 and 8 touch neither the ceiling nor the held bubble in row 0, so everything there floats.
// Each column pairs a kind with a cover, a creator or nothing, to show which of the two decides
// the list.
TEST_F(BubblePuzzleDropTest, FloatingBubblesAreSortedByCoverAndKindAndLeaveEveryLayer) {
    BubbleWidget* roped = Put(BubbleType::Wing, 0, {1, 5});
    BubbleWidget* rope = Put(BubbleType::Rope, 0, {1, 5});
    BubbleWidget* wing = Put(BubbleType::Wing, 0, {4, 5});
    BubbleWidget* coin = Put(BubbleType::GoldCoin, 0, {7, 5});
    BubbleWidget* dead = Monster(1, 8, 0);
    BubbleWidget* plane = Put(BubbleType::PaperPlane, 0, {4, 8});
    BubbleWidget* bee = Put(BubbleType::Bee, 0, {4, 8});
    BubbleWidget* plain = Put(BubbleType::Normal, 1, {7, 8});
    BubbleWidget* ladybird = Put(BubbleType::Ladybird, 0, {7, 8});
    BubbleWidget* held = Put(BubbleType::Normal, 2, {4, 0});
    // Set to a known value so that the check after the call can tell that the sorting leaves the
    // shooter's state alone.
    puzzle->mShooterState = BubblePuzzle::ShooterState::Wait;
    puzzle->SetUnlinkBubbles();
    const MatchPump& pump = puzzle->mMatchPump;
    // Six is the number of floating cells in the main layer. With the rope, the bee and the
    // ladybird it would be nine.
    EXPECT_EQ(puzzle->mComboScore.dropCount, 6);
    EXPECT_EQ(puzzle->mShooterState, BubblePuzzle::ShooterState::Wait);
    EXPECT_TRUE(Keyed(pump.mDropBubbles, roped, 1)) << "a covered wing falls with its rope";
    EXPECT_EQ(pump.mDropBubbles.front().bubbles.front().get(), rope);
    EXPECT_TRUE(Keyed(pump.mDropBubbles, plain, 1)) << "with its creator";
    EXPECT_TRUE(Keyed(pump.mDropBubbles, bee, 0)) << "the creator of a plane falls on its own";
    // The groups are those of the roped wing, the plain bubble and the bee. The free wing, the
    // coin, the plane and the dead cat have none.
    EXPECT_EQ(pump.mDropBubbles.size(), 3u);
    ASSERT_EQ(pump.mWingBubbles.size(), 1u);
    EXPECT_EQ(pump.mWingBubbles[0].get(), wing);
    ASSERT_EQ(pump.mItemPlusBubbles.size(), 2u);
    EXPECT_EQ(pump.mItemPlusBubbles[0].get(), coin);
    EXPECT_EQ(pump.mItemPlusBubbles[1].get(), plane);
    // The dead cat is marked as dropping although no list holds it, so its state is the only trace
    // of it the test can check.
    EXPECT_EQ(dead->mBubbleState, quillon::BubbleState::Drop) << "in no list";
    // One view is left over all three layers, so the covers and creators went with their cells.
    EXPECT_EQ(CellsOnBoard(), 1);
    EXPECT_EQ(board->Get(4, 0), held);
    EXPECT_EQ(held->mBubbleState, quillon::BubbleState::Stay);
    (void)ladybird;
}

// Follows one fall through its three moments: the points are counted at once, the stagger is
// reported a frame later, and the score rises only as the bubbles finish.
TEST_F(BubblePuzzleDropTest, TheFallAddsItsPointsReportsItsStaggerAndPlaysTheSoundAtTheLastFallTime) {
    testsupport::SoundLog sounds;
    MatchPump::DropMap& drops = puzzle->mMatchPump.mDropBubbles;
    Floating(drops, {Put(BubbleType::Normal, 1, {2, 5}), Put(BubbleType::Normal, 2, {3, 5}),
                     Put(BubbleType::Normal, 1, {4, 5}), Put(BubbleType::Cloud, 0, {5, 5})});
    MatchPump::BubbleList none;
    std::vector<float> reports;
    puzzle->Drop(drops, none, none, [&](float time) { reports.push_back(time); });
    // Drop consumes the map it is given. Groups left in it would fall a second time on the next
    // call.
    EXPECT_TRUE(drops.empty());
    // One routine for each of the four views, the cloud included.
    EXPECT_EQ(puzzle->mDropCoroutines.size(), 4u);
    // This is the turn's tally, known before a bubble has moved. The same 70 reaches the score
    // only when the falls are over.
    EXPECT_EQ(puzzle->mComboScore.dropScore, 70);
    EXPECT_EQ(puzzle->mComboScore.dropComboPositions.size(), 4u);
    EXPECT_TRUE(reports.empty()) << "reported after the frame";
    Frames(1);
    ASSERT_EQ(reports.size(), 1u);
    // The reported time is the stagger of the starts, far shorter than a fall, so a caller cannot
    // take it for the end of the falls.
    EXPECT_NEAR(reports[0], 0.14f, 1e-6f);
    ASSERT_TRUE(FramesUntil([&] { return sounds.Count(601) > 0; }, 240));
    EXPECT_EQ(sounds.Count(603) + sounds.Count(604), 0);
    ASSERT_TRUE(FallsOver());
    EXPECT_EQ(puzzle->mComboScore.score, 70);
    // The pool is compared some frames after the last routine ended, so that a view returned a
    // little later is not taken for a leak.
    Frames(30);
    ExpectPoolBalanced();
}

// One count from each of the three sound ranges. The limits between them are not pinned here, only
// that 12, 7 and 1 fall on different sides.
TEST_F(BubblePuzzleDropTest, DropSoundByTheNumberOfPlainBubbles) {
    struct Case {
        int count;
        int32_t sound;
    };
    for (const Case c : {Case{12, 604}, Case{7, 603}, Case{1, 601}}) {
        // Empties the board of the round before, since the same cells are filled again.
        board->Init();
        testsupport::SoundLog sounds;
        std::vector<BubbleWidget*> views;
        // Nine to a row from row 3: twelve bubbles take columns 0 to 8 there and 0 to 2 in row 4.
        for (int i = 0; i < c.count; ++i) views.push_back(Put(BubbleType::Normal, 1, {i % 9, 3 + i / 9}));
        MatchPump::DropMap& drops = puzzle->mMatchPump.mDropBubbles;
        Floating(drops, views);
        MatchPump::BubbleList none;
        puzzle->Drop(drops, none, none, nullptr);
        ASSERT_TRUE(FallsOver()) << c.count;
        Frames(2);
        EXPECT_EQ(sounds.Count(c.sound), 1) << c.count;
        // The sum over the three sounds is 1, so the chosen one plays once for the whole fall and
        // replaces the others.
        EXPECT_EQ(sounds.Count(601) + sounds.Count(603) + sounds.Count(604), 1) << c.count;
    }
}

// Two turns side by side: one where the shot hangs on a bubble of the top row, and one where it
// lands on a bubble that itself hangs on nothing.
TEST_F(BubblePuzzleDropTest, NothingFloatingReportsZeroAndTheTurnAsksForNoDropCombo) {
    Put(BubbleType::Normal, 2, {4, 0});
    quillon::PlaceholderLog::Clear();
    // Colour 1 against colour 2 makes no match, and the row 0 bubble holds the shot, so there is
    // nothing to drop.
    Land(1, {4, 1});
    Pump(4);
    // With nothing to fall the match step must still hand over, or the turn would never end.
    EXPECT_NE(puzzle->mCurrentPump, static_cast<quillon::GamePump*>(&puzzle->mMatchPump));
    EXPECT_EQ(puzzle->mComboScore.dropCount, 0);
    EXPECT_EQ(puzzle->mComboScore.dropScore, 0);

    // A shot landing on a lone bubble: both fall and are counted for the drop combo.
    board->Init();
    Put(BubbleType::Normal, 2, Around({4, 7}, 4));
    Land(1, {4, 7});
    Pump(3);
    // The shot counts as well as the bubble it landed on.
    EXPECT_EQ(puzzle->mComboScore.dropCount, 2);
    EXPECT_GT(puzzle->mComboScore.dropScore, 0);
}

// The level is loaded before a single frame has passed, so both the report and the points of the
// old fall are still outstanding.
TEST_F(BubblePuzzleDropTest, LoadingALevelDuringTheTurnsFallCreditsNothingAndReportsNothing) {
    SetPackage({ColorLevel(10, 2)});
    MatchPump::DropMap& drops = puzzle->mMatchPump.mDropBubbles;
    Floating(drops, {Put(BubbleType::Normal, 1, {2, 5}), Put(BubbleType::Normal, 2, {3, 5})});
    MatchPump::BubbleList none;
    int reports = 0;
    puzzle->Drop(drops, none, none, [&](float) { ++reports; });
    puzzle->LoadLevel(0);
    // Drop points count only in play. Without this line a score of 0 could come from the game
    // state and would prove nothing about the old fall.
    puzzle->mIsGameState = BubblePuzzle::GAME_STATE::PLAY;
    // 180 frames are 3 s, long enough for the old falls to have ended had they gone on.
    Frames(180);
    EXPECT_EQ(reports, 0);
    EXPECT_EQ(puzzle->mComboScore.score, 0);
    EXPECT_TRUE(puzzle->mDropCoroutines.empty());
}

TEST_F(BubblePuzzleDropTest, AStaleFallReportCreditsNothingAndReturnsItsView) {
    BubbleWidget* view = Put(BubbleType::Normal, 1, {2, 5});
    board->Destroy(2, 5, true);
    // Any generation other than the current one makes the report stale; adding 7 just gives a
    // number that cannot match.
    view->mPopGeneration = puzzle->LevelGeneration() + 7;
    BubblePuzzle::CoDropBubbleCompleteFunc(view, 20);
    EXPECT_EQ(puzzle->mComboScore.score, 0);
    // The view must go back even though its points are refused, or a level change would leave it
    // on the screen.
    EXPECT_FALSE(view->gameObject()->activeSelf());
}

// Two wings share a list with one free cell. The first takes it, and the second has to be given a
// cell looked up once the first holds its place.
TEST_F(BubblePuzzleDropTest, WingsFlyToFreeEdgeCellsAndTheSecondTakesACellFoundAfterTheFirstLanded) {
    testsupport::SoundLog sounds;
    BubbleWidget* first = Put(BubbleType::Wing, 0, {2, 6});
    BubbleWidget* second = Put(BubbleType::Wing, 0, {6, 6});
    board->Destroy(2, 6, true);
    board->Destroy(6, 6, true);
    quillon::PooledList<BlockPoint> points;
    points->Add({4, 0});
    MatchPump::BubbleList wings{first, second};
    MatchPump::DropMap& drops = puzzle->mMatchPump.mDropBubbles;
    puzzle->AnimationWing(*points, wings, drops);
    EXPECT_TRUE(drops.empty());
    // The board holds the wing at its target from the start of the flight, not from the landing,
    // so no other bubble can be given the cell meanwhile.
    EXPECT_EQ(board->Get(4, 0), first);
    const BlockPoint cell = second->GetIsPoint();
    EXPECT_EQ(board->Get(cell), second);
    // Which cell the second gets is left open; it only has to be on the board and not the first
    // one's.
    EXPECT_NE(cell, (BlockPoint{4, 0}));
    EXPECT_EQ(first->mBubbleState, quillon::BubbleState::Fly);
    // One sound for the whole flock, not one for each wing.
    EXPECT_EQ(sounds.Count(684), 1);
    engine::Animator* wingsOf = first->animator.get();
    ASSERT_NE(wingsOf, nullptr);
    Frames(10);
    EXPECT_TRUE(wingsOf->GetBool("fly"));
    // With the 10 frames before, 55 have passed, about 0.92 s, and the flight must be over by
    // then.
    Frames(45);
    EXPECT_EQ(first->mBubbleState, quillon::BubbleState::Stay);
    EXPECT_FALSE(wingsOf->GetBool("fly"));
    EXPECT_TRUE(wingsOf->GetCurrentAnimatorStateInfo(0).IsName("wingIdle"));
    const engine::Vector3 centre = quillon::BubblesFooter::coordinate.PuzzleToWorld(BlockPoint{4, 0}, true);
    EXPECT_NEAR(first->transform()->localPosition().x, centre.x, 1e-3f);
    EXPECT_NEAR(first->transform()->localPosition().y, centre.y, 1e-3f);
}

// The cell list is empty, so neither flier has a place to go and both turn into ordinary falling
// groups.
TEST_F(BubblePuzzleDropTest, AWingOrLiveMonsterWithoutAFreeEdgeCellFallsInstead) {
    BubbleWidget* wing = Put(BubbleType::Wing, 0, {2, 6});
    BubbleWidget* cat = Monster(6, 6, 50);
    board->Destroy(2, 6, true);
    board->Destroy(6, 6, true);
    // Taking the cat off the board does not take it off the list of monsters. It leaves that list
    // only when it is sent to fall.
    ASSERT_EQ(board->GetBossAIBubbles().size(), 1u);
    quillon::PooledList<BlockPoint> points;
    MatchPump::BubbleList wings{wing, cat};
    MatchPump::DropMap& drops = puzzle->mMatchPump.mDropBubbles;
    puzzle->AnimationWing(*points, wings, drops);
    // Each flier becomes the key of its own group, with no further bubbles.
    EXPECT_TRUE(Keyed(drops, wing, 0));
    EXPECT_TRUE(Keyed(drops, cat, 0));
    EXPECT_TRUE(board->GetBossAIBubbles().empty());
    MatchPump::BubbleList none;
    puzzle->Drop(drops, none, none, nullptr);
    ASSERT_TRUE(FallsOver());
    Frames(30);
    ExpectPoolBalanced();
}

TEST_F(BubblePuzzleDropTest, APaperPlaneHitHoldsTheMatchStepAndTheLateCheckMakesTheEndStepCurrent) {
    BubbleWidget* top = Put(BubbleType::Normal, 1, {2, 0});
    Put(BubbleType::PaperPlane, 0, {6, 5});
    quillon::PlaceholderLog::Clear();
    Land(3, Around({2, 0}, 2));
    BubbleWidget* shot = puzzle->moveShooter.get();
    Pump(1);  // the match: the plane floats
    ASSERT_EQ(puzzle->mMatchPump.mItemPlusBubbles.size(), 1u);
    Pump(1);  // the drop: the plane hits one of the two
    const int dropFrame = engine::Time::frameCount();
    BubbleWidget* hit = nullptr;
    // Either of the two hanging bubbles may be the target, so the one hit is found by its state.
    for (BubbleWidget* b : {top, shot}) {
        if (b->mBubbleState == quillon::BubbleState::PaperPlaneMatch) hit = b;
    }
    ASSERT_NE(hit, nullptr);
    int frames = 0;
    // The match step keeps itself current while the plane flies. The frame limit ends the loop if
    // it never lets go.
    while (puzzle->mCurrentPump == static_cast<quillon::GamePump*>(&puzzle->mMatchPump) && frames < 300) {
        Pump(1);
        ++frames;
    }
    // 1.62 s at 60 frames a second is 97.2 frames.
    EXPECT_NEAR(frames, 97, 2) << "1.62 s";
    // The test no longer calls Next here, so it is the late check and not a step that makes the
    // end step current.
    ASSERT_TRUE(FramesUntil([&] { return puzzle->mCurrentPump == static_cast<quillon::GamePump*>(&puzzle->mEndPump); }, 60));
    EXPECT_NEAR(engine::Time::frameCount() - dropFrame, 120, 3) << "2 s after the drop";
    EXPECT_EQ(puzzle->mCurrentPump, static_cast<quillon::GamePump*>(&puzzle->mEndPump));
    EXPECT_FALSE(hit->gameObject()->activeSelf()) << "popped after its flight time";
}

// The plane's check belongs to the turn that dropped it. When it comes during the next turn it
// must not cut that turn's match step short.
TEST_F(BubblePuzzleDropTest, AShotParkedBeforeThePlanesLateCheckFinishesItsTurnWhole) {
    Put(BubbleType::Normal, 1, {2, 0});
    BubbleWidget* plane = Put(BubbleType::PaperPlane, 0, {6, 6});
    board->Destroy(6, 6, true);
    MatchPump::DropMap& drops = puzzle->mMatchPump.mDropBubbles;
    MatchPump::BubbleList wings;
    MatchPump::BubbleList items{plane};
    const auto dropFrame = engine::Time::frameCount();
    puzzle->Drop(drops, wings, items, nullptr);
    // One second, half of the time to the late check, so the next shot lands between the drop and
    // the check.
    Frames(60);
    // The next shot lands on a lone bubble, which falls with it; its match step is still
    // running when the plane's late check comes.
    Put(BubbleType::Normal, 2, Around({4, 7}, 4));
    Land(1, {4, 7});
    // The late check comes 2 s after the plane's drop.
    ASSERT_TRUE(FramesUntil([&] { return engine::Time::frameCount() - dropFrame > 121; }, 90));
    // The check has come and gone, and the match step of the new shot is still the current one.
    EXPECT_EQ(puzzle->mCurrentPump, static_cast<quillon::GamePump*>(&puzzle->mMatchPump));
    Pump(3);
    // Both lone bubbles are gone, so the new turn did its own drop in full.
    EXPECT_EQ(board->Get(Around({4, 7}, 4)), nullptr);
    EXPECT_EQ(board->Get(4, 7), nullptr);
    EXPECT_NE(puzzle->mCurrentPump, static_cast<quillon::GamePump*>(&puzzle->mMatchPump));
    ASSERT_TRUE(FallsOver());
    Frames(60);
    // The shooter queue's new bubble is the only view not back.
    ExpectPoolBalanced(1);
}

TEST_F(BubblePuzzleDropTest, LevelClearFallDropsEveryBubbleWithItsCoverAndCreatorAndReportsTheLastEnd) {
    puzzle->mIsGameState = BubblePuzzle::GAME_STATE::FINAL;
    Put(BubbleType::Normal, 1, {3, 0});
    Put(BubbleType::Normal, 2, {4, 0});
    Put(BubbleType::Rope, 0, {4, 0});
    Put(BubbleType::Normal, 0, {5, 0});
    Put(BubbleType::Bee, 0, {5, 0});
    Put(BubbleType::Cloud, 0, {4, 1});
    testsupport::SoundLog sounds;
    BubblePuzzle::DropList* list = BubblePuzzle::DropList::GetList();
    board->GetAllDropBubbles(*list);
    // The list holds the four main cells only. The rope and the bee are fetched from their layers
    // as each cell falls.
    ASSERT_EQ(list->Count(), 4);
    // Starts below any possible time, so a report that never comes fails the lower bound too.
    float reported = -1;
    int reports = 0;
    quillon::CoroutineToolX::X_StartBoostCoroutine(puzzle, "CoDropBubble",
                                                   puzzle->CoDropBubble(*list, [&](float time) {
                                                       reported = time;
                                                       ++reports;
                                                   }));
    EXPECT_EQ(list->Count(), 0) << "consumed at once";
    EXPECT_EQ(CellsOnBoard(), 0) << "the cells, covers and creators left the board";
    // Four cells, one rope and one bee, each with a routine of its own.
    EXPECT_EQ(puzzle->mDropCoroutines.size(), 6u);
    Frames(1);
    // The report comes after one frame with the falls still running, so it carries a computed end
    // time and not a measured one.
    EXPECT_EQ(reports, 1);
    // The last of four starts 0.13 s in; each falls for about its drop time.
    EXPECT_GT(reported, 0.03f + BubbleWidget::GetDropTime(0) - 0.02f);
    EXPECT_LT(reported, 2.0f);
    ASSERT_TRUE(FallsOver());
    EXPECT_EQ(puzzle->mComboScore.score, 0) << "no drop points out of play";
    EXPECT_EQ(sounds.Count(601) + sounds.Count(603) + sounds.Count(604), 0) << "the clear phase plays it";
    // The list was borrowed from a pool with GetList and goes back by hand.
    BubblePuzzle::DropList::PutList(list);
    Frames(30);
    ExpectPoolBalanced();
}

TEST_F(BubblePuzzleDropTest, LoadingALevelStopsTheRunningFallsAndReturnsTheirViews) {
    SetPackage({ColorLevel(10, 2)});
    puzzle->mIsGameState = BubblePuzzle::GAME_STATE::FINAL;
    for (int32_t x = 0; x < 5; ++x) Put(BubbleType::Normal, 1, {x, 0});
    BubblePuzzle::DropList* list = BubblePuzzle::DropList::GetList();
    board->GetAllDropBubbles(*list);
    quillon::CoroutineToolX::X_StartBoostCoroutine(puzzle, "CoDropBubble", puzzle->CoDropBubble(*list, nullptr));
    Frames(5);
    ASSERT_EQ(puzzle->mDropCoroutines.size(), 5u);
    const auto before = Counts(BubbleWidget::kTemplate);
    puzzle->LoadLevel(0);
    EXPECT_TRUE(puzzle->mDropCoroutines.empty());
    // At least five, since loading may return other views as well.
    EXPECT_GE(Counts(BubbleWidget::kTemplate).recycles - before.recycles, 5);
    BubblePuzzle::DropList::PutList(list);
    // Two seconds on, a stopped fall must not have come back to add points.
    Frames(120);
    EXPECT_EQ(puzzle->mComboScore.score, 0);
}

}  // namespace
