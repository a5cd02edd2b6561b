// How far a breakable piece is broken, as a bubble view object holds it. A freshly bound
// cell is `Full` and every proxy cell `Boxing`; the ice sprites are chosen by shape × 3 +
// state, so `Full` shows the first stage and `Damage` the last.
#pragma once

#include <cstdint>

namespace quillon {

class BrokenState {
public:
    static constexpr int32_t Damage = 0;
    static constexpr int32_t Crack = 1;
    static constexpr int32_t Full = 2;
    static constexpr int32_t Boxing = 3;
};

}  // namespace quillon
