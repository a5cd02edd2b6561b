// The monster round and the board operations of monsters: who acts by the aimable area,
// the jump, the push-out, the bounce off a shield and the cells a dead monster frees.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/Random.h"
#include "puzzle/board/BrokenState.h"
#include "puzzle/board/BubbleState.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubblesFooter.h"
#include "puzzle/board/DogAIHandler.h"
#include "puzzle/board/FireflyAIHandler.h"
#include "puzzle/board/MonsterFixture.h"
#include "puzzle/board/OwlAIHandler.h"
#include "puzzle/board/WormAIHandler.h"
#include "puzzle/loop/BossAIPuzzleOps.h"
#include "puzzle/loop/RoundProbe.h"

namespace {

using quillon::BlockPoint;
using quillon::BossAIPuzzleOps;
using quillon::BubblesFooter;
using quillon::BubbleState;
using quillon::BubbleType;
using quillon::BubbleWidget;
using quillon::EntityAIHandler;

// Adds two coordinate helpers to the monster fixture. `Corner` takes a monster's world position
// into the frame of the board's top sticker, so that the touch area can be set in the monster's
// own terms. `Rest` gives the place a bubble takes up when still in its cell, and the tests
// compare a view's `localPosition` with it.
class MonsterRoundTest : public monstertest::MonsterFixture {
protected:
    // The corner of a monster's square in the frame of the board's top sticker.
    engine::Vector3 Corner(const EntityAIHandler* monster) const {
        const engine::Vector3 world = monster->transform()->position();
        return board->TopSticker->transform()->InverseTransformPoint(world);
    }
    static engine::Vector3 Rest(const BlockPoint& p) { return BubblesFooter::coordinate.PuzzleToWorld(p, true); }
};

// Each case pairs `arm`, which takes a fresh baseline, with `acted`, which compares against it.
// Dog, firefly and worm are watched through `mCastRoundCount`, the owl through its turn sound, so
// one loop can test them all.
TEST_F(MonsterRoundTest, OnlyMonstersOverlappingTheAimableAreaAct) {
    auto* dog = Monster<quillon::DogAIHandler>(BubbleType::Dog, 1, 2);
    auto* firefly = Monster<quillon::FireflyAIHandler>(BubbleType::Glowworm, 7, 2);
    auto* owl = Monster<quillon::OwlAIHandler>(BubbleType::Owl, 4, 6);
    auto* worm = Monster<quillon::WormAIHandler>(BubbleType::Worm, 4, 10);
    ASSERT_TRUE(dog && firefly && owl && worm);
    const float s = BubblesFooter::PixelSizeF;
    struct Case {
        std::string name;
        EntityAIHandler* monster;
        std::function<void()> arm;   // makes the next round step observable
        std::function<bool()> acted;
    };
    // Both baselines are shared by all cases and captured by reference, so `arm` has to run right
    // before each `BossAIBubble_CheckRound` whose effect is measured; a stale value would make
    // `acted` report an earlier step.
    int32_t count = 0;
    int turns = 0;
    const auto counted = [&count](EntityAIHandler* m) {
        return [&count, m] { count = m->mCastRoundCount; };
    };
    const auto moved = [&count](EntityAIHandler* m) { return [&count, m] { return m->mCastRoundCount != count; }; };
    const std::vector<Case> cases{
        {"dog", dog, counted(dog), moved(dog)},
        {"firefly", firefly, counted(firefly), moved(firefly)},
        {"worm", worm, counted(worm), moved(worm)},
        // A hit owl turns (856) on its round step; skipping forgets the hit quietly.
        {"owl", owl,
         [&] {
             // The hit is given while the cell is in `BombMatch`, and the cell is put back to
             // `Stay` before the round. The sound baseline is read last, so a sound made by the
             // hit itself cannot pass for the turn.
             CellOf(owl)->mBubbleState = BubbleState::BombMatch;
             owl->Hitted(1);
             CellOf(owl)->mBubbleState = BubbleState::Stay;
             turns = sounds.Count(quillon::OwlAIHandler::kTurnSound);
         },
         [&] { return sounds.Count(quillon::OwlAIHandler::kTurnSound) == turns + 1; }},
    };
    // A reference, so every assignment to `touch` below changes the area the puzzle itself reads.
    engine::Rect& touch = puzzle->mTouchCtrl->mTouchBoard;
    for (const Case& c : cases) {
        // The square runs from `corner` to `corner + s` on both axes. An area starting at exactly
        // `corner.x + s` shares a border with it but no surface, and the test demands that this
        // counts as off screen.
        const engine::Vector3 corner = Corner(c.monster);
        // Touching its right or top edge only: off screen.
        for (const engine::Rect& edge : {engine::Rect{corner.x + s, corner.y, s, s},
                                         engine::Rect{corner.x, corner.y + s, s, s}}) {
            touch = edge;
            c.arm();
            puzzle->BossAIBubble_CheckRound(false);
            EXPECT_FALSE(c.acted()) << c.name << " at an edge " << edge.x << "," << edge.y;
        }
        // The set-up pass is no round step, wherever the monster is.
        touch = engine::Rect{corner.x, corner.y, s, s};
        // Armed again because the two edge passes have changed the monster's state: a skipped owl
        // has forgotten its hit and needs a new one.
        c.arm();
        puzzle->BossAIBubble_CheckRound(true);
        EXPECT_FALSE(c.acted()) << c.name << " in the set-up pass";
        // Starting at `s - 0.5` leaves a patch of 0.5 by 0.5 at the square's far corner. With the
        // corner at (0, 0), the square ends at `s` and the area begins half a unit before that,
        // which is enough to act.
        touch = engine::Rect{corner.x + s - 0.5f, corner.y + s - 0.5f, s, s};
        c.arm();
        puzzle->BossAIBubble_CheckRound(false);
        EXPECT_TRUE(c.acted()) << c.name << " overlapped by 0.5";
        // Gives what the step started time to play before the next monster's corner is read.
        Frames(120);
    }
}

TEST_F(MonsterRoundTest, AMonsterKilledDuringTheRoundIsSkippedAndTheOthersStillAct) {
    using testsupport::RoundProbe;
    // The three probes stand in one row, and the test depends on the killer's turn coming before
    // the victim's: had the victim gone first, its round count would not be 0 at the end.
    RoundProbe* killer = testsupport::AttachMonster<RoundProbe>(Cell(BubbleType::BlackCat, 0, 1, 2));
    RoundProbe* victim = testsupport::AttachMonster<RoundProbe>(Cell(BubbleType::BlackCat, 0, 4, 2));
    RoundProbe* last = testsupport::AttachMonster<RoundProbe>(Cell(BubbleType::BlackCat, 0, 7, 2));
    ASSERT_TRUE(killer && victim && last);
    // The death takes the victim off the monster list at once, in the killer's step.
    killer->onCast = [&] { puzzle->BossAIBubble_DeadGrid(CellOf(victim)); };
    // The area spans -10000 to 10000 on both axes, so all three overlap it and the victim's
    // missing turn can only come from its death.
    puzzle->mTouchCtrl->mTouchBoard = {-10000, -10000, 20000, 20000};
    puzzle->BossAIBubble_CheckRound(false);
    EXPECT_EQ(killer->casts, 1);
    EXPECT_EQ(victim->Rounds(), 0) << "no longer on the list";
    EXPECT_EQ(last->casts, 1) << "the monster after it still acts, once";
    EXPECT_EQ(board->GetBossAIBubbles().size(), 2u);
}

TEST_F(MonsterRoundTest, TheSetUpPassReachesOffScreenMonstersAndARoundTellsThemToSkip) {
    using testsupport::RoundProbe;
    RoundProbe* probe = testsupport::AttachMonster<RoundProbe>(Cell(BubbleType::BlackCat, 0, 4, 3));
    ASSERT_NE(probe, nullptr);
    // With the area this far off, the set-up call below can only reach the probe if that pass
    // ignores the area. The ordinary round after it must take the other branch and report a skip
    // rather than leave the probe uncalled.
    puzzle->mTouchCtrl->mTouchBoard = {100000, 100000, 10, 10};  // nowhere near it
    puzzle->BossAIBubble_CheckRound(true);
    EXPECT_EQ(probe->setUps, 1);
    EXPECT_EQ(probe->Rounds(), 0);
    puzzle->BossAIBubble_CheckRound(false);
    EXPECT_EQ(probe->skips, 1);
    EXPECT_EQ(probe->casts, 0);
    // Still 1 from the first call: an ordinary round does not repeat the set-up.
    EXPECT_EQ(probe->setUps, 1);
}

TEST_F(MonsterRoundTest, JumpLandsOnAnotherEdgeCellAndPoolsTheOldCover) {
    auto* dog = Monster<quillon::DogAIHandler>(BubbleType::Dog, 4, 0);
    ASSERT_NE(dog, nullptr);
    BubbleWidget* cell = CellOf(dog);
    for (int32_t x : {0, 1, 2, 7, 8}) Cell(BubbleType::Normal, 1, x, 0);
    BubbleWidget* fog = board->CreateFogCover({4, 0}, BubbleType::WaterFog, 12);
    ASSERT_NE(fog, nullptr);
    // A fixed seed makes the 40 random landings the same on every run, so a failing jump number
    // can be reproduced.
    engine::Random::InitState(7);
    for (int jump = 0; jump < 40; ++jump) {
        const BlockPoint from = cell->GetIsPoint();
        BossAIPuzzleOps::BossAIBubble_Wing(*puzzle, cell);
        // Only the first jump takes off from (4, 0), where the fog lies. The cover is checked
        // before any frame has run, so it has to be gone as part of the call itself.
        if (jump == 0) {
            EXPECT_EQ(board->GetCover(4, 0), nullptr);
            EXPECT_FALSE(fog->gameObject()->activeSelf()) << "the old cell's cover is back in the pool";
        }
        const BlockPoint to = cell->GetIsPoint();
        // Must hold before the two lookups below, which would contradict each other if the cell
        // had stayed put.
        ASSERT_NE(to, from) << "jump " << jump;
        // The board's grid is updated in the call, while the view flies there over the following
        // frames. Code that reads the grid during a flight therefore already finds the monster at
        // its target.
        EXPECT_EQ(board->Get(to), cell);
        EXPECT_NE(board->Get(from), cell);
        // Still where it took off: the floating check after the jump leaves its state `Stay`.
        EXPECT_NE(cell->transform()->localPosition(), Rest(to)) << "jump " << jump;
        // Long enough for the whole flight. The position is then compared exactly, not within a
        // tolerance, so the jump has to end on the resting place itself.
        Frames(50);
        EXPECT_EQ(cell->mBubbleState, BubbleState::Stay);
        EXPECT_EQ(cell->transform()->localPosition(), Rest(to)) << "jump " << jump;
    }
}

TEST_F(MonsterRoundTest, TheJumpPathsMiddleStaysWithinTheDrawAreasBounds) {
    auto* dog = Monster<quillon::DogAIHandler>(BubbleType::Dog, 4, 0);
    ASSERT_NE(dog, nullptr);
    BubbleWidget* cell = CellOf(dog);
    for (int32_t x : {0, 1, 2, 7, 8}) Cell(BubbleType::Normal, 1, x, 0);
    engine::Random::InitState(11);
    // A band of no width far to one side: every path's middle is pulled onto it, and the
    // flight, straight from point to point, turns there.
    constexpr float kReach = 600;  // beyond every cell
    constexpr float kStep = 40;  // more than a frame of the flight covers
    for (int jump = 0; jump < 200; ++jump) {
        // Even jumps are pulled to x = -600 and odd ones to x = 600. Multiplying by `side` folds
        // both directions onto the positive axis: x = -580 in jump 0 counts as 580.
        const float side = jump % 2 == 0 ? -1.0f : 1.0f;
        const float band = side * kReach;
        puzzle->minX = puzzle->maxX = static_cast<int32_t>(band);
        BossAIPuzzleOps::BossAIBubble_Wing(*puzzle, cell);
        float farthest = 0;
        // Stepped one frame at a time because the far point lies in the middle of the flight and
        // is gone again by the landing.
        for (int frame = 0; frame < 50; ++frame) {
            Frames(1);
            farthest = std::max(farthest, side * cell->transform()->localPosition().x);
        }
        EXPECT_LE(farthest, kReach + 0.01f) << "jump " << jump;
        // The turn may fall between two frames, so the largest sampled value can miss 600 by up to
        // one frame's travel. Anything from 560 to 600.01 passes.
        EXPECT_GE(farthest, kReach - kStep) << "jump " << jump;
    }
}

TEST_F(MonsterRoundTest, PushOutMovesBubblesAndCoversButNotTheMonster) {
    auto* owl = Monster<quillon::OwlAIHandler>(BubbleType::Owl, 4, 4);
    ASSERT_NE(owl, nullptr);
    BubbleWidget* near = Cell(BubbleType::Normal, 1, 4, 6);
    BubbleWidget* far = Cell(BubbleType::Normal, 1, 4, 8);
    // Shares cell (4, 6) with `near`, so the cover's own movement is tested beside that of the
    // bubble under it.
    BubbleWidget* fog = board->CreateFogCover({4, 6}, BubbleType::WaterFog, 12);
    ASSERT_TRUE(near && far && fog);
    const engine::Vector3 monsterAt = CellOf(owl)->transform()->localPosition();
    BossAIPuzzleOps::BossAIBubble_Expo(*puzzle, CellOf(owl), 1.2f);
    // Stops in the middle of the push, while the views are displaced. `near` is two rows from the
    // owl and `far` four, which is what the comparison of the two distances relies on.
    Frames(24);  // out against the push, then along it
    const float nearOut = (near->transform()->localPosition() - Rest({4, 6})).magnitude();
    const float farOut = (far->transform()->localPosition() - Rest({4, 8})).magnitude();
    EXPECT_GT(nearOut, 1);
    EXPECT_GT(nearOut, farOut) << "the nearer moves further";
    EXPECT_GT((fog->transform()->localPosition() - Rest({4, 6})).magnitude(), 1);
    EXPECT_EQ(CellOf(owl)->transform()->localPosition(), monsterAt);
    // With the 24 frames before, 54 in all, after which every view has to be back.
    Frames(30);
    for (auto [view, at] : {std::pair{near, BlockPoint{4, 6}}, {far, BlockPoint{4, 8}}, {fog, BlockPoint{4, 6}}}) {
        // Back at rest, snapped to whole units.
        EXPECT_NEAR(view->transform()->localPosition().x, Rest(at).x, 0.5f);
        EXPECT_NEAR(view->transform()->localPosition().y, Rest(at).y, 0.5f);
    }
}

TEST_F(MonsterRoundTest, ShotBouncedOffAShieldLeavesTheBoardAndThePool) {
    BubbleWidget* shot = Cell(BubbleType::Normal, 1, 3, 5);
    ASSERT_NE(shot, nullptr);
    // The last stretch of the path gives the flight direction, here (0, 1). Mirrored at a surface
    // with the normal (0, -1) it becomes (0, -1), so the shot should fall straight down.
    puzzle->mLeadMovePath = {{0, -300, 0}, {0, 0, 0}};  // flying straight up
    BossAIPuzzleOps::BossAIBubble_Bouncing(*puzzle, shot, {0, -1, 0});
    // The cell is free as soon as the call returns; the bubble's fall no longer involves the grid.
    EXPECT_EQ(board->Get(3, 5), nullptr);
    EXPECT_EQ(shot->mDepthOffset, 20);
    Frames(60);
    EXPECT_LT(shot->transform()->localPosition().y, Rest({3, 5}).y) << "sent back down";
    // After 120 frames in total the fall is over and the view is inactive.
    Frames(60);
    EXPECT_FALSE(shot->gameObject()->activeSelf());
}

TEST_F(MonsterRoundTest, DeadWormPopsOnlyItsOwnProxiesInItsThreeRows) {
    constexpr int32_t kRow = 5;
    auto* worm = Monster<quillon::WormAIHandler>(BubbleType::Worm, 4, kRow);
    ASSERT_NE(worm, nullptr);
    BubbleWidget* cell = CellOf(worm);
    // A proxy of another monster's body in the worm's lower row, and one just beyond it.
    BubbleWidget* other = board->Get(0, kRow + 1);
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(other->mBubbleInfo->t, BubbleType::BoxingAI);
    other->mBoxingPoint = BlockPoint{0, kRow + 3};
    BubbleWidget* beyond = Cell(BubbleType::BoxingAI, 0, 1, kRow + 2);
    ASSERT_NE(beyond, nullptr);
    // The opposite case: it names the worm's cell (4, 5) as its owner but lies in row 7, so only
    // the row limit keeps it.
    beyond->mBoxingPoint = BlockPoint{4, kRow};
    // Collected before the death, because afterwards the board no longer leads to these views.
    std::vector<BubbleWidget*> own;
    for (int32_t y = kRow - 1; y <= kRow + 1; ++y) {
        for (int32_t x = 0; x < board->mBoardWidth; ++x) {
            BubbleWidget* b = board->Get(x, y);
            if (b && b != other && b != cell) own.push_back(b);
        }
    }
    // Guards the loops over `own`, which would pass without checking anything if the list were
    // empty.
    ASSERT_GE(own.size(), 20u);
    const int64_t score = puzzle->mComboScore.score;
    puzzle->BossAIBubble_DeadGrid(cell);
    // No frame has run yet: the proxies are marked `Damage` and leave the grid within the call,
    // and only their views take time to disappear.
    for (BubbleWidget* b : own) {
        EXPECT_EQ(b->mBrokenState, quillon::BrokenState::Damage);
    }
    for (int32_t y = kRow - 1; y <= kRow + 1; ++y) {
        for (int32_t x = 0; x < board->mBoardWidth; ++x) {
            const BubbleWidget* left = board->Get(x, y);
            EXPECT_TRUE(left == nullptr || left == other) << x << "," << y;
        }
    }
    EXPECT_EQ(board->Get(0, kRow + 1), other) << "another monster's body stays";
    EXPECT_EQ(board->Get(1, kRow + 2), beyond) << "beyond the three rows";
    EXPECT_TRUE(board->mBossAIBubbles.empty());
    Frames(120);
    for (BubbleWidget* b : own) EXPECT_FALSE(b->gameObject()->activeSelf());
    EXPECT_TRUE(other->gameObject()->activeSelf());
    // Compared after the pops have played out, so points added late would show as well.
    EXPECT_EQ(puzzle->mComboScore.score, score) << "proxies pop without points";
}

TEST_F(MonsterRoundTest, DeadMonsterPopsTheProxiesAroundIt) {
    auto* owl = Monster<quillon::OwlAIHandler>(BubbleType::Owl, 4, 4);
    ASSERT_NE(owl, nullptr);
    BubbleWidget* proxy = board->Get(4, 5);
    ASSERT_NE(proxy, nullptr);
    ASSERT_EQ(proxy->mBubbleInfo->t, BubbleType::BoxingAI);
    // Stands right beside the owl's cell, so its type, not its distance, is what keeps it on the
    // board.
    BubbleWidget* plain = Cell(BubbleType::Normal, 1, 3, 4);
    puzzle->BossAIBubble_DeadGrid(CellOf(owl));
    EXPECT_EQ(board->Get(4, 5), nullptr);
    EXPECT_EQ(board->Get(4, 4), nullptr);
    EXPECT_EQ(board->Get(3, 4), plain) << "only proxies pop";
    Frames(120);
    EXPECT_FALSE(proxy->gameObject()->activeSelf());
    // The test for a proxy accepts `BoxingAI` but not every type with a similar name; a
    // `BoxingIceCube` does not belong to a monster's body.
    EXPECT_TRUE(BossAIPuzzleOps::BossAIBubble_IsBoxing(BubbleType::BoxingAI));
    EXPECT_FALSE(BossAIPuzzleOps::BossAIBubble_IsBoxing(BubbleType::BoxingIceCube));
}

}  // namespace
