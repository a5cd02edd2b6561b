/*
 * Turns one SpellCast call into one turn step of the dog, which ends in a cast, a jump or nothing,
 * and plays the cast as a timed routine that recolours a bubble on the board. The step advances
 * counters kept partly in the base class, so OnDataExchange has to load them first. While the cast
 * routine lives the monster is marked as casting, which holds both counters still.
 */
#include "puzzle/board/DogAIHandler.h"

#include "app/AudioSourceMgr.h"
#include "app/CoroutineTool.h"
#include "content/PrefabPoolExtensions.h"
#include "engine/Random.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/CrossBoard.h"
#include "puzzle/loop/BossAIPuzzleOps.h"
#include "puzzle/loop/BubblePuzzle.h"
#include "toolkit/Panel.h"
#include "tween/Tweens.h"
#include "ui/PooledList.h"
#include "ui/WidgetTweenExtension.h"

namespace quillon {
namespace {

constexpr int32_t kScreenRowOffset = -2;

}  // namespace

engine::GameObject* DogAIHandler::CreateDrool(engine::GameObject* parent) {
    return PrefabPoolExtensions::SpawnGameObject(parent, kDroolTemplate);
}

void DogAIHandler::OnDataExchange() {
    const MonsterNumbers n = LoadNumbers(BubbleType::Dog, kBuiltIn);
    TakeNumbers(n);
    JUMP_ROUND = n.jumpRound;
    // Starts one short of the period, so the first advance wraps to 0 and a whole period passes
    // before a jump: with 5 the counter starts at 4, then runs 0, 1, 2, 3, 4.
    mJumpRoundCount = n.jumpRound - 1;
    set_HitRound(1);
}

void DogAIHandler::OnHitted() {
    HitFlash(kHitSound);
    // Hitted lowers the life before it calls this, so the check already counts the current hit.
    if (IsDead()) {
        mCastRoundCount = 0;
        mJumpRoundCount = 0;
    }
}

void DogAIHandler::SpellCast() {
    switch (TwoCounterTurn(JUMP_ROUND, mJumpRoundCount)) {
        case TurnAct::Cast: Cast(); break;
        case TurnAct::Jump: Jump(); break;
        case TurnAct::None: break;
    }
}

void DogAIHandler::Jump() { WingJump(kJumpSound); }

void DogAIHandler::Cast() { Restart(kDroolRoutine, CoDrool()); }

engine::Routine DogAIHandler::CoDrool() {
    if (!mAnimCtrl) co_return;
    // Declared before the drool and so destroyed after it: on an early return the drool goes back
    // to its pool before the casting flag clears.
    SpellCastScope casting(this);
    PooledObjectScope drool;
    PooledList<engine::Ref<BubbleWidget>> targets;
    co_yield CoroutineTool::waitForEndOfFrame;

    CrossBoard::BossAIBubble_PlayAnimation(mAnimCtrl.get(), "spell-", false, kSpellFps);
    co_yield CoroutineTool::waitForSeconds_0_3;

    AudioSourceMgr::PlaySound(kDroolSound, false, -1, -1, 0);
    int32_t color = 0;
    if (const BubblePuzzle* puzzle = Puzzle()) {
        PooledList<int32_t> colors;
        BossAIPuzzleOps::BossAIBubble_GetRemainColor(*puzzle, *colors);
        if (colors->Count() > 0) color = (*colors)[engine::Random::Range(0, colors->Count())];
    }
    if (const CrossBoard* board = Board()) board->GetRemainNormalBubbles(*targets, kScreenRowOffset, color, true);
    if (targets->Count() == 0) co_return;
    const engine::Ref<BubbleWidget> target = (*targets)[engine::Random::Range(0, targets->Count())];

    const BubbleWidget* cell = mBubbleParent.get();
    drool.Hold(CreateDrool(cell ? cell->mEffectBoard.get() : nullptr));
    engine::GameObject* shape = drool.get();
    if (!shape) {
        co_yield CoroutineTool::waitForSeconds_0_6;
        co_return;
    }
    engine::Transform* t = shape->transform();
    t->set_position(transform()->position());
    t->set_localPosition(t->localPosition() - engine::Vector3{0, kDroolDrop, 0});
    // A pooled drool can still have scale 2 and alpha 0 from its last flight, so both are reset.
    t->set_localScale(engine::Vector3::one());
    toolkit::Panel* panel = shape->GetComponent<toolkit::Panel>();
    if (panel) panel->set_alpha(1);
    const std::string key = WidgetTweenExtension::ObjectKey(shape);
    tween::Tweens::Kill(key);
    co_yield CoroutineTool::waitForSeconds_0_12;

    if (const BubbleWidget* aim = target.get(); aim && drool.get()) {
        tween::Sequence flight = tween::Tweens::NewSequence();
        // The growth runs from 0.1 to 0.22 seconds, inside the 0.3 second move, and the 0.42
        // second wait below outlasts both.
        flight.Append(tween::Tweens::Move(t, aim->transform()->position(), kDroolFlight))
            .Insert(kDroolGrowAt, tween::Tweens::ScaleLocal(t, kDroolScale, kDroolGrow))
            .SetId(key);
    }
    co_yield CoroutineTool::waitForSeconds_0_42;

    if (panel && drool.get()) {
        panel->set_alpha(1);
        WidgetTweenExtension::DOFade(panel, 0, kDroolFade);
    }
    if (BubbleWidget* aim = target.get()) {
        CrossBoard::CreateVaryBubble(aim, color);
        aim->AnimationWaterBombPang();
    }
    co_yield CoroutineTool::waitForSeconds_0_2;
    // The fade and the wait before this both take 0.2 seconds. The wait after it keeps the casting
    // flag set, so turn steps do nothing for another 0.6 seconds.
    drool.Recycle();
    co_yield CoroutineTool::waitForSeconds_0_6;
}

}  // namespace quillon
