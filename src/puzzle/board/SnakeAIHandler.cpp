/*
 * Runs the snake's shield ring, its eye and its answer to hits. OnDataExchange sets how many
 * shields are in use, and Update lays them out each frame and advances the turn. WasAttacked tests
 * the shot's line against those positions and breaks at most one shield, stamping the time;
 * SpellCast counts rounds while a shield is down and lets Cast revive the one with the oldest
 * stamp. mIsAlive and mTick link these steps, and the normals written by the layout give the
 * bounce its direction.
 */
#include "puzzle/board/SnakeAIHandler.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/AudioSourceMgr.h"
#include "app/CoroutineTool.h"
#include "app/FWDebugUtil.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "puzzle/board/BubbleState.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/BubblesFooter.h"
#include "puzzle/board/CrossBoard.h"
#include "puzzle/board/SpikePinkHandler.h"
#include "puzzle/loop/BossAIPuzzleOps.h"
#include "puzzle/loop/BubblePuzzle.h"
#include "ui/WidgetTweenExtension.h"

namespace quillon {
namespace {

constexpr float kDegToRad = std::numbers::pi_v<float> / 180;
constexpr float kShowFade = 0.1f;
constexpr float kBrokenFade = 0.12f;
constexpr float kRevivePop = 2;
const engine::Color kRed{1, 0, 0, 1};

// A point of the cells' frame with z dropped: the board is flat.
engine::Vector3 Flat(engine::Vector3 p) {
    p.z = 0;
    return p;
}

}  // namespace

void SnakeAIHandler::Awake() {
    FindParts(kBodyPath);
    if (toolkit::SpriteAnimation* anim = mAnimCtrl.get()) {
        // The prefix is set before the rebuild, because the frame list is picked by it.
        anim->namePrefix = "spell-";
        anim->RebuildSpriteList();
    }
    CrossBoard::BossAIBubble_LockFrame(mAnimCtrl.get());
    mEyeSprite = KindViews::PartAt<toolkit::Sprite>(gameObject(), kEyePath);
    mEyeCtrl = KindViews::PartAt<toolkit::SpriteAnimation>(gameObject(), kEyePath);
    CrossBoard::BossAIBubble_PlayAnimation(mEyeCtrl.get(), "eye-", true, kEyeFps);
    for (size_t i = 0; i < mShields.size(); ++i) {
        mShields[i].mSprite = KindViews::PartAt<toolkit::Sprite>(gameObject(), kShieldPaths[i]);
        mShields[i].mIsAlive = true;
        mShields[i].normal = {0, 1, 0};
    }
}

void SnakeAIHandler::Update() { TurnRing(engine::Time::deltaTime()); }

void SnakeAIHandler::TurnRing(float seconds) {
    SetShieldCircle();
    mShieldRotate += kTurnSpeed * seconds;
    // One subtraction is enough while a step stays below a full turn, which at 12 degrees a second
    // means under 30 seconds. A turn of 360.1 goes on as 0.1.
    if (mShieldRotate > 360) mShieldRotate -= 360;
}

void SnakeAIHandler::OnSetSpriteDepth(int32_t value) {
    // Depths are relative to the body's: the eye lies one above it and the shields four above, so
    // they also cover the eye.
    if (toolkit::Sprite* eye = mEyeSprite.get()) eye->set_depth(value + 1);
    for (const Shield& shield : mShields) {
        if (toolkit::Sprite* sprite = shield.mSprite.get()) sprite->set_depth(value + 4);
    }
}

void SnakeAIHandler::OnDataExchange() {
    const MonsterNumbers n = LoadNumbers(BubbleType::Snake, kBuiltIn);
    TakeNumbers(n);
    // Only eight shields exist.
    if (n.coverCount > MAXSHIELDS) {
        FWDebugUtil::LogWarning("[SnakeAIHandler] CoverCount {0} reads {1}: the snake has {1} shields", n.coverCount,
                                MAXSHIELDS);
    }
    COVER_ROUND = std::min(n.coverCount, MAXSHIELDS);
    set_HitRound(2);
    mShieldRotate = 0;
    for (int32_t i = 0; i < MAXSHIELDS; ++i) {
        Shield& shield = mShields[static_cast<size_t>(i)];
        // With a count of 3, shields 0 to 2 fade in alive, while 3 to 7 fade out and are marked
        // down. The other loops stop at COVER_ROUND, so those spares are neither hit nor revived.
        const bool used = i < COVER_ROUND;
        toolkit::Sprite* sprite = shield.mSprite.get();
        WidgetTweenExtension::DOFade(sprite, used ? 1.0f : 0.0f, kShowFade);
        if (used && sprite) sprite->set_width(kShieldWidth);
        shield.mIsAlive = used;
    }
    Restart(kBlinkRoutine, CoSnakeBlink());
}

void SnakeAIHandler::SetShieldCircle() {
    // Shield i sits at (i × 60 + turn) degrees and is turned by that angle less 90 from
    // the up vector: one sine and cosine for the first, then steps of 60 (and 30 for the
    // half angle of the turn) by rotation.
    const float a = mShieldRotate * kDegToRad;
    // A rotation about z is stored as the sine and cosine of half its angle. At a turn of 90
    // degrees the half angle is 0, so shield 0 stands unrotated at (0, 130).
    const float h = (mShieldRotate - 90) * 0.5f * kDegToRad;
    float c = std::cos(a), s = std::sin(a);
    float hc = std::cos(h), hs = std::sin(h);
    constexpr float kStepCos = 0.5f, kStepSin = 0.866025404f;          // 60 degrees
    constexpr float kHalfStepCos = 0.866025404f, kHalfStepSin = 0.5f;  // 30 degrees
    // The clamp keeps the index inside the array, whatever the public COVER_ROUND holds.
    const auto count = static_cast<size_t>(std::clamp(COVER_ROUND, 0, MAXSHIELDS));
    for (size_t i = 0; i < count; ++i) {
        Shield& shield = mShields[i];
        shield.normal = {c, s, 0};
        if (toolkit::Sprite* sprite = shield.mSprite.get()) {
            engine::Transform* t = sprite->transform();
            t->set_localPosition({kRingRadius * c, kRingRadius * s, 0});
            t->set_localRotation({0, 0, hs, hc});
        }
        // The angle-sum formulas step the pair by 60 degrees: (1, 0) becomes (0.5, 0.866). The new
        // cosine waits in `nc` because the sine line still needs the old one.
        const float nc = c * kStepCos - s * kStepSin;
        s = s * kStepCos + c * kStepSin;
        c = nc;
        const float nhc = hc * kHalfStepCos - hs * kHalfStepSin;
        hs = hs * kHalfStepCos + hc * kHalfStepSin;
        hc = nhc;
    }
}

void SnakeAIHandler::SpellCast() {
    if (mIsSpellCast || IsDead()) return;
    mBeHit = false;
    int32_t alive = 0;
    for (int32_t i = 0; i < COVER_ROUND; ++i) alive += mShields[static_cast<size_t>(i)].mIsAlive ? 1 : 0;
    // A full ring returns before the counter moves, so only rounds with a shield down count
    // towards a revival.
    if (alive == COVER_ROUND) return;
    // The count runs from 0 to FOG_ROUND - 1 and casts on the last value; FOG_ROUND must not be 0.
    // With 3, starting at 0, the second counted round casts, then every third.
    mCastRoundCount = (mCastRoundCount + 1) % FOG_ROUND;
    if (mCastRoundCount == FOG_ROUND - 1) Cast();
}

void SnakeAIHandler::Cast() {
    const uint64_t now = engine::Time::tickMs();
    int32_t pick = -1;
    int64_t longest = 0;
    for (int32_t i = 0; i < COVER_ROUND; ++i) {
        const Shield& shield = mShields[static_cast<size_t>(i)];
        if (shield.mIsAlive) continue;
        // Signed: a break time ahead of the clock is not down at all.
        const auto down = static_cast<int64_t>(now - shield.mTick);
        // At tick 5000, shields broken at 2000 and 3500 have been down 3000 and 1500, so the first
        // is picked. One broken in this very tick has 0 and is passed over.
        if (down > longest) {
            longest = down;
            pick = i;
        }
    }
    if (pick < 0) return;
    Shield& shield = mShields[static_cast<size_t>(pick)];
    shield.mIsAlive = true;
    shield.mTick = now;
    if (toolkit::Sprite* sprite = shield.mSprite.get()) {
        WidgetTweenExtension::DOFade(sprite, 1, kShowFade);
        WidgetTweenExtension::DOPopFastScale(sprite->gameObject(), kRevivePop);
    }
}

// True lets the hit hurt the snake, false means it was absorbed or does not count. Shields are
// tried in index order, so when several touch the line the lowest index breaks, not the one
// nearest the shot.
bool SnakeAIHandler::WasAttacked() {
    BubblePuzzle* puzzle = Puzzle();
    BubbleWidget* shot = puzzle ? puzzle->moveShooter.get() : nullptr;
    // A hit dealt outside a shot does not count.
    if (!shot) return false;
    const BubbleWidget* cell = mBubbleParent.get();
    // Without a cell there is no line to test.
    if (!cell || COVER_ROUND <= 0) return true;
    const bool bombOrRocket =
        cell->mBubbleState == BubbleState::BombMatch || cell->mBubbleState == BubbleState::RocketMatch;
    // Everything is measured in the frame of the cells.
    const engine::Transform* frame = cell->transform()->parent();
    const auto inFrame = [frame](const engine::Transform* t) {
        // Under the same parent the local position is already in the cells' frame; anything else,
        // such as a shield, is converted through world space.
        if (t->parent() == frame) return Flat(t->localPosition());
        return Flat(frame ? frame->InverseTransformPoint(t->position()) : t->position());
    };
    const engine::Vector3 start = inFrame(shot->transform());
    const engine::Vector3 end = Flat(cell->transform()->localPosition());
    // At scale 1 a shield blocks within 120 × 0.6 = 72 units of the line, at scale 0.5 within 36.
    // A distance exactly at the limit passes.
    const float threshold = transform()->localScale().x * static_cast<float>(kShieldWidth) * kBlockFactor;
    for (int32_t i = 0; i < COVER_ROUND; ++i) {
        const Shield& shield = mShields[static_cast<size_t>(i)];
        const toolkit::Sprite* sprite = shield.mSprite.get();
        if (!shield.mIsAlive || !sprite) continue;
        const engine::Vector3 at = inFrame(sprite->transform());
        if (BubblesFooter::GetDistancePointToLine(at, start, end) >= threshold) continue;
        // Only a shot still lying in its landing cell can fly off again; one that a match
        // has taken already is popping, and its pop hands it back to the pool.
        const CrossBoard* board = puzzle->grid.get();
        const bool landed = shot->mBubbleInfo && board && board->Get(shot->GetIsPoint()) == shot;
        if (landed && shot->mBubbleInfo->t == BubbleType::Normal) {
            // While this stays null, a further WasAttacked returns false at its first test.
            puzzle->moveShooter = nullptr;
            AudioSourceMgr::PlaySound(kBounceSound, false, -1, -1, 0);
            BossAIPuzzleOps::BossAIBubble_Bouncing(*puzzle, shot, shield.normal);
        }
        Break(i);
        return bombOrRocket;
    }
    return true;
}

void SnakeAIHandler::Break(int32_t index) {
    Shield& shield = mShields[static_cast<size_t>(index)];
    // The shield stops blocking at once, before the flash has played, and the stamp below starts
    // the down time that Cast compares.
    shield.mIsAlive = false;
    shield.mTick = engine::Time::tickMs();
    toolkit::Sprite* sprite = shield.mSprite.get();
    // A revival's pop completes the flash without this ending, so a revived shield stays.
    WidgetTweenExtension::DOHittedColor(sprite, kRed, [shown = engine::Ref<toolkit::Sprite>(sprite)] {
        WidgetTweenExtension::DOFade(shown.get(), 0, kBrokenFade);
    });
}

void SnakeAIHandler::OnHitted() {
    HitFlash(kHitSound);
    if (!IsDead()) return;
    // Death takes down the whole ring. No stamps are needed, as SpellCast does nothing for a dead
    // snake.
    for (int32_t i = 0; i < COVER_ROUND; ++i) {
        Shield& shield = mShields[static_cast<size_t>(i)];
        shield.mIsAlive = false;
        WidgetTweenExtension::DOFade(shield.mSprite.get(), 0, kShowFade);
    }
}

// Blinks after a random wait, then leaves 0.6 seconds for the frames before the next wait.
// Activity is tested only between rounds; OnDataExchange starts the routine afresh.
engine::Routine SnakeAIHandler::CoSnakeBlink() {
    while (gameObject()->activeInHierarchy()) {
        co_yield SpikePinkHandler::RandomWait();
        CrossBoard::BossAIBubble_PlayAnimation(mEyeCtrl.get(), "eye-", false, kBlinkFps);
        co_yield CoroutineTool::waitForSeconds_0_6;
    }
}

}  // namespace quillon
