// The shot's flight: the fired bubble moves along the flight path at 90 path points a
// second, pops the pass-through collectables it meets, sounds at every wall and lands in
// its cell for the turn pump; a rocket launches its fire and lands at once. Beside it,
// the booster area preview of the aimed landing cell.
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
#include "puzzle/loop/BubblePuzzle.h"
#include "puzzle/loop/GuideAreaHandler.h"
#include "ui/PooledList.h"

namespace quillon {
namespace {

// Summed frame times meet the pace's point times up to rounding of the division.
constexpr double kPaceTolerance = 1e-6;

void Sound(int32_t id) { AudioSourceMgr::PlaySound(id, false, 0, 0, 0); }

}  // namespace

// Starts the turn: counts the shot, picks the armed item or the normal ball and leaves the state
// at None for the whole flight. moveShooter has to be set before CoShoot starts, since the routine
// takes its shot from there.
void BubblePuzzle::Shoot() {
    ++commonShootCount;
    moveShooter = UseItem() ? mItemShooter.get() : mShooter.get();
    mShooterState = ShooterState::None;
    // The flight time follows from the path length: 45 points at 90 a second give 0.5 s, and an
    // empty path gives 0.
    const float n = static_cast<float>(mLeadMovePath.size());
    CoroutineToolX::X_StartBoostCoroutine(this, kCoShoot, CoShoot(n / kShotPointsPerSecond));
}

// Takes a bubble off the board at once and leaves its animation to run on alone. A deletable cover
// goes first, while its bubble still holds the cell. A null bubble or a missing board does
// nothing.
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
    // The cell is emptied only if it still holds this very bubble, so another one that has moved
    // in stays. Doing this before the pop starts lets a landing shot take the cell while the
    // animation plays.
    if (board->Get(p) == bubble) board->Destroy(p.x, p.y, false);
    StartPop(name, bubble, bubble->CoAnimationOvergo(1, true, report));
}

