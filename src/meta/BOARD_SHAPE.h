// The ready-made board shapes of the level editor, by the digit key that builds them.
#pragma once

#include <cstdint>

namespace quillon {

enum class BOARD_SHAPE : uint8_t {
    CUSTOM = 0,
    HEXAGON = 1,
    TRIANGLE = 2,
    STAR = 3,
    CIRCLE = 4,
    DIAMOND = 5,
    PARALLELOGRAM = 6,
    RECTANGLE = 7,
    MAX_COUNT = 8,
};

}  // namespace quillon
