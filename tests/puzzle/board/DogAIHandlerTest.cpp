// The dog: the drool's timeline from the cast to the recolour, a board without a target,
// its hits, its jumps and a drool routine cut short.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "MonsterFixture.h"
#include "engine/Time.h"
#include "puzzle/board/BubbleState.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/DogAIHandler.h"
#include "puzzle/board/PlaceholderLog.h"

namespace {

using quillon::BubbleType;
using quillon::BubbleWidget;
using quillon::DogAIHandler;
using quillon::PlaceholderLog;

class DogAIHandlerTest : public monstertest::MonsterFixture {
protected:
    void SetUp() override {
        MonsterFixture::SetUp();
        dog = Monster<DogAIHandler>(BubbleType::Dog, 4, 3);
        ASSERT_NE(dog, nullptr);
    }
    // The drool under the dog cell's effect layer, or none.
    engine::GameObject* Drool() const {
        const engine::GameObject* layer = CellOf(dog)->mEffectBoard.get();
        engine::Transform* t = layer ? layer->transform()->Find("DroolShape") : nullptr;
        return t && t->gameObject()->activeSelf() ? t->gameObject() : nullptr;
    }

    DogAIHandler* dog = nullptr;
};

TEST_F(DogAIHandlerTest, DroolTimeline) {
    BubbleWidget* target = Cell(BubbleType::Normal, 2, 0, 0);
    Cell(BubbleType::Normal, 1, 1, 0);
    Cell(BubbleType::Normal, 1, 2, 0);
    // The colours in play are 1 and 2; whichever is drawn, one bubble of the other is a target.
    const engine::Vector3 dogWorld = dog->transform()->position();
    dog->Cast();
    EXPECT_TRUE(dog->mIsSpellCast);
    const int start = engine::Time::frameCount();
    std::map<std::string, float> first;  // seconds after the cast
    auto note = [&](const char* what, bool now) {
        if (now && !first.count(what)) first[what] = static_cast<float>(engine::Time::frameCount() - start) / 60;
    };
    engine::GameObject* drool = nullptr;
    BubbleWidget* aimed = nullptr;
    int32_t drawn = -1;
    for (int frame = 0; frame < 110; ++frame) {
        Frames(1);
        note("spell", dog->mAnimCtrl->namePrefix == "spell-" && dog->mAnimCtrl->isPlaying());
        note("811", sounds.Count(DogAIHandler::kDroolSound) == 1);
        if (!drool && (drool = Drool())) {
            note("drool", true);
            const engine::Vector3 local = drool->transform()->localPosition();
            const engine::Vector3 dogLocal = drool->transform()->parent()->InverseTransformPoint(dogWorld);
            EXPECT_NEAR(local.y, dogLocal.y - DogAIHandler::kDroolDrop, 1e-3f);
            EXPECT_NEAR(local.x, dogLocal.x, 1e-3f);
        }
        for (BubbleWidget* b : {target, board->Get(1, 0), board->Get(2, 0)}) {
            if (!aimed && drool && b && (drool->transform()->position() - b->transform()->position()).magnitude() < 1e-3f) {
                aimed = b;
                note("at target", true);
            }
        }
        note("scale 2", drool && std::fabs(drool->transform()->localScale().x - 2) < 1e-4f);
        if (aimed && drawn < 0 && PlaceholderLog::Count(aimed, "AnimationWaterBombPang") == 1) {
            drawn = aimed->mBubbleInfo->c;
            note("recolour", true);
        }
        note("pooled", Counts(DogAIHandler::kDroolTemplate).recycles == 1);
        note("free", !dog->mIsSpellCast);
    }
    EXPECT_EQ(dog->mAnimCtrl->framesPerSecond, DogAIHandler::kSpellFps);
    EXPECT_FALSE(dog->mAnimCtrl->loop);
    // Each wait ends in the first frame at or past its time: a frame or two late at most.
    const std::map<std::string, float> expected{{"spell", 0},       {"811", 0.3f},     {"drool", 0.3f},
                                                {"at target", 0.72f}, {"scale 2", 0.64f}, {"recolour", 0.84f},
                                                {"pooled", 1.04f},  {"free", 1.64f}};
    for (const auto& [what, when] : expected) {
        ASSERT_TRUE(first.count(what)) << what;
        EXPECT_GE(first[what], when - 1e-4f) << what;
        EXPECT_LE(first[what], when + 3.0f / 60) << what;
    }
    ASSERT_NE(aimed, nullptr);
    EXPECT_TRUE(drawn == 1 || drawn == 2);
    EXPECT_EQ(aimed->mBubbleInfo->t, BubbleType::Normal);
    EXPECT_EQ(Counts(DogAIHandler::kDroolTemplate).spawns, 1);
}

TEST_F(DogAIHandlerTest, NoTargetMakesNoDroolAndFreesTheDog) {
    Cell(BubbleType::Normal, 3, 0, 0);
    Cell(BubbleType::Normal, 3, 1, 0);
    const testsupport::BoardListPools idle = testsupport::BoardListPools::Idle();
    dog->Cast();
    Frames(30);
    EXPECT_EQ(sounds.Count(DogAIHandler::kDroolSound), 1);
    EXPECT_FALSE(dog->mIsSpellCast);
    EXPECT_EQ(Counts(DogAIHandler::kDroolTemplate).spawns, 0);
    EXPECT_EQ(board->Get(0, 0)->mBubbleInfo->c, 3);
    EXPECT_EQ(testsupport::BoardListPools::Idle(), idle);
    // Its next turn acts: the cast counter reaches its period again.
    dog->mCastRoundCount = 1;
    dog->SpellCast();
    EXPECT_TRUE(dog->IsCoroutineRunning(DogAIHandler::kDroolRoutine));
}

TEST_F(DogAIHandlerTest, ADroolCutShortGoesBackWithTheFlag) {
    Cell(BubbleType::Normal, 1, 0, 0);
    Cell(BubbleType::Normal, 2, 1, 0);
    const testsupport::BoardListPools idle = testsupport::BoardListPools::Idle();
    dog->Cast();
    Frames(30);  // 0.5 s: the drool is on its way
    ASSERT_NE(Drool(), nullptr);
    dog->Cast();  // restarted by name
    EXPECT_EQ(Counts(DogAIHandler::kDroolTemplate).recycles, 1);
    EXPECT_TRUE(dog->mIsSpellCast) << "the new drool runs";
    Frames(30);
    ASSERT_NE(Drool(), nullptr);
    dog->gameObject()->SetActive(false);
    EXPECT_EQ(Counts(DogAIHandler::kDroolTemplate).recycles, 2);
    EXPECT_FALSE(dog->mIsSpellCast);
    EXPECT_EQ(testsupport::BoardListPools::Idle(), idle);
}

TEST_F(DogAIHandlerTest, HitsAndJumps) {
    dog->Hitted(monstertest::kAttack);
    EXPECT_EQ(sounds.Count(DogAIHandler::kHitSound), 1);
    Frames(6);
    EXPECT_LT(dog->mSprite->color().g, 1) << "the red flash";
    // After a hit the next turn is a jump: the cell flies, sound 801.
    dog->SpellCast();
    EXPECT_EQ(sounds.Count(DogAIHandler::kJumpSound), 1);
    EXPECT_EQ(CellOf(dog)->mBubbleState, quillon::BubbleState::Fly);
    EXPECT_EQ(dog->mJumpRoundCount, dog->JUMP_ROUND - 1);
    // While its cell flies it does not fly again.
    CellOf(dog)->mBubbleState = quillon::BubbleState::Fly;
    dog->Jump();
    EXPECT_EQ(sounds.Count(DogAIHandler::kJumpSound), 1);
    CellOf(dog)->mBubbleState = quillon::BubbleState::Stay;
    // Without a running puzzle neither.
    quillon::BubblePuzzle::main = nullptr;
    dog->Jump();
    EXPECT_EQ(sounds.Count(DogAIHandler::kJumpSound), 1);
    quillon::BubblePuzzle::main = puzzle;
    // A dead dog neither casts nor jumps.
    dog->Hitted(500);
    EXPECT_EQ(dog->mCastRoundCount, 0);
    EXPECT_EQ(dog->mJumpRoundCount, 0);
    for (int turn = 0; turn < 6; ++turn) dog->SpellCast();
    EXPECT_FALSE(dog->IsCoroutineRunning(DogAIHandler::kDroolRoutine));
    EXPECT_EQ(sounds.Count(DogAIHandler::kJumpSound), 1);
}

}  // namespace