// Each way out sets Park, so the turn can go on, except the one for a changed level, which leaves
// the state alone because it now belongs to the new level.
engine::Routine BubblePuzzle::CoShoot(float parkTime) {
    if (engine::Animator* turret = mTurretController.get()) {
        turret->Rebind();
        turret->set_speed(1);
        turret->Play(kTurretShootState);
    }
    // A reference of its own keeps the routine on the same bubble even when moveShooter changes
    // between frames.
    const engine::Ref<BubbleWidget> shot = moveShooter;
    // A level loaded during the flight has taken the shooter back; this shot is over.
    const uint32_t generation = mLevelGeneration;
    CrossBoard* board = grid.get();
    if (!shot || !board || !shot->mBubbleInfo) {
        mShooterState = ShooterState::Park;
        co_return;
    }
    const int32_t kind = shot->mBubbleInfo->t;
    // A rocket takes no cell: its record gets -1, -1, which is no place on the board, and parkTime
    // goes unused because the state is Park before the first yield.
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
    // One probe length along the aim. Each path point is probed from half of it behind to half of
    // it ahead.
    const engine::Vector3 a = direction.normalized() * length;
    shot->StartTail();
    shot->transform()->set_localScale(engine::Vector3::one());

    const auto count = static_cast<int32_t>(mLeadMovePath.size());
    // Time between two points: 0.5 s over 45 points is about 0.0111 s. The test avoids a division
    // by zero on an empty path.
    const double intervalTime = count > 0 ? static_cast<double>(parkTime) / count : 0;
    double addedTime = 0;
    // Turns true once GetCollidingArea reports true. From then on the shot only moves and sounds,
    // though the bubbles listed by that last probe are still popped.
    bool flag = false;
    for (int32_t i = 0; i < count && shot; ++i) {
        // The path may not change under a flight; a new aim waits for the landing.
        if (static_cast<size_t>(i) >= mLeadMovePath.size()) break;
        const engine::Vector3 point = mLeadMovePath[static_cast<size_t>(i)];
        shot->transform()->set_position(point);
        // mBounceSound holds indices into the path, so the wall sound is tied to a point and is
        // not lost when a slow frame covers several points.
        if (std::find(mBounceSound.begin(), mBounceSound.end(), i) != mBounceSound.end()) Sound(kWallSound);
        if (!flag) {
            // With a length of 40 and an aim along x, a point at x = 100 is probed from 80 to 120.
            // Depth is zeroed on both ends to keep the probe flat.
            engine::Vector3 p = ToTopFrame(point) - a * 0.5f;
            p.z = 0;
            engine::Vector3 q = p + a;
            q.z = 0;
            // The list must be empty before each probe, or bubbles popped at an earlier point
            // would be popped again.
            collidingBubbles->Clear();
            flag = board->GetCollidingArea(*collidingBubbles, p, q);
            for (int k = 0; k < collidingBubbles->Count(); ++k) {
                PopPassThrough((*collidingBubbles)[k].get(), &CoAnimationMatchCompleteFunc, kCoAnimationOvergo);
            }
        }
        // Point i is due at i intervals. At 60 frames a second the sum grows by 0.0167 s while
        // points come every 0.0111 s, so about three points pass every two frames. After a long
        // frame the loop catches up without yielding, still probing each point until flag is set.
        while (addedTime + kPaceTolerance < intervalTime * i) {
            co_yield nullptr;
            // This has to be the first thing after a resume, before the shot or the board is
            // touched again.
            if (generation != mLevelGeneration) co_return;
            addedTime += engine::Time::deltaTime();
        }
    }
    // Frames have passed since the first check, so the board is fetched anew and both are tested
    // before landing.
    board = grid.get();
    if (!shot || !board) {
        mShooterState = ShooterState::Park;
        co_return;
    }

    // A shot with exactly kMaxReflections bounces still lands. Beyond that it is recycled without
    // taking a cell, and moveShooter is cleared because nothing has landed.
    if (reflectCount > kMaxReflections) {
        PrefabPoolExtensions::GreenRecycle(shot->gameObject());
        moveShooter = nullptr;
    } else {
        shot->StopTail();
        shot->transform()->set_localScale(engine::Vector3::one());
        const BlockPoint cell = mParkingState.mParkingPoint;
        BubbleWidget* there = board->Get(cell);
        // An occupant that can be replaced or passed over gives way to the shot. A GhostDisable
        // bubble, or one without a record, is overwritten without a pop.
        if (there && (CrossBoard::IsReplaceableType(nullptr, there) || CrossBoard::IsOvergoType(nullptr, there))) {
            if (there->mBubbleInfo && there->mBubbleInfo->t != BubbleType::GhostDisable) {
                // The pop must come before Set: PopPassThrough clears the cell only while the old
                // bubble is still in it.
                PopPassThrough(there, &CoAnimationMatch3CompleteFunc, kCoAnimationOvergoParking);
            }
            board->Set(cell, shot.get());
        } else if (there) {
            // The cell was chosen before the flight, and a wheel turning meanwhile can carry a
            // bubble into it. The shot then falls as a drop of one, and moveShooter is cleared
            // since it holds no cell.
            SetRotaryUnlinkHitBubble(shot.get());
            moveShooter = nullptr;
        } else {
            board->Set(cell, shot.get());
        }
    }
    // Set last, so that the cell is already filled when the state reads Park.
    mShooterState = ShooterState::Park;
}

// The booster area preview: the cells an armed booster would hit from the aimed landing
// cell, one marker on each. The marker objects are kept from one aim to the next.

