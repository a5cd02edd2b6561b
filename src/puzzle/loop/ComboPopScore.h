// The score record of one level: the level score, the per-turn sums of pop and drop
// points, and the bubbles whose match pop still runs (the match step waits for that
// list to empty). A new record is made at every level start. The combos and their
// bonuses come with the scores.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"

namespace quillon {

class BubbleWidget;

class ComboPopScore {
public:
    ComboPopScore() {
        matchBubbles.reserve(kMatchCapacity);
        popComboPositions.reserve(kMatchCapacity);
        dropComboPositions.reserve(kMatchCapacity);
    }

    // The per-turn sums back to 0 at a new shot.
    void ResetTurn() {
        popScore = 0;
        dropScore = 0;
        matchBubbles.clear();
        popComboPositions.clear();
        dropComboPositions.clear();
    }

    static constexpr size_t kMatchCapacity = 64;

    int32_t score = 0;      // the level score
    int32_t popScore = 0;   // pop points of this turn
    int32_t dropScore = 0;  // drop points of this turn
    int32_t dropCount = 0;  // bubbles found floating by the latest drop
    std::vector<engine::Ref<BubbleWidget>> matchBubbles;  // pops not reported yet
    std::vector<engine::Vector3> popComboPositions;       // world positions of the scored pops
    std::vector<engine::Vector3> dropComboPositions;      // label positions of this turn's falls
};

}  // namespace quillon
