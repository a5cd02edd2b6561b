// The controller's board operations that monsters ask for: the colours still in play, a
// swap of two cells, the jump of a monster cell to an edge cell, the push-out around a
// monster and the drop of what no longer hangs. Each takes the running controller and
// belongs with it; they live beside it until the monster rounds of the puzzle loop join
// them to it. The swap and the colours are whole; the jump, the push-out and the drop
// record their calls (PlaceholderLog) until then.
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
    static void BossAIBubble_Wing(BubblePuzzle& puzzle, BubbleWidget* bubbleItem);
    static void BossAIBubble_Expo(BubblePuzzle& puzzle, BubbleWidget* bubble, float expo);
    static void SetRotaryUnlinkBubbles(BubblePuzzle& puzzle);
};

}  // namespace quillon
