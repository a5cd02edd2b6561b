// The snake: the shield test on the line from the shot to the snake (bounce, break,
// damage, the segment's ends, the threshold, the first shield by index), the ring turning
// on the frame clock, the revival and its counter, the data row and its mends, death.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "MonsterFixture.h"
#include "engine/Time.h"
#include "puzzle/board/BubbleState.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/SnakeAIHandler.h"

namespace {

using monstertest::kAttack;
using quillon::BubbleState;
using quillon::BubbleType;
using quillon::BubbleWidget;
using quillon::SnakeAIHandler;

constexpr int32_t kX = 4, kRow = 4;
constexpr float kDeg = 3.14159265f / 180;

class SnakeAIHandlerTest : public monstertest::MonsterFixture {
protected:
    void SetUp() override {
        MonsterFixture::SetUp();
        snake = Monster<SnakeAIHandler>(BubbleType::Snake, kX, kRow);
        ASSERT_NE(snake, nullptr);
        snake->InitBoard();
    }
    // The moving shot: a bubble of `kind` landed `columns` to the right in the snake's row
    // (2: within two rings, closer than the ring; 3: beyond it).
    BubbleWidget* Shot(int32_t kind, int32_t columns) {
        BubbleWidget* shot = Cell(kind, 1, kX + columns, kRow);
        puzzle->moveShooter = shot;
        return shot;
    }
    void Turn(float degrees) {
        snake->mShieldRotate = degrees;
        snake->SetShieldCircle();
    }
    // "1" for a live shield, "0" for a broken one, of the shields in use.
    std::string Alive() const {
        std::string out;
        for (int32_t i = 0; i < snake->COVER_ROUND; ++i) out += snake->mShields[static_cast<size_t>(i)].mIsAlive ? '1' : '0';
        return out;
    }
    void SetAlive(const std::string& mask) {
        for (size_t i = 0; i < mask.size(); ++i) snake->mShields[i].mIsAlive = mask[i] == '1';
    }
    // A shield's position relative to the snake's cell, in the cells' frame.
    engine::Vector3 FromCentre(int32_t i) const {
        const engine::Transform* frame = CellOf(snake)->transform()->parent();
        return frame->InverseTransformPoint(snake->mShields[static_cast<size_t>(i)].mSprite->transform()->position()) -
               CellOf(snake)->transform()->localPosition();
    }

