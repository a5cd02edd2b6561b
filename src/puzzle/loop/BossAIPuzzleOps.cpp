/*
 * Implements the board operations through which monsters read the colours in play and exchange two
 * cells. The swap rewrites the lattice at once and then lets both bubbles fly, so the board is
 * ahead of the picture until the flights end.
 */
#include "puzzle/loop/BossAIPuzzleOps.h"

#include <array>

#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/PlaceholderLog.h"
#include "puzzle/loop/BubblePuzzle.h"
#include "tween/Tweens.h"

namespace quillon {
namespace {

void FlyAlong(BubbleWidget* bubble, const std::array<engine::Vector3, 3>& path) {
    engine::Transform* t = bubble->transform();
    // Tweens under the bubble's id are completed and the rest on its transform killed, so that
    // nothing competes with the new path.
    tween::Tweens::Complete(bubble->GameObjectUniqueIDStr);
    tween::Tweens::Kill(t);
    tween::Tweens::PathLocal(t, path, BossAIPuzzleOps::kSwapTime, tween::PathType::Linear,
                             BossAIPuzzleOps::kSwapPathResolution)
        .SetId(bubble->GameObjectUniqueIDStr);
}

}  // namespace

void BossAIPuzzleOps::BossAIBubble_GetRemainColor(const BubblePuzzle& puzzle, CrossBoard::ColorList& list) {
    if (const CrossBoard* board = puzzle.grid.get()) board->GetRemainColor(list, puzzle.mCalculateColorLineCount);
    // The list is added to, not cleared; colours a caller left in it would suppress the fallback
    // to the level's set.
    if (list.Count() > 0 || !puzzle.mCurrentLevel) return;
    for (const int32_t color : puzzle.mCurrentLevel->boardCondition.color) list.Add(color);
}

void BossAIPuzzleOps::BossAIBubble_Replacement(BubblePuzzle& puzzle, BubbleWidget* left, BubbleWidget* right) {
    CrossBoard* board = puzzle.grid.get();
    if (!board || !left || !right) return;
    const BlockPoint pL = left->GetIsPoint();
    const BlockPoint pR = right->GetIsPoint();
    board->SetRotaryToWheel(pL, right);
    board->SetRotaryToWheel(pR, left);
    const engine::Vector3 posL = left->transform()->localPosition();
    const engine::Vector3 posR = right->transform()->localPosition();
    const engine::Vector3 middle = (posL + posR) * 0.5f;
    std::array<engine::Vector3, 3>& path = BubblePuzzle::array3;
    // Between (0, 0) and (100, 0) the left bubble passes (50, 40) and the right one (50, -40), so
    // they do not meet halfway.
    path = {posL, middle + engine::Vector3{0, kSwapArc, 0}, posR};
    FlyAlong(left, path);
    path = {posR, middle - engine::Vector3{0, kSwapArc, 0}, posL};
    FlyAlong(right, path);
}

void BossAIPuzzleOps::SetRotaryUnlinkBubbles(BubblePuzzle& puzzle) {
    puzzle.SetRotaryUnlinkBubbles();
}

}  // namespace quillon
