/*
 * Keeps a monster's life and round counters and decides from them when it acts and when it dies.
 * Reset has the subclass load its numbers, then puts the body and the bar back to their starting
 * look. On a turn step a subclass asks one of the turn rules what to do, and the hit flag left by
 * Hitted takes precedence there over the counters. Once the life reaches 0, Hitted starts the
 * death routine, which returns the carrying cell to its pool.
 */
#include "puzzle/board/EntityAIHandler.h"

#include <algorithm>

#include "app/AudioSourceMgr.h"
#include "app/CoroutineTool.h"
#include "app/FWDebugUtil.h"
#include "content/PrefabPoolExtensions.h"
#include "data/MBInfoMgr.h"
#include "puzzle/board/BubbleState.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/BurningBigHandler.h"
#include "puzzle/board/CrossBoard.h"
#include "puzzle/board/KindViews.h"
#include "puzzle/loop/BossAIPuzzleOps.h"
#include "puzzle/loop/BubblePuzzle.h"
#include "ui/WidgetTweenExtension.h"

namespace quillon {
namespace {

constexpr int32_t kBarBackgroundAbove = 3;
constexpr int32_t kBarForegroundAbove = 4;
constexpr float kBodyFade = 0.3f;
const engine::Color kDeadRed{1, 0, 0, 1};  // of a hit and of the death

}  // namespace

void EntityAIHandler::PooledObjectScope::Recycle() {
    if (engine::GameObject* obj = mObj.get()) PrefabPoolExtensions::GreenRecycle(obj);
    // Emptied so that the destructor, which calls this too, does not return the same object twice.
    mObj = nullptr;
}

BubblePuzzle* EntityAIHandler::Puzzle() { return BubblePuzzle::main; }

CrossBoard* EntityAIHandler::Board() {
    BubblePuzzle* puzzle = BubblePuzzle::main;
    return puzzle ? puzzle->grid.get() : nullptr;
}

EntityAIHandler::MonsterNumbers EntityAIHandler::LoadNumbers(int32_t kind, const MonsterNumbers& defaults) {
    const mb_data_monster_list* row = mb_data_monster_list::Find(kind);
    // The defaults are returned as given, without the clamping below, so the caller must pass
    // periods of at least 1.
    if (!row) return defaults;
    MonsterNumbers n{row->health, row->CastRound, row->JumpRound, std::max(0, row->CoverCount)};
    if (n.castRound < 1 || n.jumpRound < 1) {
        FWDebugUtil::LogWarning("[EntityAIHandler] monster {0}: a period below 1 (CastRound {1}, JumpRound {2}) reads 1",
                                kind, n.castRound, n.jumpRound);
        n.castRound = std::max(1, n.castRound);
        n.jumpRound = std::max(1, n.jumpRound);
    }
    return n;
}

void EntityAIHandler::TakeNumbers(const MonsterNumbers& n) {
    HEALTH = static_cast<float>(n.health);
    mLifeValue = n.health;
    FOG_ROUND = n.castRound;
    // The first step wraps this to 0, so a full period passes before the first cast: with 3 it
    // starts at 2, then runs 0, 1, 2 and casts on the third step.
    mCastRoundCount = n.castRound - 1;
}

void EntityAIHandler::FindParts(std::string_view bodyChild) {
    mTrans = transform();
    mSprite = KindViews::PartAt<toolkit::Sprite>(gameObject(), bodyChild);
    mAnimCtrl = KindViews::PartAt<toolkit::SpriteAnimation>(gameObject(), bodyChild);
    // Taken while the body is still at rest, because Reset moves the body back to this position.
    if (toolkit::Sprite* body = mSprite.get()) mRelOffset = body->transform()->localPosition();
    CrossBoard::BossAIBubble_LockFrame(mAnimCtrl.get());
    mLifeBar = KindViews::PartAt<toolkit::ProgressBar>(gameObject(), kLifeBarPath);
}

void EntityAIHandler::ShowLifeBar(bool show) {
    toolkit::ProgressBar* bar = mLifeBar.get();
    if (!bar) return;
    bar->gameObject()->SetActive(show);
    if (show) bar->set_value(HEALTH > 0 ? static_cast<float>(mLifeValue) / HEALTH : 0.0f);
}

void EntityAIHandler::Restart(std::string_view name, engine::Routine routine) {
    StopCoroutine(name);
    StartCoroutine(name, CoroutineTool::BoostCoroutine(name, std::move(routine)));
}

void EntityAIHandler::Hitted(int32_t value) {
    if (WasAttacked()) {
        mBeHit = true;
        // Life stops at 0: a hit of 50 on a life of 30 leaves 0, not -20.
        mLifeValue = std::max(0, mLifeValue - value);
        if (toolkit::ProgressBar* bar = mLifeBar.get()) {
            bar->set_value(HEALTH > 0 ? static_cast<float>(mLifeValue) / HEALTH : 0.0f);
        }
        OnHitted();
    }
    if (mLifeValue > 0) return;
    mCastRoundCount = 0;
    ShowLifeBar(false);
    // An inactive object gets no death routine, but its life stays at 0, so the turn rules keep
    // returning None.
    if (gameObject()->activeInHierarchy()) Restart(kDeadRoutine, CoDead());
}

// With a cell, the cell's burst comes at 0.2 seconds, the sound and the fire at 0.62, and the
// recycling at 1.04, after the 0.3 second fade has ended. The cell is looked up again after a wait
// because it may be gone by then. Without a cell, OnDead follows after one second and nothing is
// recycled here.
engine::Routine EntityAIHandler::CoDead() {
    toolkit::Sprite* body = mSprite.get();
    engine::GameObject* bodyObject = body ? body->gameObject() : nullptr;
    WidgetTweenExtension::DOShakePunch(bodyObject);
    if (body) body->set_color(kDeadRed);
    if (mBubbleParent) {
        OnDeadEffect();
        co_yield CoroutineTool::waitForSeconds_0_2;
        if (BubbleWidget* cell = mBubbleParent.get()) cell->AnimationBloodFillPang();
        co_yield CoroutineTool::waitForSeconds_0_42;
        AudioSourceMgr::PlaySound(kDeadSound, false, -1, -1, 0);
        if (BurningBigHandler* fire = BurningBigHandler::CreateBurningCat(nullptr)) {
            if (const BubbleWidget* cell = mBubbleParent.get()) fire->transform()->set_position(cell->transform()->position());
            fire->transform()->set_localScale(engine::Vector3::one());
            fire->Play();
        }
        WidgetTweenExtension::DOFade(mSprite.get(), 0, kBodyFade);
        co_yield CoroutineTool::waitForSeconds_0_42;
        // Tweens on the body are stopped before the cell's object returns to the pool.
        WidgetTweenExtension::TweenKill(bodyObject);
        OnDead();
        // The monster object goes with its cell; this routine ends with it.
        if (BubbleWidget* cell = mBubbleParent.get()) PrefabPoolExtensions::GreenRecycle(cell->gameObject());
        co_return;
    }
    co_yield CoroutineTool::waitForSeconds_1;
    WidgetTweenExtension::TweenKill(bodyObject);
    OnDead();
}

EntityAIHandler::TurnAct EntityAIHandler::TwoCounterTurn(int32_t jumpRound, int32_t& jumpCount) {
    // A hit taken during a cast is not lost: mBeHit stays set and makes the jump at the first step
    // after the cast.
    if (mIsSpellCast || IsDead()) return TurnAct::None;
    if (mBeHit) {
        mBeHit = false;
        // The next advance wraps to 0, so a full jump period follows a jump caused by a hit. The
        // cast counter keeps its place.
        jumpCount = jumpRound - 1;
        return TurnAct::Jump;
    }
    // With periods 3 and 5 and both counters freshly loaded, steps 3 and 6 cast. The jump counter
    // stands still in those steps and reads 0, 1, 2, 3 in steps 1, 2, 4 and 5, fixed as 0, 1 then
    // 2, 3, so it reaches 4 and jumps in step 7.
    mCastRoundCount = (mCastRoundCount + 1) % FOG_ROUND;
    if (mCastRoundCount == FOG_ROUND - 1) return TurnAct::Cast;
    jumpCount = (jumpCount + 1) % jumpRound;
    return jumpCount == jumpRound - 1 ? TurnAct::Jump : TurnAct::None;
}

EntityAIHandler::TurnAct EntityAIHandler::OneCounterTurn() {
    if (mIsSpellCast || IsDead()) return TurnAct::None;
    if (mBeHit) {
        mBeHit = false;
        // Set to 0 rather than one short of the period, so a cast comes sooner than after a reset:
        // with 3, on the second step instead of the third.
        mCastRoundCount = 0;
        return TurnAct::Jump;
    }
    if (!mBubbleParent || CellIsFlying()) return TurnAct::None;
    mCastRoundCount = (mCastRoundCount + 1) % FOG_ROUND;
    return mCastRoundCount == FOG_ROUND - 1 ? TurnAct::Cast : TurnAct::None;
}

void EntityAIHandler::HitFlash(int32_t sound) {
    WidgetTweenExtension::DOHittedColor(mSprite.get(), kDeadRed);
    if (sound != 0) AudioSourceMgr::PlaySound(sound, false, -1, -1, 0);
}

bool EntityAIHandler::CellIsFlying() const {
    const BubbleWidget* cell = mBubbleParent.get();
    return cell && cell->mBubbleState == BubbleState::Fly;
}

void EntityAIHandler::WingJump(int32_t sound) {
    BubblePuzzle* puzzle = Puzzle();
    BubbleWidget* cell = mBubbleParent.get();
    if (!puzzle || !cell || CellIsFlying()) return;
    AudioSourceMgr::PlaySound(sound, false, -1, -1, 0);
    BossAIPuzzleOps::BossAIBubble_Wing(*puzzle, cell);
}

void EntityAIHandler::Reset() {
    // Comes first because the bar shown below is filled from the life loaded here.
    OnDataExchange();
    mIsSpellCast = false;
    mBeHit = false;
    mIsNeighborPark = false;
    if (toolkit::Sprite* body = mSprite.get()) {
        body->set_color(engine::Color{});
        body->transform()->set_localPosition(mRelOffset);
        body->transform()->set_localRotation(engine::Quaternion::identity());
    }
    ShowLifeBar(true);
    CrossBoard::BossAIBubble_LockFrame(mAnimCtrl.get());
}

void EntityAIHandler::SetSpriteDepth(int32_t v) {
    if (toolkit::Sprite* body = mSprite.get()) {
        body->set_depth(v);
        // A change of depth also clears a tint, such as the red of a hit.
        body->set_color(engine::Color{});
    }
    if (toolkit::ProgressBar* bar = mLifeBar.get()) {
        if (toolkit::Widget* back = bar->backgroundWidget.get()) back->set_depth(v + kBarBackgroundAbove);
        if (toolkit::Widget* front = bar->foregroundWidget.get()) front->set_depth(v + kBarForegroundAbove);
    }
    OnSetSpriteDepth(v);
}

void EntityAIHandler::SetNeighborPark(bool flag) {
    mIsNeighborPark = flag;
    BubbleWidget* cell = mBubbleParent.get();
    if (!cell) return;
    const BubblePuzzle* puzzle = BubblePuzzle::main;
    // A false flag, or no running puzzle, empties the reference, so the cell does not keep an
    // earlier shot.
    cell->mHitBubble = flag && puzzle ? puzzle->moveShooter : engine::Ref<BubbleWidget>();
}

int32_t EntityAIHandler::GetIsBubbleType() const {
    const BubbleWidget* cell = mBubbleParent.get();
    return cell && cell->mBubbleInfo ? cell->mBubbleInfo->t : kNoCellKind;
}

}  // namespace quillon