    SnakeAIHandler* snake = nullptr;
};

TEST_F(SnakeAIHandlerTest, SetUpFromTheBuiltInNumbers) {
    EXPECT_EQ(snake->HitRound(), 2);
    EXPECT_EQ(snake->COVER_ROUND, 6);
    EXPECT_EQ(snake->FOG_ROUND, 3);
    EXPECT_EQ(snake->mCastRoundCount, 2);
    EXPECT_EQ(Alive(), "111111");
    EXPECT_FALSE(snake->mShields[6].mIsAlive);
    EXPECT_EQ(snake->mAnimCtrl->namePrefix, "spell-");
    EXPECT_FALSE(snake->mAnimCtrl->isPlaying());
    EXPECT_TRUE(snake->mEyeCtrl->isPlaying());
    EXPECT_TRUE(snake->IsCoroutineRunning(SnakeAIHandler::kBlinkRoutine));
    EXPECT_EQ(snake->mEyeCtrl->framesPerSecond, SnakeAIHandler::kEyeFps);
    Frames(185);  // past the longest wait: the eye has blinked once, at its blink pace
    EXPECT_EQ(snake->mEyeCtrl->framesPerSecond, SnakeAIHandler::kBlinkFps);
    EXPECT_FALSE(snake->mEyeCtrl->loop);
    snake->mShieldRotate = 0;
    snake->SetShieldCircle();
    snake->SetSpriteDepth(10);
    EXPECT_EQ(snake->mEyeSprite->depth(), 11);
    for (const SnakeAIHandler::Shield& shield : snake->mShields) EXPECT_EQ(shield.mSprite->depth(), 14);
    // The ring: 130 units of the snake's own frame from its centre, 60 degrees apart, each
    // shield turned to face out.
    const float radius = SnakeAIHandler::kRingRadius * snake->transform()->localScale().x;
    for (int32_t i = 0; i < 6; ++i) {
        const engine::Vector3 p = FromCentre(i);
        EXPECT_NEAR(p.x, radius * std::cos(static_cast<float>(i) * 60 * kDeg), 1e-3f) << i;
        EXPECT_NEAR(p.y, radius * std::sin(static_cast<float>(i) * 60 * kDeg), 1e-3f) << i;
        const SnakeAIHandler::Shield& shield = snake->mShields[static_cast<size_t>(i)];
        const engine::Vector3 up = shield.mSprite->transform()->localRotation().Rotate({0, 1, 0});
        EXPECT_NEAR(up.x, shield.normal.x, 1e-5f) << i;
        EXPECT_NEAR(up.y, shield.normal.y, 1e-5f) << i;
    }
}

TEST_F(SnakeAIHandlerTest, ALandedShotOnAShieldBouncesOffAndBreaksIt) {
    // Two cells away the shot lies inside the ring: only a shield some 30 degrees off the
    // line has the foot of its perpendicular on the segment and lies near enough.
    BubbleWidget* shot = Shot(BubbleType::Normal, 2);
    Turn(31);
    const uint64_t now = engine::Time::tickMs();
    board->BossAIBubble_CheckHitted(shot);
    EXPECT_EQ(puzzle->moveShooter.get(), nullptr);
    EXPECT_EQ(board->Get(kX + 2, kRow), nullptr) << "off its cell";
    EXPECT_EQ(sounds.Count(SnakeAIHandler::kBounceSound), 1);
    EXPECT_EQ(sounds.Count(SnakeAIHandler::kHitSound), 0);
    EXPECT_EQ(snake->mLifeValue, 100);
    EXPECT_FALSE(snake->mBeHit);
    EXPECT_EQ(Alive(), "011111");
    EXPECT_EQ(snake->mShields[0].mTick, now);
    Frames(120);
    EXPECT_FALSE(shot->gameObject()->activeSelf()) << "flown off and pooled";
    EXPECT_EQ(snake->mShields[0].mSprite->alpha(), 0) << "flashed, then faded";
    EXPECT_EQ(snake->mShields[1].mSprite->alpha(), 1);
}

TEST_F(SnakeAIHandlerTest, TheLineFromTheShotDecidesWhatBreaksAndWhatHurts) {
    struct Case {
        const char* name;
        int32_t kind;
        int32_t cellState;
        int32_t columns;
        float turn;
        const char* before;
        const char* after;
        int32_t life;
        bool bounced;
    };
    const Case cases[] = {
        {"normal shot on shield 0", BubbleType::Normal, BubbleState::Stay, 3, 0, "111111", "011111", 100, true},
        {"special shot", BubbleType::Lightning, BubbleState::Stay, 3, 0, "111111", "011111", 100, false},
        {"lightning match", BubbleType::Lightning, BubbleState::LightningMatch, 3, 0, "111111", "011111", 100, false},
        {"bomb match", BubbleType::Bomb, BubbleState::BombMatch, 3, 0, "111111", "011111", 100 - kAttack, false},
        {"rocket match", BubbleType::Rocket, BubbleState::RocketMatch, 3, 0, "111111", "011111", 100 - kAttack, false},
        // Shield 0 lies beyond the shot, shield 3 beyond the snake's centre, both on the line.
        {"feet off the segment", BubbleType::Normal, BubbleState::Stay, 2, 0, "111111", "111111", 100 - kAttack, false},
        // 156 × sin 30 = 78 is within 0.6 × 120 × 1.2 = 86.4; 156 × sin 36 = 91.7 is not.
        {"within the threshold", BubbleType::Normal, BubbleState::Stay, 3, 30, "100000", "000000", 100, true},
        {"beyond the threshold", BubbleType::Normal, BubbleState::Stay, 3, 36, "100000", "100000", 100 - kAttack, false},
        // Shields 0 and 5 lie 30 degrees either side of the line: the lower index breaks.
        {"first by index", BubbleType::Normal, BubbleState::Stay, 3, 30, "111111", "011111", 100, true},
        {"all broken", BubbleType::Normal, BubbleState::Stay, 3, 0, "000000", "000000", 100 - kAttack, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        snake->Reset();
        SetAlive(c.before);
        Turn(c.turn);
        BubbleWidget* shot = Shot(c.kind, c.columns);
        CellOf(snake)->mBubbleState = c.cellState;
        sounds.Clear();
        snake->Hitted(kAttack);
        EXPECT_EQ(Alive(), c.after);
        EXPECT_EQ(snake->mLifeValue, c.life);
        EXPECT_EQ(snake->mBeHit, c.life < 100);
        EXPECT_EQ(sounds.Count(SnakeAIHandler::kBounceSound), c.bounced ? 1 : 0);
        EXPECT_EQ(puzzle->moveShooter.get() == nullptr, c.bounced);
        EXPECT_EQ(board->Get(kX + c.columns, kRow) == nullptr, c.bounced);
        board->Destroy(kX + c.columns, kRow, false);
        Frames(120);
        EXPECT_FALSE(shot->gameObject()->activeSelf() && c.bounced);
        CellOf(snake)->mBubbleState = BubbleState::Stay;
    }
}

TEST_F(SnakeAIHandlerTest, AShotAMatchHasTakenIsNotBouncedAgain) {
    // A normal shot whose match set off an area over the snake: it is popping already.
    BubbleWidget* shot = Shot(BubbleType::Normal, 3);
    board->Destroy(kX + 3, kRow, false);
    snake->Hitted(kAttack);
    EXPECT_EQ(Alive(), "011111");
    EXPECT_EQ(puzzle->moveShooter.get(), shot);
    EXPECT_EQ(sounds.Count(SnakeAIHandler::kBounceSound), 0);
    EXPECT_EQ(snake->mLifeValue, 100);
}

TEST_F(SnakeAIHandlerTest, TheRingTurnsOnTheFrameClockAndTheHitReadsItWhereItIs) {
    Frames(300);  // 5 s at 60 fps: 60 degrees, laid out one frame behind
    EXPECT_NEAR(snake->mShieldRotate, 60, 0.01f);
    const float laid = 60 - SnakeAIHandler::kTurnSpeed / 60;
    const engine::Vector3 n0 = snake->mShields[0].normal;
    EXPECT_NEAR(n0.x, std::cos(laid * kDeg), 1e-3f);
    EXPECT_NEAR(n0.y, std::sin(laid * kDeg), 1e-3f);
    // Shield 5 has come round onto the line to a shot three cells to the right.
    Shot(BubbleType::Lightning, 3);
    snake->Hitted(kAttack);
    EXPECT_EQ(Alive(), "111110");

    snake->mShieldRotate = 359.9f;
    Frames(1);
    EXPECT_GE(snake->mShieldRotate, 0);
    EXPECT_LT(snake->mShieldRotate, 1) << "wrapped";
}

TEST_F(SnakeAIHandlerTest, RevivalComesByTheCounterAndPicksTheShieldDownLongest) {
    for (int i = 0; i < 5; ++i) {
        snake->mBeHit = true;
        snake->SpellCast();
        EXPECT_FALSE(snake->mBeHit);
    }
    EXPECT_EQ(snake->mCastRoundCount, 2) << "all alive: the counter stands";

    Frames(30);
    const uint64_t now = engine::Time::tickMs();
    SetAlive("101010");
    snake->mShields[1].mTick = now - 400;
    snake->mShields[3].mTick = now - 500;
    snake->mShields[5].mTick = now - 500;
    const std::vector<std::string> expected{"101010", "101010", "101110", "101110", "101110", "101111"};
    for (const std::string& mask : expected) {
        snake->SpellCast();
        EXPECT_EQ(Alive(), mask);
    }
    EXPECT_EQ(snake->mShields[3].mTick, now);
    Frames(30);
    EXPECT_EQ(snake->mShields[3].mSprite->alpha(), 1);
    EXPECT_FLOAT_EQ(snake->mShields[3].mSprite->transform()->localScale().x, 1) << "popped and back";

    // A shield broken at this very tick is not revived in it.
    snake->mShields[1].mTick = engine::Time::tickMs();
    snake->Cast();
    EXPECT_EQ(Alive(), "101111");
}

TEST_F(SnakeAIHandlerTest, AShieldRevivedDuringItsBreakFlashStaysShown) {
    Shot(BubbleType::Lightning, 3);
    snake->Hitted(kAttack);
    ASSERT_EQ(Alive(), "011111");
    Frames(6);
    snake->Cast();
    EXPECT_EQ(Alive(), "111111");
    Frames(60);
    EXPECT_TRUE(snake->mShields[0].mIsAlive);
    EXPECT_EQ(snake->mShields[0].mSprite->alpha(), 1);
}

TEST_F(SnakeAIHandlerTest, TheDataRowAndItsMends) {
    struct Case {
        int32_t CastRound, CoverCount;
        int32_t fog, cover;
        bool warned;
    };
    const Case cases[] = {
        {2, 7, 2, 7, false},
        {3, 12, 3, 8, true},  // only eight shields exist
        {0, -3, 1, 0, true},  // a period below 1 reads 1, a negative count 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.CoverCount);
        MonsterRows({{BubbleType::Snake, 200, c.CastRound, 4, c.CoverCount}});
        log.Clear();
        snake->Reset();
        EXPECT_EQ(snake->HEALTH, 200);
        EXPECT_EQ(snake->mLifeValue, 200);
        EXPECT_EQ(snake->FOG_ROUND, c.fog);
        EXPECT_EQ(snake->mCastRoundCount, c.fog - 1);
        EXPECT_EQ(snake->COVER_ROUND, c.cover);
        EXPECT_EQ(!log.lines().empty(), c.warned) << log.Dump();
        for (int32_t i = 0; i < SnakeAIHandler::MAXSHIELDS; ++i) {
            EXPECT_EQ(snake->mShields[static_cast<size_t>(i)].mIsAlive, i < c.cover) << i;
        }
    }
    // Seven shields: the seventh sits on the first; the eighth is hidden.
    MonsterRows({{BubbleType::Snake, 100, 3, 4, 7}});
    snake->Reset();
    Turn(17);
    const engine::Vector3 d = FromCentre(6) - FromCentre(0);
    EXPECT_LT(d.magnitude(), 1e-3f);
    Frames(12);
    EXPECT_EQ(snake->mShields[6].mSprite->alpha(), 1);
    EXPECT_EQ(snake->mShields[7].mSprite->alpha(), 0);

    // No shields at all: every hit counts.
    MonsterRows({{BubbleType::Snake, 100, 3, 4, 0}});
    snake->Reset();
    Shot(BubbleType::Normal, 3);
    snake->Hitted(kAttack);
    EXPECT_EQ(snake->mLifeValue, 75);
}

TEST_F(SnakeAIHandlerTest, NoShotNoHitAndDeathTakesEveryShield) {
    snake->Hitted(kAttack);
    EXPECT_EQ(snake->mLifeValue, 100) << "a hit outside a shot";
    SetAlive("000000");
    Shot(BubbleType::Normal, 3);
    for (int i = 0; i < 4; ++i) snake->Hitted(kAttack);
    EXPECT_TRUE(snake->IsDead());
    EXPECT_EQ(sounds.Count(SnakeAIHandler::kHitSound), 4);
    SetAlive("111111");
    snake->OnHitted();
    EXPECT_EQ(Alive(), "000000") << "dead, the shields go";
    snake->mCastRoundCount = 1;
    snake->SpellCast();
    EXPECT_EQ(snake->mCastRoundCount, 1) << "a dead snake's round does nothing";
}

}  // namespace
