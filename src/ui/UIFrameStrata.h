// The strata of script frames: a panel's depth is its frame's strata plus its authored
// depth plus the frame's level, so frames of a higher strata draw over lower ones.
// Scripts name the strata as text.
#pragma once

#include <cstdint>

namespace quillon {

enum class UIFrameStrata : int32_t {
    BACKGROUND = 1,
    LOW = 200,
    MEDIUM = 300,
    HIGH = 400,
    DIALOG = 500,
    FULLSCREEN = 600,
};

}  // namespace quillon
