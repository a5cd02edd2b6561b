// The owl: its shield against ordinary shots, the punch after a held bubble pops, the
// hittable phase and its end, a due punch cleared off screen, the stun stars, and a bomb
// match that hurts it at any time.
#include <gtest/gtest.h>

#include "MonsterFixture.h"
#include "puzzle/board/BoxingCrashHandler.h"
#include "puzzle/board/BubbleState.h"
#include "tween/Tweens.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/OwlAIHandler.h"

namespace {

using monstertest::kAttack;
using quillon::BoxingCrashHandler;
using quillon::BubbleType;
using quillon::BubbleWidget;
using quillon::OwlAIHandler;

// Takes an owl through its turns on a board with one bubble inside its rings and one beyond them.
// OnMatchHitted for a held bubble makes a punch due, and the next SpellCast throws it and sets
// mCanBeHitted. While that is set a shot costs life, and the turn step after such a hit shields
// the owl again. ShotBeside and TurnStep repeat the calls a real turn makes, so their order within
// a test matters. Sprite names, sounds and spawn counts show which phase the owl is in.
constexpr int32_t kX = 4, kRow = 4;

class OwlAIHandlerTest : public monstertest::MonsterFixture {
protected:
    void SetUp() override {
        MonsterFixture::SetUp();
        owl = Monster<OwlAIHandler>(BubbleType::Owl, kX, kRow);
        ASSERT_NE(owl, nullptr);
        ring2 = Cell(BubbleType::Normal, 1, kX, kRow + 2);  // two rings below, past the proxies
        far = Cell(BubbleType::Normal, 2, kX, kRow + 4);
        // Comes after both cells are placed, so that they are there when the owl takes hold of its
        // rings.
        owl->InitBoard();
    }
    // An ordinary shot lands within reach: the board's hit check.
    void ShotBeside() {
        owl->SetNeighborPark(true);
        owl->Hitted(kAttack);
    }
    // The owl's turn step, as the turn end runs it.
    void TurnStep() {
        owl->SpellCast();
        // Cleared after SpellCast, so the flag set by a shot still stands during the cast.
        owl->SetNeighborPark(false);
    }
    int Stars() const { return static_cast<int>(Counts(BoxingCrashHandler::kStunTemplate).spawns); }
    int Punches() const { return static_cast<int>(Counts(BoxingCrashHandler::kBoxingTemplate).spawns); }