void BubblePuzzle::ShowGuideArea(const BlockPoint& point, BubbleWidget* shooter) {
    // Without a board no cells are collected, so the loops below that use it never run. A null
    // shooter gives kind -1, which also leaves the list empty and recycles all markers.
    CrossBoard* board = grid.get();
    PooledList<BlockPoint> cells;
    PooledList<BlockPoint> marks;
    const int32_t kind = shooter && shooter->mBubbleInfo ? shooter->mBubbleInfo->t : -1;
    if (board) {
        switch (kind) {
            case BubbleType::Bomb:
                BubblesFooter::GetNeighbor2Points(*cells, point, 2);
                cells->Add(point);
                break;
            case BubbleType::Rainbow: {
                BubblesFooter::NeighborArray around{};
                const int32_t n = BubblesFooter::GetNeighborPoints(point, around);
                for (int32_t i = 0; i < n; ++i) {
                    const BlockPoint cell = around[static_cast<size_t>(i)];
                    BubbleWidget* bubble = board->Get(cell);
                    if (!bubble || !bubble->mBubbleInfo) continue;
                    const int32_t t = bubble->mBubbleInfo->t;
                    // These four kinds are marked on their own cell alone, while a colour
                    // neighbour brings in its whole matching group.
                    if (t == BubbleType::Copy || t == BubbleType::Spike || t == BubbleType::Pinata ||
                        t == BubbleType::SpikeEnable) {
                        cells->Add(cell);
                    } else if (CrossBoard::IsColorType(t)) {
                        // A one-coloured bubble inside an earlier group's flood floods no
                        // further than that group did.
                        if (!CrossBoard::IsTwoColor(bubble->mBubbleInfo->c) && cells->Contains(cell)) continue;
                        // A two-coloured bubble is flooded even when already listed, as its other
                        // colour may reach further cells. Repeats are dropped when marks is built.
                        const MatchWaves waves = GetColorTypeWaveMatchBubbles(false, bubble, 0);
                        for (const MatchWave& wave : waves) {
                            for (const BubbleWidget* b : wave) cells->Add({b->mBubbleInfo->x, b->mBubbleInfo->y});
                        }
                    }
                }
                break;
            }
            case BubbleType::Rocket:
                GetRocketArea(*cells);
                break;
            default:
                break;
        }
    }
    // A piece's proxies and a monster's body stand for the cell that owns them, marked once.
    for (int32_t i = 0; i < cells->Count(); ++i) {
        BlockPoint cell = (*cells)[i];
        const BubbleWidget* bubble = board->Get(cell);
        if (bubble && bubble->mBubbleInfo &&
            (CrossBoard::IsBoxingBubble(bubble->mBubbleInfo->t) || bubble->GetIsBossAIBoxing())) {
            // A bomb area touching three cells of one piece thus yields a single marker, on the
            // owner.
            cell = bubble->mBoxingPoint;
        }
        if (!marks->Contains(cell)) marks->Add(cell);
    }

    const auto count = static_cast<size_t>(marks->Count());
    // With 7 markers and 4 cells the first 3 are recycled and the rest move down to slots 0 to 3.
    // Which ones go makes no difference, because position and look are set again below.
    if (mGuideAreas.size() > count) {
        const size_t surplus = mGuideAreas.size() - count;
        for (size_t i = 0; i < surplus; ++i) {
            if (GuideAreaHandler* marker = mGuideAreas[i].get()) PrefabPoolExtensions::GreenRecycle(marker->gameObject());
        }
        mGuideAreas.erase(mGuideAreas.begin(), mGuideAreas.begin() + static_cast<std::ptrdiff_t>(surplus));
    }
    for (size_t k = 0; k < count; ++k) {
        const BlockPoint cell = (*marks)[static_cast<int32_t>(k)];
        GuideAreaHandler* marker = k < mGuideAreas.size() ? mGuideAreas[k].get() : nullptr;
        if (!marker) {
            marker = GuideAreaHandler::Create(board->gameObject());
            // Stopping here keeps slot and cell in step: skipping a failed marker would make later
            // ones append at the wrong index.
            if (!marker) break;
            marker->gameObject()->set_name(GuideAreaHandler::kName);
            if (k < mGuideAreas.size()) {
                mGuideAreas[k] = marker;
            } else {
                mGuideAreas.emplace_back(marker);
            }
        }
        engine::Transform* t = marker->transform();
        t->set_localScale(engine::Vector3::one());
        t->set_localPosition(BubblesFooter::coordinate.PuzzleToWorld(cell, true));
        const BubbleWidget* bubble = board->Get(cell);
        const BubbleData::Bubble* record = bubble ? bubble->mBubbleInfo.get() : nullptr;
        // Every branch sets the look, so a reused marker does not keep that of the previous aim.
        if (!record) {
            marker->ShowGuideAreaEmpty();
        } else if (record->t == BubbleType::Wood) {
            marker->ShowGuideArea(true);
            marker->SetWoodSprite(*record);
        } else if (record->t == BubbleType::IceCube) {
            marker->ShowGuideArea(true);
            marker->SetIceCubeSprite(*record);
        } else {
            marker->ShowGuideArea(false);
            marker->MakeSprite(*record);
        }
    }
}

// Hides or shows the markers without giving them up, so the list stays ready for the next aim.
void BubblePuzzle::GuideAreaActive(bool isActive) {
    for (const engine::Ref<GuideAreaHandler>& marker : mGuideAreas) {
        if (GuideAreaHandler* m = marker.get()) m->gameObject()->SetActive(isActive);
    }
}

// If the effect cannot be created nothing is shown, and CoShoot still parks the rocket.
void BubblePuzzle::LaunchRocketShock() {
    ItemBubbleHandler* shock = ItemBubbleHandler::CreateRocketShock(kEffectBoard.get());
    if (!shock) return;
    const engine::Vector3 from = kCurrentPosition ? kCurrentPosition->transform()->position() : engine::Vector3{};
    shock->PlayRocketShock(from, mShooterDirection, kRocketShockReach);
}

}  // namespace quillon
