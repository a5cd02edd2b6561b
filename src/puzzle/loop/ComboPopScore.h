// The score record of one level: the level score, the stars reached, the two combo
// counters, the per-turn sums of pop and drop points with their label positions, and the
// bubbles whose match pop still runs (the match step waits for that list to empty). A
// new record is made at every level start.
#pragma once

#include <array>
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
    void InitComboScore() {
        popScore = 0;
        dropScore = 0;
        matchBubbles.clear();
        popComboPositions.clear();
        dropComboPositions.clear();
    }

    static constexpr size_t kMatchCapacity = 64;

    // Pop bonus multiplier by pop combo; drop bonus multiplier by drop combo.
    std::array<int32_t, 11> popComboMultiple{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    std::array<int32_t, 3> dropComboMultiple{2, 4, 6};
    int32_t score = 0;      // the level score
    int32_t star = 0;       // stars reached, written by the star gauge
    int32_t popCombo = -1;  // consecutive turns with pops, from 0
    int32_t dropCombo = -1;
    int32_t dropCount = 0;  // bubbles of the latest drop
    int32_t popScore = 0;   // pop points of this turn
    int32_t dropScore = 0;  // drop points of this turn
    std::vector<engine::Ref<BubbleWidget>> matchBubbles;  // pops not reported yet
    std::vector<engine::Vector3> popComboPositions;       // world positions of the scored pops
    std::vector<engine::Vector3> dropComboPositions;      // label positions of the dropped bubbles
};

}  // namespace quillon
