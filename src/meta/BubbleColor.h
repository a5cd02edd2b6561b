// The seven bubble colours of the level editor, in the order of their colour codes, and
// the count that follows them.
#pragma once

#include <cstdint>

namespace quillon {

enum class BubbleColor : uint8_t { Red = 0, Green = 1, Blue = 2, Yellow = 3, Pink = 4, Orange = 5, Cyan = 6, ColorMax = 7 };

}  // namespace quillon
