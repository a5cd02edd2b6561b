/*
 * Drives the owl's shield through a few flags that are set between turns and used up in SpellCast.
 * OwlAIBoardAttach claims nearby bubbles by writing this owl into their mBossAIObj, and
 * OnMatchHitted records a pop in mBeOwlHit. The next SpellCast then either closes the shield after
 * a hit, punches and opens it after a pop, or just bounces, and claims bubbles again. WasAttacked
 * reads the resulting mCanBeHitted, and the stun stars are held in mOwlStunHit until a hit is
 * handled or the owl dies.
 */
#include "puzzle/board/OwlAIHandler.h"

#include "app/AudioSourceMgr.h"
#include "content/PrefabPoolExtensions.h"
#include "puzzle/board/BoxingCrashHandler.h"
#include "puzzle/board/BubbleState.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/BubblesFooter.h"
#include "puzzle/board/CrossBoard.h"
#include "puzzle/loop/BossAIPuzzleOps.h"
#include "puzzle/loop/BubblePuzzle.h"
#include "tween/Tweens.h"
#include "ui/PooledList.h"
#include "ui/WidgetTweenExtension.h"

namespace quillon {
namespace {

constexpr int32_t kRings = 2;

}  // namespace

void OwlAIHandler::OnDataExchange() {
    TakeNumbers(LoadNumbers(BubbleType::Owl, kBuiltIn));
    mOwlStunHit = nullptr;
    mCanBeHitted = false;
    mBeOwlHit = false;
    mBeHit = false;
    mIsNeighborPark = false;
    set_HitRound(2);
}

// Not a pure query: a shielded owl with mIsNeighborPark set also claims the free bubbles around
// it. A bomb or rocket match counts as an attack without opening the shield.
bool OwlAIHandler::WasAttacked() {
    const BubbleWidget* cell = mBubbleParent.get();
    const bool special =
        cell && (cell->mBubbleState == BubbleState::BombMatch || cell->mBubbleState == BubbleState::RocketMatch);
    if (mIsNeighborPark && !mCanBeHitted && !special) OwlAIBoardAttach();
    return mCanBeHitted || special;
}

void OwlAIHandler::OwlAIBoardAttach() {
    const CrossBoard* board = Board();
    const BubbleWidget* cell = mBubbleParent.get();
    if (!board || !cell) return;
    PooledList<BlockPoint> points;
    BubblesFooter::GetNeighbor2Points(*points, cell->GetIsPoint(), kRings);
    for (int i = 0; i < points->Count(); ++i) {
        BubbleWidget* bubble = board->Get((*points)[i]);
        // A bubble that already has an owner keeps it, so the first monster to claim it wins and
        // repeated calls change nothing for bubbles already held.
        if (!bubble || bubble->GetIsBossAIBoxing() || bubble->mBossAIObj) continue;
        bubble->mBossAIObj = this;
    }
}

void OwlAIHandler::RecycleStunStars() {
    if (engine::GameObject* stars = mOwlStunHit.get()) PrefabPoolExtensions::GreenRecycle(stars);
    // Must be emptied, since OwlBoxingStunShock spawns no stars while this is set.
    mOwlStunHit = nullptr;
}

void OwlAIHandler::OnHitted() {
    HitFlash(0);
    // SpellCast returns early for a dead owl and would never reach its own recycle, so the stars
    // have to go here.
    if (IsDead()) RecycleStunStars();
}

// Drops whatever was recorded for this turn without playing it, and closes the shield.
void OwlAIHandler::SkipCast() {
    if (mIsSpellCast || IsDead()) return;
    mBeOwlHit = false;
    mCanBeHitted = false;
    mBeHit = false;
    mIsNeighborPark = false;
}

void OwlAIHandler::SpellCast() {
    if (!mBubbleParent || mIsSpellCast || IsDead()) return;
    // Tested first, so when a hit and a pop fall in the same step the shield closes and the pop is
    // discarded with it.
    if (mBeHit) {
        AudioSourceMgr::PlaySound(kTurnSound, false, -1, -1, 0);
        mBeHit = false;
        mBeOwlHit = false;
        mCanBeHitted = false;
        if (toolkit::SpriteAnimation* anim = mAnimCtrl.get()) {
            anim->namePrefix = "idle-";
            anim->RebuildSpriteList();
        }
        CrossBoard::BossAIBubble_LockFrame(mAnimCtrl.get());
        RecycleStunStars();
    } else if (mBeOwlHit) {
        AudioSourceMgr::PlaySound(kTurnSound, false, -1, -1, 0);
        mBeOwlHit = false;
        OwlBoxingShockTrail();
        // An owl that is already open punches again but does not restart its "spell-" animation.
        if (!mCanBeHitted) {
            CrossBoard::BossAIBubble_PlayAnimation(mAnimCtrl.get(), "spell-", false, kSpellFps);
            mCanBeHitted = true;
        }
    } else if (mIsNeighborPark) {
        BounceExpo();
    }
    // Runs after every branch, to claim bubbles that have become free or arrived nearby since the
    // last step.
    OwlAIBoardAttach();
}

void OwlAIHandler::BounceExpo() {
    BubbleWidget* cell = mBubbleParent.get();
    if (!cell) return;
    engine::Transform* t = transform();
    tween::Tweens::Kill(t);
    if (BubblePuzzle* puzzle = Puzzle()) BossAIPuzzleOps::BossAIBubble_Expo(*puzzle, cell, kExpo);
    const std::string key = WidgetTweenExtension::ObjectKey(gameObject());
    tween::Tweens::Complete(key);
    const engine::Vector3 s = t->localScale();
    tween::Sequence squash = tween::Tweens::NewSequence();
    // The last step returns to the scale read above, so the size does not drift. From scale 1 it
    // goes to 0.6, 1.2 and back to 1 in 0.1 + 0.12 + 0.2 = 0.42 s.
    squash.Append(tween::Tweens::ScaleLocal(t, s * 0.6f, 0.1f))
        .Append(tween::Tweens::ScaleLocal(t, s * 1.2f, 0.12f))
        .Append(tween::Tweens::ScaleLocal(t, s, 0.2f))
        .SetId(key);
}

// Negative `cells` gives a point below the centre. The offset is added before the transform, so it
// follows the board's scale. The cell is used unchecked: callers must test mBubbleParent first.
engine::Vector3 OwlAIHandler::AboveCell(float cells) const {
    const BubbleWidget* cell = mBubbleParent.get();
    engine::Vector3 p = BubblesFooter::coordinate.PuzzleToWorld(cell->GetIsPoint(), true);
    p.y += cells * BubblesFooter::PixelSizeF;
    const engine::Transform* boardSpace = cell->transform()->parent();
    return boardSpace ? boardSpace->TransformPoint(p) : p;
}

void OwlAIHandler::OwlBoxingShockTrail() {
    const BubbleWidget* cell = mBubbleParent.get();
    if (!cell) return;
    if (BoxingCrashHandler* punch = BoxingCrashHandler::CreateBoxingShock(cell->mEffectBoard.get())) {
        punch->transform()->set_position(engine::Vector3::zero());
        punch->transform()->set_localScale(engine::Vector3::one());
        // Runs upward, from 0.75 to 0.5 of a cell below the owl's centre.
        punch->PlayBoxingShock(AboveCell(-kPunchFrom), AboveCell(-kPunchTo));
    }
    const std::string key = WidgetTweenExtension::ObjectKey(gameObject());
    tween::Tweens::Complete(key);
    tween::Sequence hop = tween::Tweens::NewSequence();
    hop.AppendInterval(0.1f)
        .Append(WidgetTweenExtension::Bounce(gameObject(), kHop, 1, 0.2f))
        .InsertCallback(0.3f,
                        [owl = engine::Ref<OwlAIHandler>(this)] {
                            if (OwlAIHandler* self = owl.get()) self->OwlBoxingStunShock();
                        })
        .SetId(key);
}

void OwlAIHandler::OwlBoxingStunShock() {
    const BubbleWidget* cell = mBubbleParent.get();
    // Allows one set of stars at a time, so a repeated punch does not stack them.
    if (!cell || mOwlStunHit) return;
    BoxingCrashHandler* stars = BoxingCrashHandler::CreateStunShock(cell->mEffectBoard.get());
    if (!stars) return;
    stars->transform()->set_position(AboveCell(kStunAbove));
    stars->PlayStunShock();
    mOwlStunHit = stars->gameObject();
}

}  // namespace quillon
