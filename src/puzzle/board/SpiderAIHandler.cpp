#include "puzzle/board/SpiderAIHandler.h"

#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/CrossBoard.h"
#include "ui/PooledList.h"

namespace quillon {

void SpiderAIHandler::OnDataExchange() {
    const MonsterNumbers n = LoadNumbers(BubbleType::Spider, kBuiltIn);
    TakeNumbers(n);
    JUMP_ROUND = n.jumpRound;
    mJumpRoundCount = n.jumpRound - 1;
    set_HitRound(1);
}

void SpiderAIHandler::OnHitted() {
    HitFlash(kHitSound);
    if (IsDead()) {
        mCastRoundCount = 0;
        mJumpRoundCount = 0;
    }
}

int32_t SpiderAIHandler::RopesOnScreen() const {
    const CrossBoard* board = Board();
    if (!board) return 0;
    PooledList<engine::Ref<BubbleWidget>> ropes;
    board->GetCovers(*ropes, BubbleType::Rope, true);
    return ropes->Count();
}

void SpiderAIHandler::SpellCast() {
    // The cat's rule, but a counted hit starts the jump period over, and with the rope
    // limit on screen the cast counter is held at 0: it is put one short of wrapping, so
    // that the rule's advance lands on 0 and still compares with the period's end.
    const bool acts = !mIsSpellCast && !IsDead();
    const bool hit = acts && mBeHit;
    if (acts && !hit && RopesOnScreen() >= kRopeLimit) mCastRoundCount = FOG_ROUND - 1;
    const TurnAct act = TwoCounterTurn(JUMP_ROUND, mJumpRoundCount);
    if (hit) mJumpRoundCount = 0;
    switch (act) {
        case TurnAct::Cast: Cast(); break;
        case TurnAct::Jump: Jump(); break;
        case TurnAct::None: break;
    }
}

void SpiderAIHandler::Jump() { WingJump(kJumpSound); }

void SpiderAIHandler::Cast() { Restart(kCastRoutine, CatAIHandler::CoCover(this, kRope)); }

}  // namespace quillon
