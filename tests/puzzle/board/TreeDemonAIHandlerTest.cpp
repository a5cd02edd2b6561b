// The tree demon: ordinary shots only make it bounce, the grab fills the hands from the
// first, a popped held bubble costs one hit, bombs and rockets hurt it and lightning does
// not, the grab counter stands while the hands are full, its death releases the hands and
// may start the clear, the pupil follows the aim, and a held bubble that drops frees its
// hand.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "MonsterFixture.h"
#include "puzzle/board/BubbleState.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubblesFooter.h"
#include "puzzle/board/Coordinate.h"
#include "puzzle/board/OwlAIHandler.h"
#include "puzzle/board/TreeDemonAIHandler.h"
#include "tween/Tweens.h"

namespace {

using monstertest::kAttack;
using quillon::BlockPoint;
using quillon::BubbleState;
using quillon::BubbleType;
using quillon::BubbleWidget;
using quillon::TreeDemonAIHandler;

constexpr int32_t kX = 4, kRow = 4;
constexpr int kGrabFrames = 80;  // a whole grab: a frame, 0.2 s, the reach, 1 s

class TreeDemonAIHandlerTest : public monstertest::MonsterFixture {
protected:
    void SetUp() override {
        MonsterFixture::SetUp();
        tree = Monster<TreeDemonAIHandler>(BubbleType::Tree, kX, kRow);
        ASSERT_NE(tree, nullptr);
    }
    // New numbers for the tree, as a fresh binding reads them.
    void Numbers(int32_t health, int32_t castRound, int32_t coverCount) {
        MonsterRows({{BubbleType::Tree, health, castRound, 1, coverCount}});
        tree->Reset();
    }
    // The tree's turn step, as the monster round runs it.
    void TurnStep() { board->BossAIBubble_SpellCast(CellOf(tree)); }
    // A turn step and the time of a whole grab after it.
    void StepAndGrabTime() {
        TurnStep();
        Frames(kGrabFrames);
    }
    // With these numbers, the tree grabs the one bubble put below it; the bubble.
    BubbleWidget* GrabOne(int32_t health, int32_t coverCount) {
        Numbers(health, 1, coverCount);
        BubbleWidget* a = Below(0);
        StepAndGrabTime();
        EXPECT_EQ(Hand(0).mGrab.get(), a);
        return a;
    }
    // A colour bubble two rows below the tree: within its reach, past its body.
    BubbleWidget* Below(int32_t dx, int32_t c = 1) { return Cell(BubbleType::Normal, c, kX + dx, kRow + 2); }
    // An ordinary shot settles beside the tree: the board's hit check.
    void ShotLandsAt(BubbleWidget* shot) { board->BossAIBubble_CheckHitted(shot); }
    quillon::TreeAIGrab& Hand(int i) { return tree->mTreeGrabs[static_cast<size_t>(i)]; }
    int ArmWidth(int i) { return Hand(i).mSprite->width(); }

