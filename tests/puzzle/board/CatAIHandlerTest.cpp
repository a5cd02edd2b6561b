// The cat and the spider: their turn schedules over sixteen round steps (hits, the rope
// limit, table periods below 1), a round that comes while a cast runs, the cover casts
// with and without a bubble to cover, a cast cut short, a round that finds the cat off
// screen, and their hits and deaths.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "MonsterFixture.h"
#include "engine/Time.h"
#include "puzzle/board/BubbleState.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubblesFooter.h"
#include "puzzle/board/CatAIHandler.h"
#include "puzzle/board/SpiderAIHandler.h"
#include "tween/Tweens.h"
#include "ui/PooledList.h"

namespace {

using monstertest::kAttack;
using quillon::BlockPoint;
using quillon::BubbleState;
using quillon::BubbleType;
using quillon::BubbleWidget;
using quillon::CatAIHandler;
using quillon::EntityAIHandler;
using quillon::SpiderAIHandler;
using Steps = std::vector<int>;

// The column and row at which each monster in these tests is placed.
constexpr int32_t kX = 4, kRow = 3;

// Lets one test body serve both monsters: Make picks the handler type by kind, and CastRoutine
// gives the matching routine name. A kind other than Spider is taken as the cat, and the
// static_casts in the tests rely on that same choice.
class CatAIHandlerTest : public monstertest::MonsterFixture {
protected:
    // The monster of `kind` (cat or spider) at (kX, kRow) and its cast routine's name.
    EntityAIHandler* Make(int32_t kind) {
        if (kind == BubbleType::Spider) return Monster<SpiderAIHandler>(kind, kX, kRow);
        return Monster<CatAIHandler>(kind, kX, kRow);
    }
    static std::string_view CastRoutine(int32_t kind) {
        return kind == BubbleType::Spider ? SpiderAIHandler::kCastRoutine : CatAIHandler::kBlowRoutine;
    }
    // Covers of `kind` in the cover layer.
    int Covers(int32_t kind) const {
        // The wrapper holds the list for this scope only, so the count itself does not disturb the
        // pool figures compared in the tests.
        quillon::PooledList<engine::Ref<BubbleWidget>> list;
        board->GetCovers(*list, kind, false);
        return list->Count();
    }
    // Where a cover ends up: the world position of its cell with the depth set to 0.
    static engine::Vector3 Rest(const BlockPoint& p) {
        engine::Vector3 at = quillon::BubblesFooter::coordinate.PuzzleToWorld(p, true);
        at.z = 0;
        return at;
    }
};

// One run of sixteen round steps: the monster and its table row, what happens on the way, and the
// steps on which a cast or a jump is expected.
struct Schedule {
    const char* name;
    int32_t kind;
    std::vector<std::array<int32_t, 5>> rows;  // id, health, CastRound, JumpRound, CoverCount; none: built in
    int hitBefore;                             // a counted hit before this step; 0 for none
    int ropes;                                 // rope covers on screen
    Steps casts, jumps;
};

// Expected casts for a period of 1, where each step is due.
const Steps kEveryStep{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

class CatScheduleTest : public CatAIHandlerTest, public ::testing::WithParamInterface<Schedule> {};

TEST_P(CatScheduleTest, OverSixteenRoundSteps) {
    const Schedule& c = GetParam();
    std::vector<Row> rows;
    for (const auto& r : c.rows) rows.push_back({r[0], r[1], r[2], r[3], r[4]});
    MonsterRows(rows);
    // Bubbles along the top for the jumps to land beside; ropes on the first of them.
    for (int32_t x = 0; x < 9; ++x) Cell(BubbleType::Normal, 1, x, 0);
    for (int32_t x = 0; x < c.ropes; ++x) Cell(BubbleType::Rope, 0, x, 0);
    EntityAIHandler* monster = Make(c.kind);
    ASSERT_NE(monster, nullptr);
    const std::string_view routine = CastRoutine(c.kind);
    const int32_t jumpSound = c.kind == BubbleType::Spider ? SpiderAIHandler::kJumpSound : CatAIHandler::kJumpSound;
    Steps casts, jumps;
    for (int step = 1; step <= 16; ++step) {
        // Steps count from 1, so a hitBefore of 0 never matches.
        if (step == c.hitBefore) monster->Hitted(kAttack);
        // The sound log keeps adding up over the steps, so a jump shows as a rise over this count.
        const int jumped = sounds.Count(jumpSound);
        monster->SpellCast();  // the round step
        // The routine is only started here and stopped at once, because a running cast makes the
        // monster ignore round steps. Stopping it has to clear mIsSpellCast, or the following
        // steps would not count.
        if (monster->IsCoroutineRunning(routine)) {
            casts.push_back(step);
            monster->StopCoroutine(routine);
            ASSERT_FALSE(monster->mIsSpellCast);
        }
        if (sounds.Count(jumpSound) > jumped) {
            jumps.push_back(step);
            // The jump must be over before the next step, or that step would meet a monster in
            // mid-air.
            Frames(50);  // lands
        }
    }
    EXPECT_EQ(casts, c.casts);
    EXPECT_EQ(jumps, c.jumps);
}

// With three ropes the spider does not cast at its period of 3 and shows its plain jump period: 5,
// 10, 15. When it casts, the cast steps do not bring the jump nearer, so steps 3 and 6 push the
// first jump from 5 to 7. A hit before step 4 makes that step a jump and leaves the cast count
// where it was, so the next cast is due at 7. For the spider step 4 also opens the new jump
// period: 4, 5, 6, 8, 9. With a cast period of 1 the rope limit does not hold the cast back, and
// casting on each step leaves no jump.
INSTANTIATE_TEST_SUITE_P(
    Cases, CatScheduleTest,
    ::testing::Values(
        Schedule{"Cat", BubbleType::BlackCat, {}, 0, 0, {3, 6, 9, 12, 15}, {7, 14}},
        Schedule{"CatHitBefore4", BubbleType::BlackCat, {}, 4, 0, {3, 7, 10, 13, 16}, {4, 11}},
        Schedule{"Spider", BubbleType::Spider, {}, 0, 0, {3, 6, 9, 12, 15}, {7, 14}},
        // After a hit the spider's jump period starts over.
        Schedule{"SpiderHitBefore4", BubbleType::Spider, {}, 4, 0, {3, 7, 10, 13, 16}, {4, 9}},
        Schedule{"SpiderThreeRopesCastRound3", BubbleType::Spider, {}, 0, 3, {}, {5, 10, 15}},
        Schedule{"SpiderThreeRopesCastRound1", BubbleType::Spider, {{BubbleType::Spider, 100, 1, 5, 0}}, 0, 3,
                 kEveryStep, {}},
        Schedule{"SpiderTwoRopes", BubbleType::Spider, {}, 0, 2, {3, 6, 9, 12, 15}, {7, 14}},
        // Mended: periods below 1 in the table read 1.
        Schedule{"CatCastRound0", BubbleType::BlackCat, {{BubbleType::BlackCat, 100, 0, 0, -3}}, 0, 0, kEveryStep,
                 {}}),
    [](const ::testing::TestParamInfo<Schedule>& info) { return std::string(info.param.name); });

// What each cover cast lays, and the monster that casts it.
struct CoverCase {
    const char* name;
    int32_t kind;
    int32_t sound, cover, depth;
    float scale;
};
// In the order name, kind, sound, cover type, the cover's depth offset and the scale it starts
// from.
const CoverCase kCoverCases[] = {
    {"cat", BubbleType::BlackCat, 804, BubbleType::WaterFog, 12, 0.56f},
    {"spider", BubbleType::Spider, 812, BubbleType::Rope, 6, 0.52f},
};

// Frames run at 60 a second and are counted from the cast. The first frame ends, 0.2 s later at
// frame 13 the sound plays and the cover appears, and after 0.12 s more, at frame 21, it leaves.
// From there it takes 0.2 s to reach full size, 0.3 s to reach its cell, and 0.8 s until the
// monster is free at frame 69.
TEST_F(CatAIHandlerTest, CoverCastTimeline) {
    for (const CoverCase& c : kCoverCases) {
        SCOPED_TRACE(c.name);
        Cell(BubbleType::Wood, 0, 0, 0);  // not coverable
        // The only coverable bubble on the board, so the target is certain.
        BubbleWidget* target = Cell(BubbleType::Normal, 2, 1, 0);
        EntityAIHandler* monster = Make(c.kind);
        ASSERT_NE(monster, nullptr);
        // Covers start 20 units below the monster's own cell.
        const engine::Vector3 under = CellOf(monster)->transform()->localPosition() - engine::Vector3{0, 20, 0};
        // Taken before the cast and compared after it: lists borrowed while looking for a target
        // must all be back by then.
        const testsupport::BoardListPools idle = testsupport::BoardListPools::Idle();
        c.kind == BubbleType::Spider ? static_cast<SpiderAIHandler*>(monster)->Cast()
                                     : static_cast<CatAIHandler*>(monster)->Blow();
        EXPECT_TRUE(monster->mIsSpellCast);
        Frames(1);
        EXPECT_EQ(monster->mAnimCtrl->namePrefix, "spell-");
        EXPECT_EQ(monster->mAnimCtrl->frames(), 2) << "the template's spell- frames";
        EXPECT_TRUE(monster->mAnimCtrl->isPlaying());
        EXPECT_FALSE(monster->mAnimCtrl->loop);
        // The spider is held to the cat's rate as well.
        EXPECT_EQ(monster->mAnimCtrl->framesPerSecond, CatAIHandler::kSpellFps);
        Frames(11);  // 0.2 s after the end of the first frame
        EXPECT_EQ(sounds.Count(c.sound), 0);
        EXPECT_EQ(board->GetCover(1, 0), nullptr);
        Frames(1);
        ASSERT_EQ(sounds.Count(c.sound), 1);
        BubbleWidget* cover = board->GetCover(1, 0);
        ASSERT_NE(cover, nullptr);
        EXPECT_EQ(cover->mBubbleInfo->t, c.cover);
        EXPECT_EQ(cover->mDepthOffset, c.depth);
        EXPECT_EQ(board->GetCover(0, 0), nullptr);
        EXPECT_EQ(target->mBubbleInfo->t, BubbleType::Normal) << "the bubble stays under its cover";
        EXPECT_EQ(cover->transform()->localPosition(), under);
        EXPECT_EQ(cover->transform()->localScale(), (engine::Vector3{c.scale, c.scale, 1}));
        // Eight frames make 0.13 s, just over the 0.12 s the cover waits, so its flight has begun.
        // The times noted below count from this moment.
        Frames(8);  // 0.12 s: on its way
        EXPECT_TRUE(tween::Tweens::IsTweening(cover->GameObjectUniqueIDStr));
        Frames(12);  // 0.2 s: full size
        EXPECT_NEAR(cover->transform()->localScale().x, 1, 1e-4f);
        Frames(7);  // 0.3 s: at its cell
        EXPECT_EQ(cover->transform()->localPosition(), Rest({1, 0}));
        EXPECT_FALSE(tween::Tweens::IsTweening(cover->GameObjectUniqueIDStr));
        // 47 frames since the cover left, one short of 0.8 s.
        Frames(28);  // 0.8 s after the cover left
        EXPECT_TRUE(monster->mIsSpellCast);
        Frames(1);
        EXPECT_FALSE(monster->mIsSpellCast);
        EXPECT_EQ(testsupport::BoardListPools::Idle(), idle);
        // Uncovers the bubble's cell again before the second monster takes its turn.
        board->DestroyCover(1, 0);
    }
}

// With wood and an already covered bubble there is no target. The cast still plays its sound and
// holds the monster, but without the 0.12 s wait for a cover: 1 + 12 + 48 = 61 frames instead of
// 69.
TEST_F(CatAIHandlerTest, NoCoverableBubbleChangesNothingAndFreesTheMonster) {
    for (const CoverCase& c : kCoverCases) {
        SCOPED_TRACE(c.name);
        Cell(BubbleType::Wood, 0, 0, 0);
        Cell(BubbleType::Normal, 1, 1, 0);
        Cell(BubbleType::Leaves, 0, 1, 0);  // covered already
        EntityAIHandler* monster = Make(c.kind);
        ASSERT_NE(monster, nullptr);
        const testsupport::BoardListPools idle = testsupport::BoardListPools::Idle();
        // Counted just before the cast, so the check below concerns this cast alone and not what
        // an earlier pass laid.
        const int leaves = Covers(BubbleType::Leaves);
        c.kind == BubbleType::Spider ? static_cast<SpiderAIHandler*>(monster)->Cast()
                                     : static_cast<CatAIHandler*>(monster)->Blow();
        // The end of the first frame, 0.2 s, 0.8 s: free in the frame after a second.
        Frames(60);
        EXPECT_EQ(sounds.Count(c.sound), 1);
        EXPECT_TRUE(monster->mIsSpellCast);
        Frames(1);
        EXPECT_FALSE(monster->mIsSpellCast);
        EXPECT_EQ(Covers(c.cover), 0);
        EXPECT_EQ(Covers(BubbleType::Leaves), leaves);
        EXPECT_EQ(testsupport::BoardListPools::Idle(), idle);
        // The next round step acts again.
        monster->mCastRoundCount = monster->FOG_ROUND - 2;
        monster->SpellCast();
        EXPECT_TRUE(monster->IsCoroutineRunning(CastRoutine(c.kind)));
        // Lets this second cast, which again finds no target, run its 61 frames before the next
        // monster.
        Frames(61);
    }
}

TEST_F(CatAIHandlerTest, ARunningCastIgnoresTheRoundHitIncluded) {
    auto* cat = static_cast<CatAIHandler*>(Make(BubbleType::BlackCat));
    ASSERT_NE(cat, nullptr);
    Cell(BubbleType::Normal, 1, 0, 0);
    cat->Blow();
    // The cover has appeared at frame 13 and has not left yet, so the hit falls in the middle of
    // the cast.
    Frames(20);
    cat->Hitted(kAttack);
    const int32_t castCount = cat->mCastRoundCount, jumpCount = cat->mJumpRoundCount;
    // Three steps would be enough to bring a cast round in the cat's schedule, so unchanged counts
    // mean that the steps were dropped and not just early.
    for (int step = 0; step < 3; ++step) cat->SpellCast();
    EXPECT_TRUE(cat->mBeHit) << "the hit waits for a round the cat takes";
    EXPECT_EQ(cat->mCastRoundCount, castCount);
    EXPECT_EQ(cat->mJumpRoundCount, jumpCount);
    EXPECT_EQ(sounds.Count(CatAIHandler::kJumpSound), 0);
    Frames(49);  // 0.2 + 0.12 + 0.8 s after the first frame
    EXPECT_FALSE(cat->mIsSpellCast);
    EXPECT_EQ(sounds.Count(CatAIHandler::kFog.sound), 1) << "one cast, not restarted";
    // The first step the cat takes again uses up the stored hit and answers it with a jump.
    cat->SpellCast();
    EXPECT_FALSE(cat->mBeHit);
    EXPECT_EQ(sounds.Count(CatAIHandler::kJumpSound), 1);
}

// Stopping the routine at any cause has to leave the board in order: the cover snaps to its cell
// at full size, its tween ends and the borrowed lists go back.
TEST_F(CatAIHandlerTest, ACastCutShortPutsTheCoverAtRest) {
    auto* cat = static_cast<CatAIHandler*>(Make(BubbleType::BlackCat));
    ASSERT_NE(cat, nullptr);
    Cell(BubbleType::Normal, 1, 0, 0);
    const testsupport::BoardListPools idle = testsupport::BoardListPools::Idle();
    cat->Blow();
    // The cover leaves at frame 21, so at 25 it is four frames into its flight.
    Frames(25);  // the cover is on its way
    BubbleWidget* fog = board->GetCover(0, 0);
    ASSERT_NE(fog, nullptr);
    ASSERT_TRUE(tween::Tweens::IsTweening(fog->GameObjectUniqueIDStr));
    cat->Blow();  // restarted by name
    EXPECT_FALSE(tween::Tweens::IsTweening(fog->GameObjectUniqueIDStr));
    EXPECT_EQ(fog->transform()->localPosition(), Rest({0, 0}));
    EXPECT_EQ(fog->transform()->localScale(), engine::Vector3::one());
    // Ending the old cast clears the flag, so the new one has to set it after that; in the other
    // order the cat would take round steps while casting.
    EXPECT_TRUE(cat->mIsSpellCast) << "the new cast runs";
    // Deactivating the object stops its routines, and the clean-up must run on this path as well.
    cat->gameObject()->SetActive(false);
    EXPECT_FALSE(cat->mIsSpellCast);
    EXPECT_EQ(testsupport::BoardListPools::Idle(), idle);
}

TEST_F(CatAIHandlerTest, OffScreenTheRoundLeavesTheCountersAlone) {
    auto* cat = static_cast<CatAIHandler*>(Make(BubbleType::BlackCat));
    ASSERT_NE(cat, nullptr);
    // The cat's position in the space of TopSticker, in which the touch area is laid out.
    const engine::Vector3 corner = board->TopSticker->transform()->InverseTransformPoint(cat->transform()->position());
    const float s = quillon::BubblesFooter::PixelSizeF;
    // A reference, so the assignments below move the live touch area.
    engine::Rect& touch = puzzle->mTouchCtrl->mTouchBoard;
    const int32_t castCount = cat->mCastRoundCount, jumpCount = cat->mJumpRoundCount;
    // Three bubble widths to the right and one wide, so the cat lies outside. Six rounds are more
    // than a cast period, yet nothing may be counted.
    touch = engine::Rect{corner.x + 3 * s, corner.y, s, s};
    for (int round = 0; round < 6; ++round) puzzle->BossAIBubble_CheckRound(false);
    EXPECT_EQ(cat->mCastRoundCount, castCount);
    EXPECT_EQ(cat->mJumpRoundCount, jumpCount);
    // Now the area starts at the cat itself. One round moves each count on by one, wrapping to 0
    // at its period.
    touch = engine::Rect{corner.x, corner.y, s, s};
    puzzle->BossAIBubble_CheckRound(false);
    EXPECT_EQ(cat->mCastRoundCount, (castCount + 1) % cat->FOG_ROUND);
    EXPECT_EQ(cat->mJumpRoundCount, (jumpCount + 1) % cat->JUMP_ROUND);
}

// Takes each monster through a counted hit that it survives and then one that kills it.
TEST_F(CatAIHandlerTest, HitsAndDeaths) {
    for (const int32_t kind : {BubbleType::BlackCat, BubbleType::Spider}) {
        const bool spider = kind == BubbleType::Spider;
        SCOPED_TRACE(spider ? "spider" : "cat");
        EntityAIHandler* monster = Make(kind);
        ASSERT_NE(monster, nullptr);
        ASSERT_TRUE(monster->mSprite && monster->mAnimCtrl && monster->mLifeBar) << "the template's parts";
        EXPECT_EQ(monster->HitRound(), 1);
        const int32_t hitSound = spider ? SpiderAIHandler::kHitSound : CatAIHandler::kHitSound;
        monster->Hitted(kAttack);
        EXPECT_EQ(sounds.Count(hitSound), 1);
        Frames(6);
        // Red shows as a loss of green in the sprite's colour, which is 1 when untinted.
        EXPECT_LT(monster->mSprite->color().g, 1) << "the red flash";
        // Both counts are set to values other than 0, so that the reset on death can be seen.
        monster->mCastRoundCount = 1;
        // mJumpRoundCount is reached through the concrete type, unlike the cast count. The
        // reference lets the check below read the live value after the hit.
        int32_t& jumpCount = spider ? static_cast<SpiderAIHandler*>(monster)->mJumpRoundCount
                                    : static_cast<CatAIHandler*>(monster)->mJumpRoundCount;
        jumpCount = 2;
        monster->Hitted(500);
        EXPECT_EQ(monster->mCastRoundCount, 0);
        EXPECT_EQ(jumpCount, 0);
        EXPECT_TRUE(monster->IsCoroutineRunning(EntityAIHandler::kDeadRoutine));
        // Gives the death routine time to run before the next monster is placed on the same cell.
        Frames(70);
    }
}

}  // namespace
