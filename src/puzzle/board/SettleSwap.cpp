/*
 * Holds two cells for the length of a swap: Start raises one and hands both to the controller,
 * Settle puts them to rest. The destructor covers an early stop by killing the tweens and
 * settling.
 */
#include "puzzle/board/SettleSwap.h"

#include "puzzle/board/BubbleState.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/loop/BossAIPuzzleOps.h"
#include "tween/Tweens.h"

namespace quillon {

// The depth is read here, before Start raises it, so that Settle can restore it.
SettleSwap::SettleSwap(BubbleWidget* ownCell, BubbleWidget* otherCell)
    : own(ownCell), other(otherCell), depth(otherCell ? otherCell->mDepthOffset : 0) {}

SettleSwap::~SettleSwap() {
    // The tweens die before Settle, otherwise they could pull the cells away from their rest
    // positions again.
    if (BubbleWidget* cell = own.get()) tween::Tweens::Kill(cell->GameObjectUniqueIDStr);
    if (BubbleWidget* moved = other.get()) tween::Tweens::Kill(moved->GameObjectUniqueIDStr);
    Settle();
}

void SettleSwap::Start(BubblePuzzle& puzzle, int32_t raise) {
    BubbleWidget* cell = own.get();
    BubbleWidget* moved = other.get();
    if (!cell || !moved) return;
    moved->SetDepthOffset(depth + raise);
    moved->ParentHasChanged();
    moved->mBubbleState = BubbleState::Fly;
    cell->mBubbleState = BubbleState::Fly;
    BossAIPuzzleOps::BossAIBubble_Replacement(puzzle, cell, moved);
}

void SettleSwap::Settle() {
    if (BubbleWidget* cell = own.get()) {
        cell->SetReStayPosition();
        cell->ParentHasChanged();
    }
    if (BubbleWidget* moved = other.get()) {
        moved->SetReStayPosition();
        moved->SetDepthOffset(depth);
        moved->ParentHasChanged();
    }
    // With both references cleared, a later Settle, the destructor's included, does nothing.
    own = nullptr;
    other = nullptr;
}

}  // namespace quillon
