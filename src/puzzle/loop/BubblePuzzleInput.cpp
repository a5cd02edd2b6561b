// Touch input and aiming: the touch receiver, the set-up of the aim dots on creation, the
// touch areas, the per-frame input step with its release rule, the aim direction, the
// dots and the turret, and the top panels that fade while a finger is down.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "content/PrefabPoolExtensions.h"
#include "engine/Animator.h"
#include "engine/Camera.h"
#include "engine/Time.h"
#include "puzzle/board/BubbleSprite.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/CrossBoard.h"
#include "puzzle/loop/BubbleProgress.h"
#include "puzzle/loop/BubblePuzzle.h"
#include "puzzle/loop/ItemStateHandler.h"
#include "toolkit/Camera.h"
#include "toolkit/Panel.h"
#include "toolkit/Sprite.h"
#include "ui/AnimateUpDown.h"
#include "ui/OrlUI2DParent.h"
#include "ui/OrlUIPrefs.h"
#include "ui/TouchInputProvider.h"
#include "ui/WidgetTweenExtension.h"

namespace quillon {
namespace {

// Turns touches into an aim and then a shot. The touch receiver tracks one finger and keeps its
// last position; Update reads that each frame and acts on mShooterState. In Stay, MouseTouch aims
// while the finger is down and, on release, either drops the aim or sets Move, which the next
// Update turns into a shot. The first aim dot doubles as the flag that an aim is showing.
// BubbleControlInit must have run before touches can arrive, and ConstraitTouchBoard gives the
// receiver its areas.
constexpr float kRadToDeg = 180 / std::numbers::pi_v<float>;

bool InRect(const engine::Rect& rect, const engine::Vector3& p) { return rect.Contains({p.x, p.y}); }

}  // namespace

// The touch receiver.

bool BubblePuzzle::CONTROL_T::InTouchBoard(engine::Vector2 pos) const {
    return mPuzzle && InRect(mTouchBoard, mPuzzle->ScreenPointToLocal(pos));
}

// Returns true when the touch is accepted. A second finger is accepted too, but only the first
// becomes the tracked one, as mTouchIndex must be -1 for that.
bool BubblePuzzle::CONTROL_T::OnTouchBegin(int32_t fingerId, engine::Vector2 pos) {
    if (!mPuzzle) return false;
    const engine::Vector3 q = mPuzzle->ScreenPointToLocal(pos);
    if (!InRect(mTouchArea, q)) return false;
    const engine::GameObject* selected = toolkit::Camera::selectedObject();
    // A touch on some other selected object belongs to that object; only one tagged as the tree
    // stump lets the touch through to the board.
    if (selected && !selected->CompareTag(kTreeStumpTag)) return false;
    if (mPuzzle->remainCount == 0) return false;
    mIsTouchArea = InRect(mTouchBoard, q);
    if (mTouchIndex == -1) {
        mLastPos = pos;
        mTouchIndex = fingerId;
        OnMouseButtonDown();
    }
    return true;
}

void BubblePuzzle::CONTROL_T::OnMouseButtonDown() {
    if (!mPuzzle || mPuzzle->remainCount == 0) return;
    mPuzzle->AnimateTitleBoardFade(false);
    mPuzzle->mTouchTime = 0;
    mPuzzle->StopShooterBob();
}

void BubblePuzzle::CONTROL_T::OnTouchMove(int32_t fingerId, engine::Vector2 pos) {
    if (fingerId != mTouchIndex) return;
    mIsTouchArea = InTouchBoard(pos);
    mLastPos = pos;
}

void BubblePuzzle::CONTROL_T::OnTouchEnd(int32_t fingerId, engine::Vector2 pos) {
    if (fingerId == mTouchIndex) mTouchIndex = -1;
    // Update reads this flag in the Move state, so lifting the finger outside the board takes the
    // shot back. mLastPos is left alone: the lift itself does not change the aim.
    mIsTouchArea = InTouchBoard(pos);
    if (!mPuzzle) return;
    mPuzzle->mTouchTime = 0;
    mPuzzle->StartShooterBob();
    mPuzzle->AnimateTitleBoardFade(true);
}

// Set-up.

void BubblePuzzle::BubbleWingInit() {
    mComboText = OrlUIPrefs::FindCallText(kComboControl.get(), "TEXT");
    if (engine::GameObject* gate = OrlUIPrefs::GO_FindCall_X(kComboControl.get(), "GATE")) {
        if (toolkit::Sprite* sprite = gate->GetComponent<toolkit::Sprite>()) {
            mComboGateKeeper = sprite;
            sprite->set_spriteName("FRUITS");
            sprite->MakePixelPerfect();
        }
    }
    if (engine::GameObject* progress = OrlUIPrefs::GO_FindCall_X(kComboControl.get(), "PROGRESS")) {
        mBubProgress = progress->GetComponent<BubbleProgress>();
    }
    // Each of these becomes null when its holder or the component is absent, so users have to
    // check.
    mBombItemState = kBombItemPosition ? kBombItemPosition->GetComponent<ItemStateHandler>() : nullptr;
    mRocketItemState = kRocketItemPosition ? kRocketItemPosition->GetComponent<ItemStateHandler>() : nullptr;
    mRainbowItemState = kRainbowItemPosition ? kRainbowItemPosition->GetComponent<ItemStateHandler>() : nullptr;
}

void BubblePuzzle::BubbleControlInit() {
    mTouchCtrl = std::make_unique<CONTROL_T>();
    // Set before registering, since the receiver's handlers refuse or skip their work without a
    // puzzle. The provider gets a plain pointer while mTouchCtrl owns the receiver, which must
    // therefore outlive the registration.
    mTouchCtrl->mPuzzle = this;
    TouchInputProvider::RegisterTouch(mTouchCtrl.get());

    mLeadDirections.clear();
    mLeadDirections.reserve(kAimDots);
    mDirectionCount = 0;
    for (int32_t i = 0; i < kAimDots; ++i) {
        engine::GameObject* dot = CreateGuideBall(kDIRECTION.get());
        if (dot) {
            dot->transform()->set_localPosition({});
            dot->SetActive(false);
        }
        // A dot that could not be made still takes its slot, so the list has kAimDots entries and
        // an index stays the dot's place on the line. Readers skip the empty ones.
        mLeadDirections.emplace_back(dot);
    }
    mRemainCount = OrlUIPrefs::FindCallText(kBallCount.get(), "TEXT");
    if (const toolkit::Camera* camera = OrlUI2DParent::UICamera.get()) mCam = camera->cachedCamera();
    mRadishBoard = OrlUIPrefs::GO_FindCall_X(GroundTree.get(), "RADISH");
    if (engine::GameObject* board = mRadishBoard.get()) board->SetActive(false);
    mTurretCore = OrlUIPrefs::GO_FindCall_X(TurretControl.get(), "CORE");
    if (engine::GameObject* core = mTurretCore.get()) mTurretController = core->GetComponent<engine::Animator>();
}

engine::GameObject* BubblePuzzle::CreateGuideBall(engine::GameObject* parent) {
    return PrefabPoolExtensions::SpawnGameObject(parent, kGuideBallTemplate);
}

void BubblePuzzle::ConstraitTouchBoard() {
    const CrossBoard* board = grid.get();
    if (!board || !mTouchCtrl) return;
    const engine::RectInt& area = board->mDrawArea;
    const auto x = static_cast<float>(area.xMin());
    const auto y = static_cast<float>(area.yMin());
    const auto w = static_cast<float>(area.width);
    const auto h = static_cast<float>(area.height);
    mTouchCtrl->mTouchArea = {x, y, w, h};
    // The touch area without a strip along its low-y edge. With y -400, height 800 and a strip of
    // 100, the board runs from -300 for 700 and both end at 400. A press in the strip is accepted
    // but counts as off the board, so it hides the aim instead of moving it.
    mTouchCtrl->mTouchBoard = {x, y + kTouchStripHeight, w, h - kTouchStripHeight};
}

engine::Vector3 BubblePuzzle::ScreenPointToLocal(engine::Vector2 point) const {
    const engine::Camera* camera = mCam.get();
    const engine::Vector3 w = camera ? camera->ScreenToWorldPoint({point.x, point.y, 0}) : engine::Vector3{point.x, point.y, 0};
    const engine::Transform* top = TopFrame();
    const engine::Vector3 p = top ? top->InverseTransformPoint(w) : w;
    float dy = 0;
    // Takes the board's scroll back out. If the top frame has moved down by 50 at unit scale, a
    // fixed screen point reads 50 higher inside it; dy is then 50 and the result is unchanged. The
    // touch rectangles so stay put on the screen while the board scrolls.
    if (const CrossBoard* board = grid.get(); board && top) dy = board->mDrawParentOrigPosition.y - top->localPosition().y;
    return {p.x, p.y - dy, 0};
}

// The per-frame input step.

void BubblePuzzle::Update() {
    // No input is handled while no bubbles remain, during a ball change or once the level is
    // clear; a shot waiting in Move or Park waits as well.
    if (remainCount == 0 || mBallChangeState != BallChangeState::None || IsClear(false)) return;
    const bool down = mTouchCtrl && mTouchCtrl->GetIsMouseButtonDown(0);
    switch (mShooterState) {
        case ShooterState::Stay:
            if (!mShooter) return;
            // Counts only the frames in which the aim held still; the release rule in MouseTouch
            // reads it.
            if (mShooterDirection == prevShooterDirection) mTouchTime += engine::Time::deltaTime();
            MouseTouch();
            break;
        case ShooterState::Move:
            // Move is settled in a single step: the shot goes, or the state falls back so that the
            // player can aim again.
            if (mShooter && mTouchCtrl && mTouchCtrl->mIsTouchArea) {
                Shoot();
            } else {
                mShooterState = mShooter ? ShooterState::Stay : ShooterState::None;
            }
            break;
        case ShooterState::Park:
            Park();
            break;
        case ShooterState::None:
            // A finger held down during the pending state speeds things up; otherwise a raised
            // time scale goes back to 1. A scale below 1 is not touched.
            if (mIsGameState == GAME_STATE::PENDING && down) {
                MoveFast();
            } else if (engine::Time::timeScale() > 1) {
                engine::Time::setTimeScale(1);
            }
            break;
        case ShooterState::Wait:
            break;
    }
}

// An item shooter takes precedence over the ordinary one while it is set.
BubbleWidget* BubblePuzzle::ActiveShooter() const { return mItemShooter ? mItemShooter.get() : mShooter.get(); }

void BubblePuzzle::MouseTouch() {
    CONTROL_T* touch = mTouchCtrl.get();
    if (!touch) return;
    BubbleWidget* shooter = ActiveShooter();
    const auto hide = [this] {
        DirectionActive(false, nullptr);
        GuideAreaActive(false);
    };
    if (!touch->GetIsMouseButtonUp()) {
        // Only finger 0 aims. This also covers -1, when no finger is tracked.
        if (touch->mTouchIndex != 0) return;
        if (!touch->mIsTouchArea) {
            hide();
            return;
        }
        const engine::Camera* camera = mCam.get();
        const engine::Vector2 at = touch->mLastPos;
        const engine::Vector3 t = camera ? camera->ScreenToWorldPoint({at.x, at.y, 0}) : engine::Vector3{at.x, at.y, 0};
        const engine::Vector3 muzzle = kCurrentPosition ? kCurrentPosition->transform()->position() : engine::Vector3{};
        // The direction must be set before DirectionMove, which lays out the aim from it. If the
        // touch gives no usable direction, the previous one stays in force.
        SetShooterDirection(t, muzzle);
        DirectionMove(shooter);
        return;
    }
    const engine::GameObject* first = mLeadDirections.empty() ? nullptr : mLeadDirections.front().get();
    // Hidden dots mean that no aim was showing, for instance because the finger had left the
    // board, so this release shoots nothing.
    if (!first || !first->activeSelf()) return;
    // Inside the guard time the current aim is compared with the earlier one. A larger turn than
    // the guard angle cancels the shot; a smaller one is discarded and the shot follows the
    // earlier aim. A zero vector means there is no earlier aim to compare with.
    if (prev2ShooterDirection != engine::Vector3{} && mTouchTime < kReleaseGuardTime) {
        if (GetAngle(mShooterDirection, prev2ShooterDirection) > kReleaseGuardAngle) {
            hide();
            return;
        }
        mShooterDirection = prev2ShooterDirection;
    }
    // Has to follow the rule above, which may have changed the direction: the landing cell must
    // belong to the line the shot will really take.
    if (shooter && shooter->mBubbleInfo && shooter->mBubbleInfo->t == BubbleType::Normal) SetParkingPosition(shooter);
    // Comes before the last check, so the aim disappears even when no shot follows.
    hide();
    // A shot with no landing cell of its own would land on the cell of an older aim; a
    // rocket never flies and needs none.
    const bool rocket = shooter && shooter->GetIsRocketBubble();
    if (!mParkingState.mIsParkingFound && !rocket) return;
    mShooterState = ShooterState::Move;
}

// Angles run from -180 to 180 degrees, with straight up at 90. Suppose the limits were 10 and 170:
// a touch at -4 is raised to 10, one at -175 becomes 170, and one at -40 fits neither case and
// leaves the old direction standing. A touch exactly on the start point gives 0 and is clamped
// too, so a zero vector is not normalized.
void BubblePuzzle::SetShooterDirection(const engine::Vector3& touchPos, const engine::Vector3& startPos) {
    const float dx = touchPos.x - startPos.x;
    const float dy = touchPos.y - startPos.y;
    float a = std::atan2(dy, dx) * kRadToDeg;
    bool clamped = false;
    if (std::fabs(a) < kMinAimAngle) {
        a = kMinAimAngle;
        clamped = true;
    }
    if (std::fabs(a) > kMaxAimAngle) {
        a = kMaxAimAngle;
        clamped = true;
    }
    if (a < 0) return;
    // The touch's own direction where it is not clamped: (cos a, sin a) through the
    // degrees would turn straight up into a tiny x.
    if (clamped) {
        mShooterDirection = {std::cos(a / kRadToDeg), std::sin(a / kRadToDeg), 0};
    } else {
        mShooterDirection = engine::Vector3{dx, dy, 0}.normalized();
    }
    BossAIBubble_EyeFromShoot();
}

// Both directions must be unit vectors, as the dot product is used directly as the cosine.
float BubblePuzzle::GetAngle(const engine::Vector3& direction1, const engine::Vector3& direction2) {
    // Rounding can take the product of two unit vectors just past ±1.
    const float dot = std::clamp(engine::Vector3::Dot(direction1, direction2), -1.0f, 1.0f);
    // Unclamped, a dot just above 1 would give NaN, and a comparison with NaN is false, so the
    // cancel rule in MouseTouch would not apply.
    return std::acos(dot) * kRadToDeg;
}

void BubblePuzzle::DirectionActive(bool isActive, BubbleWidget* shooter) {
    const BubbleData::Bubble* info = shooter ? shooter->mBubbleInfo.get() : nullptr;
    if (isActive) {
        // Art with no rotation points up, hence the 90: a straight-up aim gives 0, one at 45
        // degrees gives -45.
        const float r = std::atan2(mShooterDirection.y, mShooterDirection.x) * kRadToDeg - 90;
        if (info && info->t == BubbleType::Rocket) shooter->transform()->set_localEulerAngles({0, 0, r});
        if (engine::GameObject* core = mTurretCore.get()) core->transform()->set_localEulerAngles({0, 0, r});
    }
    // A negative count has to become 0 before the cast, or it would turn into a huge unsigned
    // number and light every dot.
    const auto count = static_cast<size_t>(std::clamp<int32_t>(mDirectionCount, 0, kAimDots));
    // The entry at cRandomIndex is the default look; only a normal bubble with a colour below that
    // index gets a line of its own.
    std::string_view name = BubbleSprite::mBubbleLineName[BubbleSprite::cRandomIndex];
    if (info && info->t == BubbleType::Normal && info->c >= 0 && info->c < BubbleSprite::cRandomIndex) {
        name = BubbleSprite::mBubbleLineName[static_cast<size_t>(info->c)];
    }
    for (size_t i = 0; i < mLeadDirections.size(); ++i) {
        engine::GameObject* dot = mLeadDirections[i].get();
        if (!dot) continue;
        if (i >= count) {
            dot->SetActive(false);
            continue;
        }
        if (isActive) {
            // The sprite changes only on showing. Hiding passes no shooter, and would otherwise
            // reset the dots to the default look.
            if (auto* sprite = dot->GetComponent<toolkit::Sprite>()) sprite->set_spriteName(name);
        }
        dot->SetActive(isActive);
    }
}

void BubblePuzzle::AnimateTitleBoardFade(bool isFadeIn) {
    const CrossBoard* board = grid.get();
    const engine::Transform* top = TopFrame();
    // The limit is on the squared distance, so 0.01 means the board is at least 0.1 units from its
    // original offset.
    const bool scrolled =
        board && top && (board->mDrawOrigOffset - top->localPosition()).sqrMagnitude() >= 0.01f;
    for (engine::GameObject* panelObject : {kComboControl.get(), kGoldBoard.get(), kGainStarBoard.get()}) {
        toolkit::Panel* panel = panelObject ? panelObject->GetComponent<toolkit::Panel>() : nullptr;
        if (!panel) continue;
        if (!scrolled || mIsGameState != GAME_STATE::PLAY) {
            // A running fade is killed first, or it would go on to overwrite the full alpha. This
            // path is also taken by a fade-out call when the board isn't scrolled or the game
            // isn't in play.
            tween::Tweens::Kill(panel);
            panel->set_alpha(1);
        } else if (isFadeIn) {
            WidgetTweenExtension::DOFade(panel, 1, kTitleFadeIn);
        } else {
            WidgetTweenExtension::DOFade(panel, kTitleFadeAlpha, kTitleFadeOut);
        }
    }
}

// A state of Wait is kept and the request dropped without notice, so callers can't use this to end
// a wait.
void BubblePuzzle::ExternalSetShooterState(ShooterState byState) {
    if (mShooterState != ShooterState::Wait) mShooterState = byState;
}

// Park is kept so that Update still gets to run the parking step for the shot that has arrived.
void BubblePuzzle::ExcludeParkSetShooterState(ShooterState byState) {
    if (mShooterState != ShooterState::Park) mShooterState = byState;
}

// The loaded shooter's carrier bobs while no finger is down.

void BubblePuzzle::StartShooterBob() {
    engine::GameObject* carrier = kShooterUpDown.get();
    if (!carrier) return;
    // Back to the rest position first, so the new bob doesn't start from an offset that a stopped
    // one may have left.
    carrier->transform()->set_localPosition({});
    AnimateUpDown::Create(carrier, kBobDuration, kBobDelay, {0, kBobOffset, 0});
}

void BubblePuzzle::StopShooterBob() { AnimateUpDown::Stop(kShooterUpDown.get()); }

}  // namespace quillon
