// The board conditions of the level open in the level editor: the values its inputs and
// keys edit and that become the level's condition when it is saved.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "meta/BubbleColor.h"
#include "meta/EditClearType.h"

namespace quillon {

class EditBoardConditions {
public:
    static constexpr int32_t kDefaultMove = 40;
    static constexpr size_t kStarCount = 3;
    static constexpr size_t kStartColors = 5;

    // Fields, in this order.
    int32_t rubberDuckCount = 0;
    bool isSpinner = false;
    int32_t move = kDefaultMove;
    std::vector<BubbleColor> color;  // empty until Init
    std::array<int32_t, kStarCount> starCount{};
    std::vector<BubbleColor> fixedBubble;  // the start colours; empty until Init
    EditClearType clearType = EditClearType::AllBurst;

    // Move 40, the seven colours, no spinner, zero star scores, clear every bubble, start
    // colours Red, Green, Blue, Yellow, Pink. The duck count stays.
    void Init();
};

}  // namespace quillon
