/*
 * Plays a tree that takes hold of coverable bubbles around it and is hurt when a held one is
 * matched. SpellCast counts turns and starts CoTreeAnimation, which gathers the neighbours and
 * passes one to Grab. A hold is recorded on both sides, in the hand's mGrab and in the bubble's
 * mBossAIObj; the handlers for a matched bubble, a dropped bubble and the tree's death free the
 * hands again.
 */
#include "puzzle/board/TreeDemonAIHandler.h"

#include <cmath>
#include <string>

#include "app/AudioSourceMgr.h"
#include "app/CoroutineTool.h"
#include "app/FWDebugUtil.h"
#include "app/GameDefine.h"
#include "engine/Random.h"
#include "puzzle/board/BubbleState.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/BubblesFooter.h"
#include "puzzle/board/Coordinate.h"
#include "puzzle/board/CrossBoard.h"
#include "puzzle/loop/BossAIPuzzleOps.h"
#include "puzzle/loop/BubblePuzzle.h"
#include "tween/Tweens.h"
#include "ui/PooledList.h"
#include "ui/WidgetTweenExtension.h"

namespace quillon {
namespace {

constexpr float kHandFade = 0.1f;
constexpr float kEyeRedTime = 0.12f;
constexpr float kSquash = 0.6f, kSquashTime = 0.1f;
constexpr float kStretch = 1.2f, kStretchTime = 0.12f;
constexpr float kRestTime = 0.2f;
// A tree scale smaller than this counts as zero, so Grab does not divide by it.
constexpr float kScaleEpsilon = 1e-6f;
constexpr float kRad2Deg = 57.29578f;
const engine::Color kRed{1, 0, 0, 1};

}  // namespace

TreeDemonAIHandler::TreeDemonAIHandler() {
    // The index stays with the hand: Awake builds the arm's path from it, and the callback in
    // OnMatchHitted finds the hand again by it.
    for (int32_t i = 0; i < MAX_GRABS; ++i) mTreeGrabs[static_cast<size_t>(i)].mIndex = i;
}

void TreeDemonAIHandler::Awake() {
    FindParts(kBodyPath);
    int32_t missing = 0;
    for (TreeAIGrab& hand : mTreeGrabs) {
        // The template counts from 1, so hand 0 looks for "/Size-1/Hip" below kHandsPath.
        const std::string path = std::string(kHandsPath) + "/Size-" + std::to_string(hand.mIndex + 1) + "/Hip";
        hand.mSprite = KindViews::PartAt<LazyTexture>(gameObject(), path);
        hand.mGrab = nullptr;
        if (LazyTexture* arm = hand.mSprite.get()) {
            arm->set_width(kHandWidth);
        } else {
            ++missing;
        }
    }
    // The hands still hold and count without their arms; only the arms are not drawn.
    if (missing > 0) {
        FWDebugUtil::LogWarning("[TreeDemonAIHandler] {0} of the {1} hands are missing from {2}", missing, MAX_GRABS,
                                kTemplate);
    }
    mEye = KindViews::PartAt<LazyTexture>(gameObject(), kEyePath);
    mEye2 = KindViews::PartAt<LazyTexture>(gameObject(), kPupilPath);
}

void TreeDemonAIHandler::OnSetSpriteDepth(int32_t value) {
    for (TreeAIGrab& hand : mTreeGrabs) {
        // With `value` 10 the arms get 9, the eye 11 and the pupil 12, which keeps the pupil over
        // the eye and the arms below both.
        if (LazyTexture* arm = hand.mSprite.get()) arm->set_depth(value - 1);
    }
    if (LazyTexture* eye = mEye.get()) eye->set_depth(value + 1);
    if (LazyTexture* pupil = mEye2.get()) pupil->set_depth(value + 2);
}

void TreeDemonAIHandler::OnDataExchange() {
    const MonsterNumbers n = LoadNumbers(BubbleType::Tree, kBuiltIn);
    TakeNumbers(n);
    // The loaded cover count is the number of held bubbles at which SpellCast stops casting.
    GRABS_ROUND = n.coverCount;
    set_HitRound(kRings);
    mCanBeHitted = false;
    // OnDeadEffect turns the eye red, so a reused tree needs its colour set anew.
    if (LazyTexture* eye = mEye.get()) eye->set_color(engine::Color{});
    if (LazyTexture* pupil = mEye2.get()) pupil->set_color(engine::Color{});
    for (TreeAIGrab& hand : mTreeGrabs) {
        // A pooled tree comes back with the hands of its last board; a bubble that no
        // longer names this tree as its holder is not held any more.
        const BubbleWidget* held = hand.mGrab.get();
        if (held && held->mBossAIObj.get() != this) hand.mGrab = nullptr;
        if (LazyTexture* arm = hand.mSprite.get()) {
            // Killed first, since a width or fade tween still running would write over the values
            // set next.
            tween::Tweens::Kill(arm);
            arm->set_alpha(1);
            arm->set_width(kHandWidth);
        }
    }
}

bool TreeDemonAIHandler::WasAttacked() {
    const BubbleWidget* cell = mBubbleParent.get();
    // A bomb or rocket match on the tree's own cell counts as an attack even while mCanBeHitted is
    // false.
    const bool special =
        cell && (cell->mBubbleState == BubbleState::BombMatch || cell->mBubbleState == BubbleState::RocketMatch);
    return mCanBeHitted || special;
}

int32_t TreeDemonAIHandler::HoldingCount() const {
    int32_t n = 0;
    for (const TreeAIGrab& hand : mTreeGrabs) {
        if (hand.mGrab) ++n;
    }
    return n;
}

void TreeDemonAIHandler::SpellCast() {
    if (mIsSpellCast || IsDead()) return;
    // The flag is used up by one bounce. It is handled before the holding limit, so a tree with
    // full hands still bounces.
    if (mIsNeighborPark) {
        mIsNeighborPark = false;
        if (mBubbleParent) BounceExpo();
    }
    // Returning here leaves the counter where it stood, and it goes on from there once a hand is
    // free.
    if (HoldingCount() >= GRABS_ROUND) return;
    // With FOG_ROUND 3 the counter runs 1, 2, 0 and casts at 2, once in three counted turns.
    // FOG_ROUND must not be 0, as it is the divisor.
    mCastRoundCount = (mCastRoundCount + 1) % FOG_ROUND;
    if (mCastRoundCount == FOG_ROUND - 1) Cast();
}

void TreeDemonAIHandler::BounceExpo() {
    BubbleWidget* cell = mBubbleParent.get();
    if (!cell) return;
    if (BubblePuzzle* puzzle = Puzzle()) BossAIPuzzleOps::BossAIBubble_Expo(*puzzle, cell, kExpo);
    const std::string& key = cell->GameObjectUniqueIDStr;
    // A bounce still running is brought to its end before the scale is read. Read in the middle of
    // a squash, a scale of 1 could be taken as 0.6, and the new bounce would then leave the cell
    // at that size.
    tween::Tweens::Complete(key, false);
    engine::Transform* t = cell->transform();
    tween::Tweens::Kill(t);
    const engine::Vector3 s = t->localScale();
    tween::Sequence squash = tween::Tweens::NewSequence();
    // A cell of scale 1 goes to 0.6, 1.2 and back to 1 in 0.42 s. The id set at the end is the key
    // that the next bounce completes.
    squash.Append(tween::Tweens::ScaleLocal(t, s * kSquash, kSquashTime))
        .Append(tween::Tweens::ScaleLocal(t, s * kStretch, kStretchTime))
        .Append(tween::Tweens::ScaleLocal(t, s, kRestTime))
        .SetId(key);
}

void TreeDemonAIHandler::Cast() {
    if (!Puzzle() || !mBubbleParent) return;
    Restart(kGrabRoutine, CoTreeAnimation());
}

// `bubble` must not be null. The first free hand takes it, and true means the hold is recorded,
// even if there is no cell or arm to draw it with. False leaves the bubble untouched.
bool TreeDemonAIHandler::Grab(BubbleWidget* bubble) {
    TreeAIGrab* hand = nullptr;
    for (TreeAIGrab& h : mTreeGrabs) {
        if (!h.mGrab) {
            hand = &h;
            break;
        }
    }
    if (!hand) return false;
    bubble->mBossAIObj = this;
    hand->mGrab = bubble;
    const BubbleWidget* cell = mBubbleParent.get();
    LazyTexture* arm = hand->mSprite.get();
    if (!cell || !arm) return true;
    const engine::Vector3 from = BubblesFooter::coordinate.PuzzleToWorld(cell->GetIsPoint(), true);
    const engine::Vector3 to = BubblesFooter::coordinate.PuzzleToWorld(bubble->GetIsPoint(), true);
    const engine::Vector3 d = (to - from).normalized();
    const float sx = transform()->localScale().x;
    // Turns world lengths into the tree's local units, in which the arm's width is set. At scale
    // 0.5 k is 2, so a bubble size of 1 and a distance of 2 give a reach of 2 * 0.5 + 2 * 2 = 5.
    const float k = std::abs(sx) < kScaleEpsilon ? 0.0f : 1 / sx;
    // From the tree's centre to the far edge of the bubble.
    const float reach = std::floor(k * Coordinate::SizeX() * 0.5f + k * (to - from).magnitude());
    WidgetTweenExtension::DOSpriteWidth(arm, reach, kReachTime);
    // The angle is measured from +x: a bubble to the right gives 0 degrees and one straight above
    // gives 90, so an arm without rotation has to point right.
    arm->transform()->set_localRotation(engine::Quaternion::Euler(0, 0, std::atan2(d.y, d.x) * kRad2Deg));
    return true;
}

engine::Routine TreeDemonAIHandler::CoTreeAnimation() {
    if (!mAnimCtrl) co_return;
    SpellCastScope casting(this);
    co_yield CoroutineTool::waitForEndOfFrame;
    CrossBoard::BossAIBubble_PlayAnimation(mAnimCtrl.get(), "spell-", false, kSpellFps);
    co_yield CoroutineTool::waitForSeconds_0_2;
    // A tree that died meanwhile takes nothing: its hands were let go for good.
    if (!IsDead()) {
        PooledList<engine::Ref<BubbleWidget>> candidates;
        {
            PooledList<BlockPoint> points;
            const CrossBoard* board = Board();
            const BubbleWidget* cell = mBubbleParent.get();
            if (board && cell) BubblesFooter::GetNeighbor2Points(*points, cell->GetIsPoint(), kRings);
            for (int i = 0; board && i < points->Count(); ++i) {
                BubbleWidget* bubble = board->Get((*points)[i]);
                // A bubble this tree already holds is passed over, or it would fill a second hand
                // and count twice in HoldingCount.
                if (!bubble || bubble->mBossAIObj.get() == this) continue;
                if (CrossBoard::IsCoverableColorType(bubble->mBubbleInfo->t)) candidates->Add(bubble);
            }
        }
        if (candidates->Count() > 0) {
            AudioSourceMgr::PlaySound(kGrabSound, false, -1, -1, 0);
            // With every hand holding (a cover count above the hands) nothing is taken.
            if (BubbleWidget* bubble = (*candidates)[engine::Random::Range(0, candidates->Count())].get()) Grab(bubble);
        }
    }
    // Keeps the casting scope alive for one more second, whether or not a bubble was taken.
    co_yield CoroutineTool::waitForSeconds_1;
}

// Frees the hand's side only, leaving the bubble's mBossAIObj as it is. The arm snaps back at
// once, unlike the slow withdrawal in OnMatchHitted.
void TreeDemonAIHandler::Release(TreeAIGrab& hand) {
    hand.mGrab = nullptr;
    if (LazyTexture* arm = hand.mSprite.get()) {
        tween::Tweens::Kill(arm);
        arm->set_width(kHandWidth);
    }
}

void TreeDemonAIHandler::OnMatchHitted(BubbleWidget* bubble) {
    AudioSourceMgr::PlaySound(kHeldPopSound, false, -1, -1, 0);
    TreeAIGrab* hand = nullptr;
    for (TreeAIGrab& h : mTreeGrabs) {
        if (h.mGrab.get() == bubble) {
            hand = &h;
            break;
        }
    }
    if (!hand || !bubble) return;
    mIsNeighborPark = false;
    // Raised just for this call, so that WasAttacked answers true while the held bubble's hit is
    // dealt, and lowered right after it.
    mCanBeHitted = true;
    Hitted(GameDefine::attackSpin());
    mCanBeHitted = false;
    LazyTexture* arm = hand->mSprite.get();
    // Without an arm there is no colour tween to free the hand at its end, so it is freed here.
    if (!arm) {
        hand->mGrab = nullptr;
        return;
    }
    WidgetTweenExtension::DOSpriteWidth(arm, kHandWidth, kWithdrawTime);
    // Red at the arm's own alpha: an arm hidden by the death stays hidden.
    const engine::Color red{kRed.r, kRed.g, kRed.b, arm->alpha()};
    const int32_t index = hand->mIndex;
    // The hand goes on counting as holding until this callback runs. The tree is captured as a Ref
    // and the hand by index, so a tree that has gone by then is noticed before its hands are
    // touched.
    WidgetTweenExtension::DOHittedColor(arm, red,
                                        [self = engine::Ref<TreeDemonAIHandler>(this), index,
                                         held = engine::Ref<BubbleWidget>(bubble)] {
                                            TreeDemonAIHandler* tree = self.get();
                                            if (!tree) return;
                                            TreeAIGrab& h = tree->mTreeGrabs[static_cast<size_t>(index)];
                                            // The hand may have been emptied and have taken
                                            // another bubble during the flash; that newer hold
                                            // must stay.
                                            if (h.mGrab == held) h.mGrab = nullptr;
                                        });
}

void TreeDemonAIHandler::OnHeldDropped(BubbleWidget* bubble) {
    for (TreeAIGrab& hand : mTreeGrabs) {
        // A null bubble has to be ruled out first, as it would compare equal to an empty hand.
        if (bubble && hand.mGrab.get() == bubble) {
            Release(hand);
            return;
        }
    }
}

void TreeDemonAIHandler::OnHitted() {
    HitFlash(0);
    if (!IsDead()) return;
    for (TreeAIGrab& hand : mTreeGrabs) {
        if (LazyTexture* arm = hand.mSprite.get()) WidgetTweenExtension::DOFade(arm, 0, kHandFade);
        // Cleared only where the bubble still names this tree, so a hold that has passed to
        // another holder is kept.
        if (BubbleWidget* held = hand.mGrab.get(); held && held->mBossAIObj.get() == this) held->mBossAIObj = nullptr;
        hand.mGrab = nullptr;
    }
}

void TreeDemonAIHandler::OnDeadEffect() {
    for (TreeAIGrab& hand : mTreeGrabs) {
        // Hides the arms outright, however far the fade from OnHitted has come; OnDataExchange
        // sets them back to full alpha for the next use.
        if (LazyTexture* arm = hand.mSprite.get()) arm->set_alpha(0);
    }
    WidgetTweenExtension::DOColor(mEye.get(), kRed, kEyeRedTime);
    BubblePuzzle* puzzle = Puzzle();
    if (BubbleWidget* cell = mBubbleParent.get(); puzzle && cell) puzzle->BossAIBubble_DeadGrid(cell);
}

void TreeDemonAIHandler::OnDead() {
    mIsNeighborPark = false;
    BubblePuzzle* puzzle = Puzzle();
    // Only a puzzle that reports itself clear switches over to the clear pump, which is reset
    // before it becomes the current one so that it starts afresh.
    if (!puzzle || !puzzle->IsClear(false)) return;
    puzzle->mClearPump.ResetPump();
    puzzle->mCurrentPump = &puzzle->mClearPump;
}

void TreeDemonAIHandler::SetEyePosition(const engine::Vector3& direction) {
    if (LazyTexture* pupil = mEye2.get()) {
        // A unit direction puts the pupil on an ellipse with kPupilRange as its half-axes: (1, 0)
        // moves it the full x range. The direction is not normalised here, so a longer one carries
        // the pupil further out.
        pupil->transform()->set_localPosition({kPupilRange.x * direction.x, kPupilRange.y * direction.y, 0});
    }
}

}  // namespace quillon
