// The two cells of a monster's swap: the monster's cell and the other bubble take each
// other's places along the controller's arcs, the other drawn raised above its depth on
// the way. When the routine that swaps them stops before they landed, both come to rest
// at once at their new cells, the other at its own depth again.
#pragma once

#include <cstdint>

#include "engine/Object.h"

namespace quillon {

class BubblePuzzle;
class BubbleWidget;

struct SettleSwap {
    engine::Ref<BubbleWidget> own;
    engine::Ref<BubbleWidget> other;
    int32_t depth = 0;  // the other's own depth offset

    SettleSwap(BubbleWidget* ownCell, BubbleWidget* otherCell);
    ~SettleSwap();
    SettleSwap(const SettleSwap&) = delete;
    SettleSwap& operator=(const SettleSwap&) = delete;

    // Both flying, the other `raise` above its depth, their cells swapped by `puzzle`.
    void Start(BubblePuzzle& puzzle, int32_t raise);
    // Both at rest at their new cells; the other at its own depth.
    void Settle();
};

}  // namespace quillon
