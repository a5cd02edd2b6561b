// The monster base: the two turn rules over sixteen turns, the clamp of a period of 0 from
// the monster table, the death sequence with and without a carrying cell, hits that do not
// count, and the depths of the life bar.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MonsterFixture.h"
#include "content/PrefabPoolExtensions.h"
#include "engine/Time.h"
#include "puzzle/board/BubbleState.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BurningBigHandler.h"
#include "puzzle/board/DogAIHandler.h"
#include "puzzle/board/OwlAIHandler.h"
#include "puzzle/board/PlaceholderLog.h"
#include "puzzle/board/WormAIHandler.h"
#include "tween/Tweens.h"
#include "ui/WidgetTweenExtension.h"

namespace {

using monstertest::kAttack;
using quillon::BubbleType;
using quillon::BubbleWidget;
using quillon::DogAIHandler;
using quillon::EntityAIHandler;
using quillon::PlaceholderLog;
using Turns = std::vector<int>;

// A monster that runs one of the turn rules and notes what it asks for.
class RuleProbe : public EntityAIHandler {
    ENGINE_TYPE(RuleProbe, EntityAIHandler, "Tests")
public:
    // The jump counter starts one below its period, so a period of 5 starts at 4. Calling this
    // again restarts the jump count.
    void Take(const MonsterNumbers& n) {
        TakeNumbers(n);
        jumpRound = n.jumpRound;
        jumpCount = n.jumpRound - 1;
    }
    // The probe keeps the jump period and counter itself and hands them to the two-counter rule;
    // the one-counter rule is called without them.
    TurnAct Step(bool twoCounter) { return twoCounter ? TwoCounterTurn(jumpRound, jumpCount) : OneCounterTurn(); }
    // Only counts, so a test can see how often the death sequence reaches its end.
    void OnDead() override { ++deaths; }