    OwlAIHandler* owl = nullptr;
    BubbleWidget* ring2 = nullptr;
    BubbleWidget* far = nullptr;
};

TEST_F(OwlAIHandlerTest, HoldsItsRingsAndShrugsOffOrdinaryShots) {
    EXPECT_EQ(ring2->mBossAIObj.get(), owl);
    EXPECT_EQ(far->mBossAIObj.get(), nullptr);
    EXPECT_EQ(board->Get(kX, kRow + 1)->mBubbleInfo->t, BubbleType::BoxingAI);
    EXPECT_EQ(board->Get(kX, kRow + 1)->mBossAIObj.get(), nullptr) << "proxies are not held";

    ring2->mBossAIObj = nullptr;  // let go, as a bubble does that dropped and came back
    ShotBeside();
    // A shot that got through would have left 100 - 25 = 75.
    EXPECT_EQ(owl->mLifeValue, 100);
    EXPECT_FALSE(owl->mBeHit);
    EXPECT_EQ(ring2->mBossAIObj.get(), owl) << "held again at the shot";
    const engine::Vector3 scale = owl->transform()->localScale();
    TurnStep();
    EXPECT_TRUE(tween::Tweens::IsTweening(ring2->GameObjectUniqueIDStr)) << "pushed out";
    // Seven frames catch the squash under way; the 30 that follow let the scale come back.
    Frames(7);
    EXPECT_LT(owl->transform()->localScale().x, scale.x) << "squashed";
    Frames(30);
    EXPECT_NEAR(owl->transform()->localScale().x, scale.x, 1e-4f);
    EXPECT_EQ(Punches(), 0);
}

TEST_F(OwlAIHandlerTest, PunchesAfterAHeldPopAndIsHittableForOneHit) {
    owl->OnMatchHitted(ring2);
    // The pop only made the punch due; it is this step that throws it and opens the hittable
    // phase.
    TurnStep();
    EXPECT_EQ(sounds.Count(OwlAIHandler::kTurnSound), 1);
    EXPECT_EQ(Punches(), 1);
    EXPECT_EQ(owl->mAnimCtrl->namePrefix, "spell-");
    EXPECT_TRUE(owl->mAnimCtrl->isPlaying());
    EXPECT_EQ(owl->mAnimCtrl->framesPerSecond, OwlAIHandler::kSpellFps);
    EXPECT_FALSE(owl->mAnimCtrl->loop);
    EXPECT_TRUE(owl->mCanBeHitted);
    // At 10 pictures a second each one lasts 6 frames, so frame 8 shows the second.
    Frames(8);
    EXPECT_EQ(owl->mSprite->spriteName(), "spell-02") << "10 frames a second";
    // Frame 17 is 0.283 s, still too early for the stars.
    Frames(9);
    EXPECT_EQ(Stars(), 0);
    Frames(3);  // 0.33 s
    EXPECT_EQ(Stars(), 1);
    ASSERT_NE(owl->mOwlStunHit.get(), nullptr);
    const BoxingCrashHandler* stun = owl->mOwlStunHit->GetComponent<BoxingCrashHandler>();
    ASSERT_NE(stun->mAnimCtrl.get(), nullptr);
    EXPECT_EQ(stun->mAnimCtrl->namePrefix, "stun_");
    EXPECT_TRUE(stun->mAnimCtrl->isPlaying());

    ShotBeside();
    EXPECT_EQ(owl->mLifeValue, 75);
    EXPECT_TRUE(owl->mBeHit);
    // The hit set mBeHit, so this step closes the phase: idle picture, stars back in their pool,
    // shield up.
    TurnStep();
    EXPECT_EQ(sounds.Count(OwlAIHandler::kTurnSound), 2);
    EXPECT_FALSE(owl->mCanBeHitted);
    EXPECT_EQ(owl->mAnimCtrl->namePrefix, "idle-");
    EXPECT_FALSE(owl->mAnimCtrl->isPlaying());
    EXPECT_EQ(owl->mSprite->spriteName(), "idle-01");
    EXPECT_EQ(owl->mOwlStunHit.get(), nullptr);
    EXPECT_EQ(Counts(BoxingCrashHandler::kStunTemplate).recycles, 1);
    ShotBeside();
    EXPECT_EQ(owl->mLifeValue, 75) << "shielded again";
}

TEST_F(OwlAIHandlerTest, TwoPunchesPlayTheSpellFramesAndMakeStarsOnce) {
    owl->OnMatchHitted(ring2);
    TurnStep();
    Frames(30);
    // Puts the idle picture back by hand, so that the checks below would notice if the second
    // punch started the spell frames again.
    owl->mAnimCtrl->namePrefix = "idle-";
    owl->mAnimCtrl->Pause();
    owl->OnMatchHitted(ring2);
    TurnStep();
    Frames(30);
    EXPECT_EQ(Punches(), 2);
    EXPECT_EQ(owl->mAnimCtrl->namePrefix, "idle-");
    EXPECT_FALSE(owl->mAnimCtrl->isPlaying());
    EXPECT_EQ(Stars(), 1);
}

TEST_F(OwlAIHandlerTest, ATurnOffScreenClearsADuePunch) {
    owl->OnMatchHitted(ring2);
    // Takes the place of the cast for an owl off screen and drops the due punch, so the ordinary
    // step after it has nothing to throw.
    owl->SkipCast();
    EXPECT_FALSE(owl->mBeOwlHit);
    TurnStep();
    EXPECT_EQ(Punches(), 0);
    EXPECT_FALSE(owl->mCanBeHitted);
}

TEST_F(OwlAIHandlerTest, StarsGoAtDeathAndBombsHurtAShieldedOwl) {
    owl->OnMatchHitted(ring2);
    TurnStep();
    Frames(30);
    ASSERT_NE(owl->mOwlStunHit.get(), nullptr);
    // More than the 100 life, so the owl dies in its hittable phase with the stars still out.
    owl->Hitted(500);
    EXPECT_EQ(owl->mOwlStunHit.get(), nullptr);
    EXPECT_EQ(Counts(BoxingCrashHandler::kStunTemplate).recycles, 1);

    OwlAIHandler* other = Monster<OwlAIHandler>(BubbleType::Owl, 4, 12);
    ASSERT_NE(other, nullptr);
    // This owl has thrown no punch and is still shielded. The state of its cell is what lets the
    // hit through, leaving 100 - 25 = 75.
    CellOf(other)->mBubbleState = quillon::BubbleState::BombMatch;
    other->Hitted(kAttack);
    EXPECT_EQ(other->mLifeValue, 75);
}

}  // namespace
