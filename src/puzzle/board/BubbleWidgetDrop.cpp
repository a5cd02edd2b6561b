// The moves of a view object besides its pop: the fall off the board with its per-frame
// step and landing burst, the flight to a new cell, the shooter's scale in and out, the
// creator's flutter, the level-clear bonus shot and the shot trail. The routines run on
// the puzzle's object; the puzzle's completion decides whether the view goes back.
#include <algorithm>
#include <cmath>

#include "app/AudioSourceMgr.h"
#include "app/CoroutineTool.h"
#include "app/FPMath.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "puzzle/board/BubbleState.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/BubblesFooter.h"
#include "puzzle/board/CrossBoard.h"
#include "puzzle/board/MatchAnimationHandler.h"
#include "puzzle/board/PlaceholderLog.h"
#include "puzzle/board/TailParticleHandler.h"
#include "puzzle/loop/BubblePuzzle.h"
#include "puzzle/loop/BubbleScore.h"
#include "tween/Tweens.h"
#include "ui/WidgetTweenExtension.h"

namespace quillon {
namespace {

constexpr float kLaunchAngle = 24;  // degrees either side of straight up
constexpr float kDegToRad = 3.14159265358979f / 180;
constexpr float kEdgeLaunch = 0.72f;    // of PixWideRatio: beyond it a fall leaves towards the middle
constexpr float kTightFade = 0.01f;     // the fade of a bubble that bursts on landing
constexpr float kLooseFade = 0.3f;      // of one that does not
constexpr float kClearTargetX = 0.78f;  // of PixWideRatio
constexpr float kClearMove = 0.42f;
constexpr float kClearGrow = 0.12f;
constexpr float kClearFade = 0.1f;
constexpr float kTurretSpeed = 1.4f;
constexpr int32_t kLandingSound = 692;
constexpr int32_t kClearLaunchSound = 643;
constexpr int32_t kBoosterBonus = 2500;
constexpr int32_t kBonus = 500;
constexpr float kFlyTime = 0.6f;
constexpr int kFlyResolution = 10;
constexpr float kScaleTime = 0.3f;
constexpr float kAppearFrom = 0.1f;
constexpr float kComboTailScale = 2;
constexpr float kComboTailTime = 0.5f;
constexpr std::string_view kFly = "fly";
constexpr std::string_view kWingIdle = "wingIdle";

void Play(int32_t id) { AudioSourceMgr::PlaySound(id, false, -1, -1, 0); }

// Fades to alpha 0. A view without this sprite is skipped, so callers pass each sprite unchecked.
void Fade(toolkit::Sprite* sprite, float seconds) {
    if (sprite) WidgetTweenExtension::DOFade(sprite, 0, seconds);
}

// AnimationDropSmall asks this twice: for the water burst, once colour, ice and wood kinds have
// been taken out by its earlier branches, and for the length of the fade. A kind added here
// without a branch of its own there lands with the water burst and the short fade.
bool BurstsOnLanding(int32_t t) {
    switch (t) {
        case BubbleType::IceCube:
        case BubbleType::BoxingIceCube:
        case BubbleType::Wood:
        case BubbleType::BoxingWood:
        case BubbleType::Waterballoon:
        case BubbleType::WaterBomb:
        case BubbleType::Cloud:
        case BubbleType::WaterFog:
        case BubbleType::GhostEnable:
        case BubbleType::GhostDisable: return true;
        default: return CrossBoard::IsColorType(t);
    }
}

bool IsWing(const BubbleWidget* view) { return view->mBubbleInfo->t == BubbleType::Wing; }

}  // namespace

// One step of the fall. It runs only between InitParabola, which raises mParabolaAppear, and the
// frame in which the local height reaches mDropPostion2. CoAnimationDrop does not wait for that
// flag: it counts its own animationTime and lands the bubble when that is over.
void BubbleWidget::Update() {
    if (!mParabolaAppear || !BubblePuzzle::main) return;
    // Unscaled: a fall keeps its speed while the player fast-forwards.
    const float dt = engine::Time::unscaledDeltaTime();
    engine::Transform* t = mTrans.get();
    // The world step in the parent's frame, measured at launch: the parents of a fall
    // neither turn nor move while it runs, and walking them every frame is the step's
    // whole cost.
    engine::Vector3 at = t->localPosition();
    // The velocity is in world units, and mFallFrame turns it into the parent's. Under a parent
    // scaled by 0.5 the factor is 2, so a speed of 2 over 0.02 s moves the local position by 0.08.
    at.x += mVelocity.x * dt * mFallFrame.x;
    at.y += mVelocity.y * dt * mFallFrame.y;
    at.z = mFallFrame.z;
    t->set_localPosition(at);
    // Gravity comes off after the move, so each step uses the speed the frame began with and the
    // first one runs at full launch speed.
    mVelocity.y -= dt * mDropFall;
    if (at.y <= mDropPostion2) mParabolaAppear = false;
}

// Takes only the parent's scale and the local depth of world z 0, not its rotation, so the step
// holds for an unturned parent. Call it after the view has its parent and start position for the
// fall; a later change of either needs a new measurement.
void BubbleWidget::MeasureFallFrame() {
    engine::Transform* t = transform();
    const engine::Transform* parent = t->parent();
    if (!parent) {
        mFallFrame = {1, 1, 0};
        return;
    }
    const engine::Vector3 scale = parent->lossyScale();
    engine::Vector3 world = t->position();
    world.z = 0;
    // An axis scaled to zero gets the factor 1 instead of a division by zero.
    mFallFrame = {scale.x != 0 ? 1 / scale.x : 1, scale.y != 0 ? 1 / scale.y : 1, parent->InverseTransformPoint(world).z};
}

void BubbleWidget::InitParabola(float speed) {
    engine::Vector3 direction{0, 1, 0};
    if (!ParabolaIsLargeBubble()) {
        const float theta = engine::Random::Range(-kLaunchAngle, kLaunchAngle) * kDegToRad;
        float s = std::sin(theta);
        const float x = transform()->position().x;
        const float edge = kEdgeLaunch * BubblesFooter::PixWideRatio;
        // Near a side only the sign of the sideways part is forced, not its size, so the spread of
        // angles stays the same while the bubble heads for the middle.
        if (x < -edge) {
            s = std::fabs(s);
        } else if (x > edge) {
            s = -std::fabs(s);
        }
        direction = {s, std::cos(theta), 0};
    }
    mVelocity = direction * speed;
    MeasureFallFrame();
    // Raised last, once the velocity and the frame that Update works with are in place.
    mParabolaAppear = true;
}

// Time of a throw straight up that ends S below its start. It is back at the start height after
// 2u/g, moving down at u, and then needs (root - u)/g for the remaining h. With u 2, g 6 and h 1
// the root is 4, so the result is 0.667 + 0.333 = 1 s. A tilted launch has less upward speed and
// lands a little sooner.
float BubbleWidget::GetDropTime(float S) {
    const float u = DropSpeed0;
    const float g = DropGravity;
    // The divisor is kept at 1 or more, so an unset or tiny screen ratio cannot blow the height
    // up.
    const float h = S / std::max(1.0f, BubblesFooter::Pix2ScrHeight);
    // Below the start the root is of a negative value only past the top of the rise.
    const float root = std::sqrt(std::max(0.0f, u * u + 2 * g * h));
    // With the root clamped to zero this comes to u / g, the time to the top of the rise.
    return 2 * u / g + (root - u) / g;
}

// Waits offsetTime at position1, lets Update carry the fall for animationTime, then bursts, shows
// the points and reports. Both positions are local to the parent, and of position2 only the height
// counts, as the line where Update stops.
engine::Routine BubbleWidget::CoAnimationDrop(float offsetTime, float animationTime, engine::Vector3 position1,
                                              engine::Vector3 position2, ReturnPoint returnPoint) {
    // Running tweens end before the position is set. A move still alive would pull the view away
    // from position1 and later work against Update.
    tween::Tweens::Complete(GameObjectUniqueIDStr);
    tween::Tweens::Kill(transform());
    transform()->set_localPosition(position1);
    co_yield engine::WaitForSeconds(offsetTime);

    // Gravity and floor go in before InitParabola, which sets Update going.
    mDropFall = DropGravity;
    mDropPostion2 = position2.y;
    InitParabola(DropSpeed0);
    const BubblePuzzle* pc = BubblePuzzle::main;
    // A drop scores only while the game is started; otherwise the zero below also suppresses the
    // label and is what the callback receives. A two-colour bubble, with c of 10 or more, takes
    // the fusion drop score, but only if it came with a score at all.
    if (mDropScore > 0 && pc && pc->GetIsGameStart()) {
        if (mBubbleInfo->t == BubbleType::Normal && mBubbleInfo->c >= 10) {
            mDropScore = BubbleScore::GetDropScore(BubbleType::Fusion);
        }
    } else {
        mDropScore = 0;
    }
    co_yield engine::WaitForSeconds(animationTime);

    const int32_t t = mBubbleInfo->t;
    if (t != BubbleType::Normal && t != BubbleType::LargeBalloon) Play(kLandingSound);
    InitDropObjAI();
    InitAnimator();
    InitBubbleEtc();
    AnimationDropSmall();
    co_yield CoroutineTool::waitForSeconds_0_2;

    if (mDropScore > 0) ShowPointsLabel(mDropScore);
    co_yield CoroutineTool::waitForEndOfFrame;
    // The last act of the routine, because the completion may hand this view back to the pool.
    if (returnPoint) returnPoint(this, mDropScore);
}

void BubbleWidget::AnimationDropSmall() {
    const int32_t t = mBubbleInfo->t;
    if (CrossBoard::IsColorType(t)) {
        AnimationJuiceSmall(false, mBubbleInfo->c % 10);
    } else if (t == BubbleType::IceCube || t == BubbleType::BoxingIceCube) {
        AnimationIceCube();
    } else if (t == BubbleType::Wood || t == BubbleType::BoxingWood) {
        AnimationWood();
    } else if (BurstsOnLanding(t)) {
        AnimationWaterBombPang();
    }
    // A bubble hidden by its burst vanishes almost at once; one without a burst fades visibly.
    const float seconds = BurstsOnLanding(t) ? kTightFade : kLooseFade;
    Fade(mBubbleSprite.get(), seconds);
    Fade(mBubbleInSpr.get(), seconds);
    Fade(mBubbleSprite2.get(), seconds);
}

// Flies along three local points. Only a Wing flaps, and the 0.12 s before the path starts gives
// its animation a lead.
engine::Routine BubbleWidget::CoFly(std::array<engine::Vector3, 3> path) {
    tween::Tweens::Complete(GameObjectUniqueIDStr);
    tween::Tweens::Kill(transform());
    engine::Animator* wings = IsWing(this) ? animator.get() : nullptr;
    if (wings) wings->SetBool(kFly, true);
    co_yield CoroutineTool::waitForSeconds_0_12;

    // The path lasts kFlyTime and the wait below is a fixed 0.6 s, so the two must change
    // together. The id lets a later Complete on this view end the flight early.
    tween::Tweens::PathLocal(transform(), path, kFlyTime, tween::PathType::Linear, kFlyResolution)
        .SetId(GameObjectUniqueIDStr);
    co_yield CoroutineTool::waitForSeconds_0_6;

    // The view counts as resting only once the path is over, and its rest position is taken from
    // where it landed.
    mBubbleState = BubbleState::Stay;
    SetReStayPosition();
    // The controller may have gone back to the pool with its view meanwhile.
    if (engine::Animator* landed = IsWing(this) ? animator.get() : nullptr) {
        landed->SetBool(kFly, false);
        landed->Play(kWingIdle);
    }
    co_yield CoroutineTool::waitForEndOfFrame;
}

// Grows from a tenth of the size to the shooter's scale, overshooting slightly through OutBack
// before it settles. The callback may be empty and runs after a wait equal to kScaleTime.
engine::Routine BubbleWidget::CoAppearBubble(std::function<void()> callback, float FloatShooterScale) {
    tween::Tweens::Complete(GameObjectUniqueIDStr);
    engine::Transform* t = transform();
    t->set_localScale(engine::Vector3::one() * kAppearFrom);
    t->set_localRotation(engine::Quaternion::identity());
    tween::Tweens::ScaleLocal(t, FloatShooterScale, kScaleTime).SetEase(tween::Ease::OutBack).SetId(GameObjectUniqueIDStr);
    co_yield CoroutineTool::waitForSeconds_0_3;
    if (callback) callback();
}

// Ends with the view at a tenth of its size and still showing; whatever follows is left to the
// callback.
engine::Routine BubbleWidget::CoDisappearBubble(std::function<void()> callback) {
    tween::Tweens::Complete(GameObjectUniqueIDStr);
    tween::Tweens::ScaleLocal(transform(), kAppearFrom, kScaleTime).SetId(GameObjectUniqueIDStr);
    co_yield CoroutineTool::waitForSeconds_0_3;
    if (callback) callback();
}

// The animator is fetched again after the delay, since the view may have lost it in the meantime.
engine::Routine BubbleWidget::CoAnimationMoveCreator(float delay) {
    if (engine::Animator* wings = animator.get()) wings->SetBool(kFly, true);
    co_yield engine::WaitForSeconds(delay);
    if (engine::Animator* wings = animator.get()) wings->SetBool(kFly, false);
}

engine::Routine BubbleWidget::CoClearAnimation(int32_t efxSoundIndex, int32_t clearIndex,
                                               engine::Vector3 PixCurrentPosition, ReturnPoint returnPoint) {
    tween::Tweens::Complete(GameObjectUniqueIDStr);
    engine::Transform* t = transform();
    tween::Tweens::Kill(t);
    // With a PixWideRatio of 2 the shot ends between -1.56 and 1.56 across, at a height from 0.3
    // to 0.5.
    const float wide = kClearTargetX * BubblesFooter::PixWideRatio;
    engine::Vector3 target{engine::Random::Range(-wide, wide), 0, t->position().z};
    target.y = engine::Random::Range(0.3f, 0.5f);
    const float scale = GetIsShootScale();
    t->set_position(PixCurrentPosition);
    t->set_localScale(engine::Vector3::one() * scale);

    // Taken from the same two points as the move below, so the turret points where the shot really
    // goes.
    const engine::Vector3 heading = (target - PixCurrentPosition).normalized();
    const float angle = FPMath::GetAngle(heading.x, heading.y);
    // Without a turret its turn, its animation and the launch sound drop out, but the shot still
    // flies and scores.
    if (BubblePuzzle* pc = BubblePuzzle::main) {
        if (engine::Animator* turret = pc->mTurretController.get()) {
            if (engine::GameObject* core = pc->mTurretCore.get()) core->transform()->set_localEulerAngles({0, 0, -angle});
            turret->set_speed(kTurretSpeed);
            Play(kClearLaunchSound);
            turret->Play(BubblePuzzle::kTurretShootState);
        }
    }
    tween::Tweens::NewSequence()
        .Append(tween::Tweens::Move(t, target, kClearMove))
        .Insert(0, tween::Tweens::ScaleLocal(t, scale, kClearGrow))
        .SetId(GameObjectUniqueIDStr)
        .SetAutoKill(true);
    // As long as kClearMove, so the burst below is placed at the target the view has reached.
    co_yield CoroutineTool::waitForSeconds_0_42;

    Fade(mBubbleSprite.get(), kClearFade);
    Fade(mBubbleSprite2.get(), kClearFade);
    if (auto* burst = MatchAnimationHandler::Create(mEffectBoard.get())) {
        burst->transform()->set_position(t->position());
        burst->Play(mBubbleInfo->c);
    }
    if (efxSoundIndex > 0) Play(efxSoundIndex);
    co_yield CoroutineTool::waitForSeconds_0_2;

    // The callback gets the same number as the label, and neither depends on mDropScore.
    const int32_t points = BubblePuzzle::IsItemBubble(mBubbleInfo->t) ? kBoosterBonus : kBonus;
    ShowPointsLabel(points);
    co_yield CoroutineTool::waitForSeconds_0_42;
    if (returnPoint) returnPoint(this, points);
}

void BubbleWidget::ShowPointsLabel(int32_t points) { PlaceholderLog::Add(this, "ScoreLabel", points); }

void BubbleWidget::StartShooterComboTail() {
    // One tail per view: a second call while it exists leaves its scale and tween alone.
    if (tailParticle) return;
    TailParticleHandler* tail = TailParticleHandler::Create(gameObject());
    if (!tail) return;
    tailParticle = tail;
    engine::Transform* t = tail->transform();
    t->set_localPosition(engine::Vector3::zero());
    t->set_localScale(engine::Vector3::one());
    // No id is set on this tween, so the Complete by id in the movement routines does not cut the
    // growth short.
    tween::Tweens::ScaleLocal(t, kComboTailScale, kComboTailTime);
}

}  // namespace quillon
