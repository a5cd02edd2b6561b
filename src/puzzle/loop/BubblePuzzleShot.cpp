// The shot's flight: the fired bubble moves along the flight path at 90 path points a
// second, pops the pass-through collectables it meets, sounds at every wall and lands in
// its cell for the turn pump; a rocket launches its fire and lands at once.
#include <algorithm>

#include "app/AudioSourceMgr.h"
#include "app/CoroutineToolX.h"
#include "content/PrefabPoolExtensions.h"
#include "engine/Animator.h"
#include "engine/Time.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/BubblesFooter.h"
#include "puzzle/board/CrossBoard.h"
#include "puzzle/board/ItemBubbleHandler.h"
#include "puzzle/board/PlaceholderLog.h"
#include "puzzle/loop/BubblePuzzle.h"
#include "ui/PooledList.h"

namespace quillon {
namespace {

// Summed frame times meet the pace's point times up to rounding of the division.
constexpr double kPaceTolerance = 1e-6;

void Sound(int32_t id) { AudioSourceMgr::PlaySound(id, false, 0, 0, 0); }

}  // namespace

void BubblePuzzle::Shoot() {
    ++commonShootCount;
    moveShooter = UseItem() ? mItemShooter.get() : mShooter.get();
    mShooterState = ShooterState::None;
    const float n = static_cast<float>(mLeadMovePath.size());
    CoroutineToolX::X_StartBoostCoroutine(this, kCoShoot, CoShoot(n / kShotPointsPerSecond));
}

void BubblePuzzle::PopPassThrough(BubbleWidget* bubble, void (*report)(BubbleWidget*, int32_t),
                                  std::string_view name) {
    CrossBoard* board = grid.get();
    if (!board || !bubble) return;
    const BlockPoint p = bubble->GetIsPoint();
    if (BubbleWidget* cover = board->GetCover(p); cover && IsDeleteCover(cover, bubble)) {
        cover->mBubbleState = 0;
        PrefabPoolExtensions::GreenRecycle(cover->gameObject());
        board->DestroyCover(p.x, p.y);
    }
    if (board->Get(p) == bubble) board->Destroy(p.x, p.y, false);
    StartPop(name, bubble, bubble->CoAnimationOvergo(1, true, report));
}

engine::Routine BubblePuzzle::CoShoot(float parkTime) {
    if (engine::Animator* turret = mTurretController.get()) {
        turret->Rebind();
        turret->set_speed(1);
        turret->Play(kTurretShootState);
    }
    const engine::Ref<BubbleWidget> shot = moveShooter;
    // A level loaded during the flight has taken the shooter back; this shot is over.
    const uint32_t generation = mLevelGeneration;
    CrossBoard* board = grid.get();
    if (!shot || !board || !shot->mBubbleInfo) {
        mShooterState = ShooterState::Park;
        co_return;
    }
    const int32_t kind = shot->mBubbleInfo->t;
    if (kind == BubbleType::Rocket) {
        LaunchRocketShock();
        Sound(kRocketLaunchSound);
        shot->mBubbleInfo->x = -1;
        shot->mBubbleInfo->y = -1;
        mShooterState = ShooterState::Park;
        co_return;
    }
    Sound(kind == BubbleType::Bomb ? kBombLaunchSound : kind == BubbleType::Rainbow ? kRainbowLaunchSound
                                                                                  : kNormalLaunchSound);
    PooledList<engine::Ref<BubbleWidget>> collidingBubbles;
    const float length = BubblesFooter::zoom * BubblesFooter::PixelSizeF;
    const engine::Vector3 direction{mShooterDirection.x, mShooterDirection.y, 0};
    const engine::Vector3 a = direction.normalized() * length;
    shot->StartTail();
    shot->transform()->set_localScale(engine::Vector3::one());

    const auto count = static_cast<int32_t>(mLeadMovePath.size());
    const double intervalTime = count > 0 ? static_cast<double>(parkTime) / count : 0;
    double addedTime = 0;
    bool flag = false;
    for (int32_t i = 0; i < count && shot; ++i) {
        // The path may not change under a flight; a new aim waits for the landing.
        if (static_cast<size_t>(i) >= mLeadMovePath.size()) break;
        const engine::Vector3 point = mLeadMovePath[static_cast<size_t>(i)];
        shot->transform()->set_position(point);
        if (std::find(mBounceSound.begin(), mBounceSound.end(), i) != mBounceSound.end()) Sound(kWallSound);
        if (!flag) {
            engine::Vector3 p = ToTopFrame(point) - a * 0.5f;
            p.z = 0;
            engine::Vector3 q = p + a;
            q.z = 0;
            collidingBubbles->Clear();
            flag = board->GetCollidingArea(*collidingBubbles, p, q);
            for (int k = 0; k < collidingBubbles->Count(); ++k) {
                PopPassThrough((*collidingBubbles)[k].get(), &CoAnimationMatchCompleteFunc, kCoAnimationOvergo);
            }
        }
        while (addedTime + kPaceTolerance < intervalTime * i) {
            co_yield nullptr;
            if (generation != mLevelGeneration) co_return;
            addedTime += engine::Time::deltaTime();
        }
    }
    board = grid.get();
    if (!shot || !board) {
        mShooterState = ShooterState::Park;
        co_return;
    }

    if (reflectCount > kMaxReflections) {
        PrefabPoolExtensions::GreenRecycle(shot->gameObject());
        moveShooter = nullptr;
    } else {
        shot->StopTail();
        shot->transform()->set_localScale(engine::Vector3::one());
        const BlockPoint cell = mParkingState.mParkingPoint;
        BubbleWidget* there = board->Get(cell);
        if (there && (CrossBoard::IsReplaceableType(nullptr, there) || CrossBoard::IsOvergoType(nullptr, there))) {
            if (there->mBubbleInfo && there->mBubbleInfo->t != BubbleType::GhostDisable) {
                PopPassThrough(there, &CoAnimationMatch3CompleteFunc, kCoAnimationOvergoParking);
            }
            board->Set(cell, shot.get());
        } else if (there) {
            SetRotaryUnlinkHitBubble(shot.get());
            moveShooter = nullptr;
        } else {
            board->Set(cell, shot.get());
        }
    }
    mShooterState = ShooterState::Park;
}

// Stand-ins of the rules still to come.

void BubblePuzzle::ShowGuideArea(const BlockPoint& point, BubbleWidget*) {
    PlaceholderLog::Add(this, "ShowGuideArea", point.x * 1000 + point.y);
}

void BubblePuzzle::GuideAreaActive(bool isActive) { PlaceholderLog::Add(this, "GuideAreaActive", isActive); }

void BubblePuzzle::LaunchRocketShock() {
    ItemBubbleHandler* shock = ItemBubbleHandler::CreateRocketShock(kEffectBoard.get());
    if (!shock) return;
    const engine::Vector3 from = kCurrentPosition ? kCurrentPosition->transform()->position() : engine::Vector3{};
    shock->PlayRocketShock(from, mShooterDirection, kRocketShockReach);
}

}  // namespace quillon
