// The colour search of the shooter queue: it sets `c`, then searches colour lists with
// `CompareColor` as the predicate. Main thread only.
#pragma once

#include <cstdint>

namespace quillon {

class ColorArrayFinder {
public:
    static inline int32_t c = 0;  // the colour searched for

    static bool CompareColor(int32_t value) { return value == c; }
};

}  // namespace quillon
