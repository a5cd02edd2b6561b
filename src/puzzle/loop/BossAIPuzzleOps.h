// The controller's board operations that monsters ask for: the colours still in play, a
// swap of two cells, the jump of a monster cell to an edge cell, the push-out around a
// monster, the bounce of a shot off a shield and the drop of what no longer hangs. Each
// takes the running controller. The drop records its call (PlaceholderLog) until the
// rotary wheels come.
#pragma once

#include "engine/Math.h"
#include "puzzle/board/CrossBoard.h"

namespace quillon {

class BubblePuzzle;
class BubbleWidget;

class BossAIPuzzleOps {
public:
    static constexpr float kSwapTime = 0.56f;
    static constexpr float kSwapArc = 40;
    static constexpr int kSwapPathResolution = 10;

    // The colours of the settled colour bubbles of the lowest rows (or the rows above);
    // the level's colour set when the board has none.
    static void BossAIBubble_GetRemainColor(const BubblePuzzle& puzzle, CrossBoard::ColorList& list);
    // Swaps the two cells in the lattice; each moves to the other's place along an arc,
    // `left` over the top, keyed by its id.
    static void BossAIBubble_Replacement(BubblePuzzle& puzzle, BubbleWidget* left, BubbleWidget* right);
    // A jump to a random free on-screen edge cell other than its own; none, it stays.
    static void BossAIBubble_Wing(BubblePuzzle& puzzle, BubbleWidget* bubbleItem);
    // Pushes the bubbles (and covers) within 4 rings out and back, the nearer further.
    static void BossAIBubble_Expo(BubblePuzzle& puzzle, BubbleWidget* bubble, float expo);
    // Out against `offset` × `offsetFloat`, then along it, then back to the cell's rest;
    // the distance is not used.
    static void SinkBounce(BubbleWidget* bubble, const engine::Vector3& offset, float offsetFloat, float distance);
    // A shot sent off the board along its direction reflected on `InNormal`, then pooled.
    static void BossAIBubble_Bouncing(BubblePuzzle& puzzle, BubbleWidget* bubble, const engine::Vector3& InNormal);
    static bool BossAIBubble_IsBoxing(int32_t t);
    // A bubble already set at `cell` flies there from `world` in state `Fly`, along a
    // path whose middle wanders a little sideways within the board's bounds.
    static void FlyToCell(BubblePuzzle& puzzle, BubbleWidget* bubble, const BlockPoint& cell,
                          const engine::Vector3& world);
    static void SetRotaryUnlinkBubbles(BubblePuzzle& puzzle);
};

}  // namespace quillon