    int32_t jumpRound = 1;
    int32_t jumpCount = 0;
    int deaths = 0;
};

class EntityAIHandlerTest : public monstertest::MonsterFixture {
protected:
    // A probe on a plain object, carried by a normal cell at (0, 0) when `withCell`.
    RuleProbe* Probe(bool withCell) {
        engine::GameObject* go = engine::GameObject::Create("probe");
        RuleProbe* probe = go->AddComponent<RuleProbe>();
        // Linked by hand, because the probe is added to a plain object and not made through
        // Monster. Left unset, the probe counts as a monster without a cell.
        if (withCell) probe->mBubbleParent = Cell(BubbleType::Normal, 1, 0, 0);
        return probe;
    }
};

TEST_F(EntityAIHandlerTest, TurnRulesOverSixteenTurns) {
    using N = EntityAIHandler::MonsterNumbers;
    struct Case {
        const char* name;
        bool twoCounter;
        N numbers;
        int hitBefore;  // a counted hit before this turn's step; 0 for none
        Turns casts, jumps;
    };
    // With periods 3 and 5 a cast turn does not count towards the jump: turns 1, 2, 4, 5 and 7 are
    // the five that do, so the jump falls on 7, then on 14. A hit before turn 4 makes that turn a
    // jump, restarts the jump count and holds the cast count still, which moves the next cast from
    // 6 to 7 and the next jump to 11. Under the one-counter rule the hit also gives a jump on 4,
    // but the casts keep their turns.
    const Case cases[] = {
        {"two counters 3 and 5", true, {100, 3, 5, 0}, 0, {3, 6, 9, 12, 15}, {7, 14}},
        {"two counters, hit before 4", true, {100, 3, 5, 0}, 4, {3, 7, 10, 13, 16}, {4, 11}},
        {"one counter 3", false, {100, 3, 1, 0}, 0, {3, 6, 9, 12, 15}, {}},
        {"one counter, hit before 4", false, {100, 3, 1, 0}, 4, {3, 6, 9, 12, 15}, {4}},
        {"worm built-in", true, quillon::WormAIHandler::kBuiltIn, 0, {3, 6, 9, 12, 15}, {2, 5, 8, 11, 14}},
    };
    for (const Case& c : cases) {
        RuleProbe* probe = Probe(true);
        probe->Take(c.numbers);
        Turns casts, jumps;
        for (int turn = 1; turn <= 16; ++turn) {
            // The hit lands before the step of the same turn, so that step already answers it.
            // Turns start at 1, so a hitBefore of 0 never matches.
            if (turn == c.hitBefore) probe->Hitted(kAttack);
            switch (probe->Step(c.twoCounter)) {
                case EntityAIHandler::TurnAct::Cast: casts.push_back(turn); break;
                case EntityAIHandler::TurnAct::Jump: jumps.push_back(turn); break;
                case EntityAIHandler::TurnAct::None: break;
            }
        }
        EXPECT_EQ(casts, c.casts) << c.name;
        EXPECT_EQ(jumps, c.jumps) << c.name;
    }
}

// Periods of 1 leave no waiting turns, so a None here can come only from the guard under test and
// not from a counter still running.
TEST_F(EntityAIHandlerTest, NoTurnStepActsWhileCastingOrDead) {
    for (bool twoCounter : {true, false}) {
        RuleProbe* probe = Probe(true);
        probe->Take({100, 1, 1, 0});  // every step would act
        probe->mIsSpellCast = true;
        EXPECT_EQ(probe->Step(twoCounter), EntityAIHandler::TurnAct::None);
        probe->mIsSpellCast = false;
        // Life is set directly, not through Hitted, so that no death sequence starts and the hit
        // flag can be set separately.
        probe->mLifeValue = 0;
        probe->mBeHit = true;
        EXPECT_EQ(probe->Step(twoCounter), EntityAIHandler::TurnAct::None);
        EXPECT_TRUE(probe->mBeHit) << "a dead monster keeps its flags";
    }
    // The one-counter rule does not count without a cell or while the cell flies.
    RuleProbe* alone = Probe(false);
    alone->Take({100, 1, 1, 0});
    EXPECT_EQ(alone->Step(false), EntityAIHandler::TurnAct::None);
    RuleProbe* flying = Probe(true);
    flying->Take({100, 1, 1, 0});
    flying->mBubbleParent->mBubbleState = quillon::BubbleState::Fly;
    EXPECT_EQ(flying->Step(false), EntityAIHandler::TurnAct::None);
}

TEST_F(EntityAIHandlerTest, TablePeriodsBelowOneReadOne) {
    // The rows go in before the monsters are made, since the handlers hold the table's numbers as
    // soon as they exist. The numbers after the kind are life, cast period, jump period and cover
    // count.
    MonsterRows({{BubbleType::Dog, 80, 0, 5, 0}, {BubbleType::Worm, 60, 3, -2, -4}});
    DogAIHandler* dog = Monster<DogAIHandler>(BubbleType::Dog, 2, 3);
    ASSERT_NE(dog, nullptr);
    EXPECT_EQ(dog->mLifeValue, 80);
    EXPECT_FLOAT_EQ(dog->HEALTH, 80);
    EXPECT_EQ(dog->FOG_ROUND, 1);
    // The message shows both periods as the table gave them, including the valid 5, though only
    // the cast period is raised to 1.
    EXPECT_EQ(log.Count("[EntityAIHandler] monster 2001: a period below 1 (CastRound 0, JumpRound 5) reads 1"), 1)
        << log.Dump();
    // A cast every turn, no modulo by zero.
    for (int turn = 0; turn < 3; ++turn) {
        // No frame passes between these turns, so the previous cast is still marked as running;
        // without clearing the flag the next turn would be refused.
        dog->mIsSpellCast = false;
        dog->SpellCast();
        EXPECT_TRUE(dog->IsCoroutineRunning(DogAIHandler::kDroolRoutine)) << turn;
        EXPECT_EQ(dog->mCastRoundCount, 0);
    }
    auto* worm = Monster<quillon::WormAIHandler>(BubbleType::Worm, 2, 7);
    ASSERT_NE(worm, nullptr);
    EXPECT_EQ(worm->JUMP_ROUND, 1);
    // The cover count has a floor of 0, not 1: the table's -4 reads 0.
    EXPECT_EQ(worm->mCoverCount, 0);
    EXPECT_EQ(log.Count("[EntityAIHandler] monster 2002: a period below 1 (CastRound 3, JumpRound -2) reads 1"), 1);
}

TEST_F(EntityAIHandlerTest, ARefusedHitChangesNothing) {
    auto* owl = Monster<quillon::OwlAIHandler>(BubbleType::Owl, 4, 4);
    ASSERT_NE(owl, nullptr);
    owl->Hitted(kAttack);
    EXPECT_EQ(owl->mLifeValue, 100);
    // The flag matters as much as the life: under the turn rules a set mBeHit turns the next free
    // step into a jump.
    EXPECT_FALSE(owl->mBeHit);
    EXPECT_FLOAT_EQ(owl->mLifeBar->value(), 1);
}

TEST_F(EntityAIHandlerTest, DeathSequenceOfAMonsterOnACell) {
    DogAIHandler* dog = Monster<DogAIHandler>(BubbleType::Dog, 4, 2);
    ASSERT_NE(dog, nullptr);
    BubbleWidget* cell = CellOf(dog);
    toolkit::Sprite* body = dog->mSprite.get();
    // The key is taken while the body is in use, so the tween can still be looked up after the
    // cell has been recycled.
    const std::string bodyKey = quillon::WidgetTweenExtension::ObjectKey(body->gameObject());
    const int start = engine::Time::frameCount();
    // Takes a frame number counted from the hit and runs only the difference: at(13) after at(11)
    // runs two frames. The calls must therefore go in rising order.
    auto at = [&](int frame) { Frames(frame - (engine::Time::frameCount() - start)); };

    dog->Hitted(150);
    EXPECT_EQ(dog->mLifeValue, 0);
    EXPECT_FLOAT_EQ(dog->mLifeBar->value(), 0);
    EXPECT_FALSE(dog->mLifeBar->gameObject()->activeSelf());
    EXPECT_EQ(dog->mCastRoundCount, 0);
    EXPECT_EQ(dog->mJumpRoundCount, 0);
    EXPECT_EQ(body->color(), (engine::Color{1, 0, 0, 1}));
    EXPECT_TRUE(tween::Tweens::IsTweening(bodyKey)) << "the wobble";
    EXPECT_EQ(sounds.Count(853), 1);

    at(11);  // 0.18 s
    EXPECT_EQ(PlaceholderLog::Count(cell, "AnimationBloodFillPang"), 0);
    at(13);  // 0.22 s
    EXPECT_EQ(PlaceholderLog::Count(cell, "AnimationBloodFillPang"), 1);
    // Checks just before and at the expected frame bracket an event: no sound by 37 and one by 38
    // pins it to frame 38. The recycle at 63 and 64 is pinned the same way.
    at(37);
    EXPECT_EQ(sounds.Count(quillon::EntityAIHandler::kDeadSound), 0);
    at(38);  // 0.63 s
    ASSERT_EQ(sounds.Count(quillon::EntityAIHandler::kDeadSound), 1);
    EXPECT_EQ(Counts(quillon::BurningBigHandler::kBurningCat).spawns, 1);
    const engine::GameObject* fire = engine::GameObject::Find("BurningCat");
    ASSERT_NE(fire, nullptr) << "at the top of the scene";
    // The fire takes the cell's position but has no parent, so switching the cell off at the end
    // does not reach it.
    EXPECT_EQ(fire->transform()->parent(), nullptr);
    EXPECT_EQ(fire->transform()->position(), cell->transform()->position());
    at(54);
    EXPECT_GT(body->alpha(), 0);
    at(56);  // 0.93 s
    EXPECT_FLOAT_EQ(body->alpha(), 0);
    at(63);
    EXPECT_EQ(Counts(BubbleWidget::kTemplate).recycles, 0);
    at(64);  // 1.07 s: each wait ends in the first frame at or past its time
    EXPECT_EQ(Counts(BubbleWidget::kTemplate).recycles, 1);
    // The wobble must have ended by the time the cell is back in the pool, or it would go on
    // moving an object that may be reused.
    EXPECT_FALSE(tween::Tweens::IsTweening(bodyKey));
    EXPECT_FALSE(cell->gameObject()->activeSelf());
}

TEST_F(EntityAIHandlerTest, DeathWithoutACellEndsAfterASecond) {
    RuleProbe* probe = Probe(false);
    EXPECT_EQ(probe->GetIsBubbleType(), EntityAIHandler::kNoCellKind);
    probe->Hitted(150);
    EXPECT_TRUE(probe->IsCoroutineRunning(EntityAIHandler::kDeadRoutine));
    // Both hits fall in the same frame. No death after 59 frames and one after 61 fits a single
    // one-second wait, and the further 60 frames would expose a second sequence left running.
    probe->Hitted(150);  // a second killing hit restarts it, one sequence runs
    Frames(59);
    EXPECT_EQ(probe->deaths, 0);
    Frames(2);
    EXPECT_EQ(probe->deaths, 1);
    EXPECT_EQ(sounds.Count(EntityAIHandler::kDeadSound), 0);
    EXPECT_EQ(Counts(BubbleWidget::kTemplate).recycles, 0);
    Frames(60);
    EXPECT_EQ(probe->deaths, 1);
}

TEST_F(EntityAIHandlerTest, LifeBarDrawsAboveTheBody) {
    DogAIHandler* dog = Monster<DogAIHandler>(BubbleType::Dog, 4, 2);
    ASSERT_NE(dog, nullptr);
    // The bar's parts sit at fixed offsets from the body, background at +3 and foreground at +4,
    // so the fill stays visible over its background whatever depth is set.
    dog->SetSpriteDepth(10);
    EXPECT_EQ(dog->mSprite->depth(), 10);
    EXPECT_EQ(dog->mLifeBar->backgroundWidget->depth(), 13);
    EXPECT_EQ(dog->mLifeBar->foregroundWidget->depth(), 14);
}

}  // namespace
