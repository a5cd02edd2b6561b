/*
 * Drives the cat's turn: SpellCast asks the two-counter rule whether to cast, jump or rest, and
 * OnDataExchange sets up the counter it uses. CoCover is the shared cover cast. It registers a new
 * cover on the board first and only then animates it from the monster to its cell. Two scope
 * objects, one for the casting state and one for the cover, tidy up when the routine ends early.
 */
#include "puzzle/board/CatAIHandler.h"

#include "app/AudioSourceMgr.h"
#include "app/CoroutineTool.h"
#include "engine/Random.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/BubblesFooter.h"
#include "puzzle/board/CrossBoard.h"
#include "puzzle/loop/BubblePuzzle.h"
#include "tween/Tweens.h"
#include "ui/PooledList.h"

namespace quillon {
namespace {

constexpr int32_t kScreenRowOffset = -2;

// A cover on its way to its cell, when the cast routine stops before it arrived: while
// the board still holds it there, it comes to rest at once at full size.
struct SettleCover {
    engine::Ref<BubbleWidget> cover;
    BlockPoint cell;

    // The board still holds the cover at its cell.
    bool Held() const {
        // Compares the board's cover at the cell with this one, so a cover that was removed or
        // replaced meanwhile is not touched.
        const BubblePuzzle* puzzle = BubblePuzzle::main;
        const CrossBoard* board = puzzle ? puzzle->grid.get() : nullptr;
        return cover && board && board->GetCover(cell) == cover.get();
    }
    engine::Vector3 Target() const {
        engine::Vector3 target = BubblesFooter::coordinate.PuzzleToWorld(cell, true);
        target.z = 0;
        return target;
    }
    ~SettleCover() {
        if (!Held()) return;
        BubbleWidget* laid = cover.get();
        // Killed before the pose is set, or a running flight would overwrite it on its next step.
        tween::Tweens::Kill(laid->GameObjectUniqueIDStr);
        laid->transform()->set_localPosition(Target());
        laid->transform()->set_localScale(engine::Vector3::one());
    }
};

}  // namespace

void CatAIHandler::OnDataExchange() {
    const MonsterNumbers n = LoadNumbers(BubbleType::BlackCat, kBuiltIn);
    TakeNumbers(n);
    JUMP_ROUND = n.jumpRound;
    // Starts one below the full round: a jump round of 5 gives 4.
    mJumpRoundCount = n.jumpRound - 1;
    set_HitRound(1);
}

void CatAIHandler::OnHitted() {
    HitFlash(kHitSound);
    if (IsDead()) mJumpRoundCount = 0;
}

void CatAIHandler::SpellCast() {
    switch (TwoCounterTurn(JUMP_ROUND, mJumpRoundCount)) {
        case TurnAct::Cast: Blow(); break;
        case TurnAct::Jump: Jump(); break;
        case TurnAct::None: break;
    }
}

void CatAIHandler::Jump() { WingJump(kJumpSound); }

void CatAIHandler::Blow() { Restart(kBlowRoutine, CoCover(this, kFog)); }

engine::Routine CatAIHandler::CoCover(EntityAIHandler* monster, CoverCast cast) {
    // Leaves before the casting scope opens, so a monster without an animation is not marked as
    // casting.
    if (!monster->mAnimCtrl) co_return;
    PooledList<engine::Ref<BubbleWidget>> targets;
    SpellCastScope casting(monster);
    // Declared after the casting scope and so destroyed before it: an interrupted cover is settled
    // before the cast ends.
    SettleCover settle;
    co_yield CoroutineTool::waitForEndOfFrame;

    CrossBoard::BossAIBubble_PlayAnimation(monster->mAnimCtrl.get(), "spell-", false, kSpellFps);
    co_yield CoroutineTool::waitForSeconds_0_2;

    AudioSourceMgr::PlaySound(cast.sound, false, -1, -1, 0);
    if (const CrossBoard* board = Board()) board->GetRemainCoverableBubbles(*targets, kScreenRowOffset, true);
    // Targets are gathered after the spell's wait, so the choice fits the board as it is now. An
    // empty list gives null without a draw; with 4 targets the index runs from 0 to 3.
    const BubbleWidget* target =
        targets->Count() > 0 ? (*targets)[engine::Random::Range(0, targets->Count())].get() : nullptr;
    CrossBoard* board = Board();
    if (target && board) {
        // The cell is stored along with the cover because Held and Target both work from it.
        settle.cell = target->GetIsPoint();
        settle.cover = board->CreateFogCover(settle.cell, cast.kind, cast.depth);
    }
    if (BubbleWidget* cover = settle.cover.get()) {
        engine::Transform* t = cover->transform();
        if (const BubbleWidget* cell = monster->mBubbleParent.get()) {
            t->set_localPosition(cell->transform()->localPosition() - engine::Vector3{0, kCoverDrop, 0});
        }
        t->set_localScale(engine::Vector3{cast.scale, cast.scale, 1});
        co_yield CoroutineTool::waitForSeconds_0_12;

        // The board may have dropped the cover during the 0.12 s wait; then no flight starts.
        if (settle.Held()) {
            tween::Tweens::Kill(cover->GameObjectUniqueIDStr);
            tween::Sequence flight = tween::Tweens::NewSequence();
            // Both tweens start at time 0: the fog grows from 0.56 to full size in 0.2 s and lands
            // at 0.3 s.
            flight.Append(tween::Tweens::MoveLocal(t, settle.Target(), kCoverFlight))
                .Insert(0, tween::Tweens::ScaleLocal(t, engine::Vector3::one(), kCoverGrow))
                .SetId(cover->GameObjectUniqueIDStr);
        }
    }
    // Outside the cover's branch, so a cast that found no target holds the monster too.
    co_yield CoroutineTool::waitForSeconds_0_8;
    settle.cover = nullptr;  // landed long ago; what moves it now is not this cast's
}

}  // namespace quillon