    TreeDemonAIHandler* tree = nullptr;
};

TEST_F(TreeDemonAIHandlerTest, TheTemplateGivesEveryHandItsEyeAndItsNumbers) {
    for (int i = 0; i < TreeDemonAIHandler::MAX_GRABS; ++i) {
        EXPECT_EQ(Hand(i).mIndex, i);
        ASSERT_NE(Hand(i).mSprite.get(), nullptr) << i;
        EXPECT_EQ(ArmWidth(i), TreeDemonAIHandler::kHandWidth);
        EXPECT_EQ(Hand(i).mGrab.get(), nullptr);
    }
    ASSERT_NE(tree->mEye.get(), nullptr);
    ASSERT_NE(tree->mEye2.get(), nullptr);
    EXPECT_EQ(tree->HitRound(), 2);
    EXPECT_EQ(tree->GRABS_ROUND, 6) << "built in without a row";
    EXPECT_EQ(tree->FOG_ROUND, 3);
    EXPECT_EQ(tree->mCastRoundCount, 2);

    const int32_t body = tree->mSprite->depth();
    EXPECT_EQ(Hand(7).mSprite->depth(), body - 1);
    EXPECT_EQ(tree->mEye->depth(), body + 1);
    EXPECT_EQ(tree->mEye2->depth(), body + 2);

    // Rows are outside input: periods below 1 read 1, a negative cover count reads 0.
    Numbers(40, 0, -3);
    EXPECT_EQ(tree->FOG_ROUND, 1);
    EXPECT_EQ(tree->GRABS_ROUND, 0);
    EXPECT_EQ(tree->mLifeValue, 40);
}

TEST_F(TreeDemonAIHandlerTest, AnOrdinaryShotBesideItLeavesItsLifeAndItBouncesAtItsNextStep) {
    BubbleWidget* near = Below(0);
    ShotLandsAt(near);
    EXPECT_EQ(tree->mLifeValue, 100);
    EXPECT_FALSE(tree->mBeHit);
    EXPECT_TRUE(tree->mIsNeighborPark);
    EXPECT_FALSE(tween::Tweens::IsTweening(near->GameObjectUniqueIDStr));

    engine::Transform* cell = CellOf(tree)->transform();
    const engine::Vector3 scale = cell->localScale();
    TurnStep();
    EXPECT_FALSE(tree->mIsNeighborPark);
    EXPECT_TRUE(tween::Tweens::IsTweening(near->GameObjectUniqueIDStr)) << "pushed out";
    Frames(6);
    EXPECT_LT(cell->localScale().x, scale.x) << "squashed";
    Frames(40);
    EXPECT_NEAR(cell->localScale().x, scale.x, 1e-4f);

    TurnStep();  // no shot since: no bounce
    EXPECT_FALSE(tween::Tweens::IsTweening(near->GameObjectUniqueIDStr));
}

TEST_F(TreeDemonAIHandlerTest, GrabsFillTheHandsFromTheFirstAndReachTheBubble) {
    Numbers(100, 1, 6);
    BubbleWidget* a = Below(0);
    TurnStep();
    EXPECT_TRUE(tree->mIsSpellCast);
    Frames(14);
    EXPECT_EQ(sounds.Count(TreeDemonAIHandler::kGrabSound), 1);
    EXPECT_EQ(tree->mAnimCtrl->namePrefix, "spell-");
    EXPECT_EQ(Hand(0).mGrab.get(), a);
    EXPECT_EQ(a->mBossAIObj.get(), tree);
    TurnStep();  // the grab still runs
    Frames(kGrabFrames);
    EXPECT_FALSE(tree->mIsSpellCast);
    EXPECT_EQ(sounds.Count(TreeDemonAIHandler::kGrabSound), 1);

    // Straight down, to the far edge of the bubble, in the monster's own units.
    const float k = 1 / tree->transform()->localScale().x;
    const engine::Vector3 from = quillon::BubblesFooter::coordinate.PuzzleToWorld(BlockPoint{kX, kRow}, true);
    const engine::Vector3 to = quillon::BubblesFooter::coordinate.PuzzleToWorld(a->GetIsPoint(), true);
    EXPECT_EQ(ArmWidth(0), static_cast<int>(std::floor(k * quillon::Coordinate::SizeX() * 0.5f + k * (to - from).magnitude())));
    const float turn = Hand(0).mSprite->transform()->localRotation().eulerAngles().z * 3.14159265f / 180;
    const engine::Vector3 d = (to - from).normalized();
    EXPECT_NEAR(std::cos(turn), d.x, 1e-4f);
    EXPECT_NEAR(std::sin(turn), d.y, 1e-4f);

    // The held bubble is no candidate again: the next one goes to the second hand.
    BubbleWidget* b = Below(1, 2);
    StepAndGrabTime();
    EXPECT_EQ(Hand(0).mGrab.get(), a);
    EXPECT_EQ(Hand(1).mGrab.get(), b);
    EXPECT_EQ(tree->HoldingCount(), 2);

    // Nothing left within reach: the grab plays, holds nothing and makes no sound.
    StepAndGrabTime();
    EXPECT_EQ(sounds.Count(TreeDemonAIHandler::kGrabSound), 2);
    EXPECT_EQ(tree->HoldingCount(), 2);
}

TEST_F(TreeDemonAIHandlerTest, APoppedHeldBubbleCostsOneAttackAndItsHandLetsGoAfterTheFlash) {
    BubbleWidget* a = GrabOne(100, 6);
    ShotLandsAt(Below(-1, 2));  // a pending bounce is dropped by the hit

    // As the pop animation of the bubble calls its holder.
    a->mBossAIObj = nullptr;
    tree->OnMatchHitted(a);
    EXPECT_EQ(sounds.Count(TreeDemonAIHandler::kHeldPopSound), 1);
    EXPECT_EQ(tree->mLifeValue, 100 - kAttack);
    EXPECT_FALSE(tree->mCanBeHitted);
    EXPECT_FALSE(tree->mIsNeighborPark);
    EXPECT_EQ(Hand(0).mGrab.get(), a) << "held until the flash is over";
    Frames(32);
    EXPECT_EQ(Hand(0).mGrab.get(), nullptr);
    EXPECT_GT(ArmWidth(0), TreeDemonAIHandler::kHandWidth);
    Frames(100);
    EXPECT_EQ(ArmWidth(0), TreeDemonAIHandler::kHandWidth);

    // A bubble no hand holds: the sound, no hit.
    tree->OnMatchHitted(Below(1));
    EXPECT_EQ(sounds.Count(TreeDemonAIHandler::kHeldPopSound), 2);
    EXPECT_EQ(tree->mLifeValue, 100 - kAttack);
}

TEST_F(TreeDemonAIHandlerTest, TwoHeldBubblesPoppedInOneMatchGiveTwoHits) {
    Numbers(100, 1, 6);
    BubbleWidget* a = Below(-1);
    StepAndGrabTime();
    BubbleWidget* b = Below(0);
    StepAndGrabTime();
    ASSERT_EQ(tree->HoldingCount(), 2);
    ASSERT_EQ(Hand(0).mGrab.get(), a);
    ASSERT_EQ(Hand(1).mGrab.get(), b);

    BubbleWidget* shot = Below(1);
    puzzle->moveShooter = shot;
    puzzle->Match();
    Frames(90);
    EXPECT_EQ(tree->mLifeValue, 100 - 2 * kAttack);
    EXPECT_EQ(sounds.Count(TreeDemonAIHandler::kHeldPopSound), 2);
    EXPECT_EQ(tree->HoldingCount(), 0);
}

TEST_F(TreeDemonAIHandlerTest, BombAndRocketMatchesOnItsCellHitButLightningAndShotsDoNot) {
    struct Case {
        int32_t state;
        int32_t life;
    };
    for (const Case& k : {Case{BubbleState::BombMatch, 75}, Case{BubbleState::RocketMatch, 75},
                          Case{BubbleState::LightningMatch, 100}, Case{BubbleState::Stay, 100}}) {
        tree->Reset();
        CellOf(tree)->mBubbleState = k.state;
        board->BossAIBubble_Hitted(CellOf(tree));
        EXPECT_EQ(tree->mLifeValue, k.life) << k.state;
        EXPECT_EQ(tree->mBeHit, k.life < 100) << k.state;
    }
}

TEST_F(TreeDemonAIHandlerTest, WithItsHandsFullTheCounterStandsAndItStillBounces) {
    Numbers(100, 2, 1);
    Below(0);
    Below(1, 2);
    TurnStep();
    EXPECT_EQ(tree->mCastRoundCount, 0);
    StepAndGrabTime();
    ASSERT_NE(Hand(0).mGrab.get(), nullptr);
    ASSERT_EQ(tree->HoldingCount(), 1);
    EXPECT_EQ(tree->mCastRoundCount, 1);

    BubbleWidget* near = Below(-1, 3);
    ShotLandsAt(near);
    TurnStep();
    EXPECT_TRUE(tween::Tweens::IsTweening(near->GameObjectUniqueIDStr)) << "bounced";
    Frames(kGrabFrames);
    EXPECT_EQ(tree->mCastRoundCount, 1);
    EXPECT_EQ(sounds.Count(TreeDemonAIHandler::kGrabSound), 1);

    // A freed hand: the next grab comes on the second step after.
    BubbleWidget* held = Hand(0).mGrab.get();
    held->mBossAIObj = nullptr;
    tree->OnMatchHitted(held);
    Frames(40);
    ASSERT_EQ(tree->HoldingCount(), 0);
    StepAndGrabTime();
    EXPECT_EQ(sounds.Count(TreeDemonAIHandler::kGrabSound), 1);
    StepAndGrabTime();
    EXPECT_EQ(sounds.Count(TreeDemonAIHandler::kGrabSound), 2);
    EXPECT_EQ(tree->HoldingCount(), 1);
}

TEST_F(TreeDemonAIHandlerTest, ACoverCountAboveItsHandsGrabsWithTheSoundAndHoldsNothing) {
    Numbers(100, 1, 9);
    for (int i = 0; i < TreeDemonAIHandler::MAX_GRABS; ++i) Hand(i).mGrab = Below(-1 + i % 3);
    BubbleWidget* free = Below(0);
    StepAndGrabTime();
    EXPECT_EQ(sounds.Count(TreeDemonAIHandler::kGrabSound), 1);
    EXPECT_EQ(free->mBossAIObj.get(), nullptr);
}

TEST_F(TreeDemonAIHandlerTest, ThePupilFollowsTheAim) {
    struct Case {
        engine::Vector3 aim, pupil;
    };
    const float h = std::sqrt(0.5f);
    for (const Case& k : {Case{{0, 1, 0}, {0, -8, 0}}, Case{{1, 0, 0}, {16, 0, 0}}, Case{{-h, h, 0}, {-16 * h, -8 * h, 0}}}) {
        tree->SetEyePosition(k.aim);
        const engine::Vector3 p = tree->mEye2->transform()->localPosition();
        EXPECT_NEAR(p.x, k.pupil.x, 1e-5f);
        EXPECT_NEAR(p.y, k.pupil.y, 1e-5f);
        EXPECT_EQ(p.z, 0);
    }
}

TEST_F(TreeDemonAIHandlerTest, ItsDeathLetsGoAndStartsTheClearWhenNoOtherGateKeeperIsLeft) {
    for (const bool otherKeeper : {false, true}) {
        board->Init();
        tree = Monster<TreeDemonAIHandler>(BubbleType::Tree, kX, kRow);
        ASSERT_NE(tree, nullptr);
        if (otherKeeper) {
            ASSERT_NE(Monster<quillon::OwlAIHandler>(BubbleType::Owl, kX, kRow + 8), nullptr);
        }
        auto level = std::make_shared<quillon::BubbleData::LEVEL>();
        level->rubberDuckCount = otherKeeper ? 2 : 1;
        puzzle->mCurrentLevel = level;
        puzzle->mCurrentPump = &puzzle->mIdlePump;
        BubbleWidget* a = GrabOne(kAttack, 6);

        CellOf(tree)->mBubbleState = BubbleState::BombMatch;
        board->BossAIBubble_Hitted(CellOf(tree));
        EXPECT_TRUE(tree->IsDead());
        EXPECT_EQ(Hand(0).mGrab.get(), nullptr);
        EXPECT_EQ(a->mBossAIObj.get(), nullptr);
        EXPECT_EQ(board->Get(kX, kRow), nullptr) << "its cells are freed";
        EXPECT_EQ(board->Get(kX, kRow + 1), nullptr) << "its body popped";
        Frames(30);
        EXPECT_EQ(tree->mEye->color().g, 0) << "the eye turned red";
        EXPECT_EQ(puzzle->mCurrentPump, &puzzle->mIdlePump) << "not before the end of the death";
        Frames(40);
        EXPECT_EQ(puzzle->mCurrentPump == &puzzle->mClearPump, !otherKeeper) << otherKeeper;
    }
}

TEST_F(TreeDemonAIHandlerTest, ATreeThatDiesDuringItsGrabTakesNothing) {
    Numbers(kAttack, 1, 6);
    BubbleWidget* a = Below(0);
    TurnStep();
    Frames(2);
    CellOf(tree)->mBubbleState = BubbleState::BombMatch;
    board->BossAIBubble_Hitted(CellOf(tree));
    ASSERT_TRUE(tree->IsDead());
    Frames(20);
    EXPECT_EQ(tree->HoldingCount(), 0);
    EXPECT_EQ(a->mBossAIObj.get(), nullptr);
    EXPECT_EQ(sounds.Count(TreeDemonAIHandler::kGrabSound), 0);
}

TEST_F(TreeDemonAIHandlerTest, AHeldBubbleThatDropsFreesItsHandWithoutAHit) {
    BubbleWidget* a = GrabOne(100, 1);
    ASSERT_GT(ArmWidth(0), TreeDemonAIHandler::kHandWidth);

    const BlockPoint at = a->GetIsPoint();
    board->Destroy(at.x, at.y, true);
    const engine::Vector3 p = a->transform()->localPosition();
    a->StartCoroutine("CoAnimationDrop", a->CoAnimationDrop(0, 0.1f, p, p, nullptr));
    Frames(30);
    EXPECT_EQ(Hand(0).mGrab.get(), nullptr);
    EXPECT_EQ(ArmWidth(0), TreeDemonAIHandler::kHandWidth);
    EXPECT_EQ(tree->mLifeValue, 100);
    EXPECT_EQ(sounds.Count(TreeDemonAIHandler::kHeldPopSound), 0);

    // The freed hand grabs again, though only one may hold.
    BubbleWidget* b = Below(1, 2);
    StepAndGrabTime();
    EXPECT_EQ(Hand(0).mGrab.get(), b);
}

TEST_F(TreeDemonAIHandlerTest, ANewBindingKeepsOnlyTheBubblesThatStillNameTheTree) {
    BubbleWidget* kept = Below(0);
    BubbleWidget* gone = Below(1);
    Hand(0).mGrab = gone;  // a bubble of an earlier board, back in the pool and out again
    Hand(1).mGrab = kept;
    kept->mBossAIObj = tree;
    tree->Reset();
    EXPECT_EQ(Hand(0).mGrab.get(), nullptr);
    EXPECT_EQ(Hand(1).mGrab.get(), kept);
    EXPECT_EQ(ArmWidth(1), TreeDemonAIHandler::kHandWidth);
}

}  // namespace
