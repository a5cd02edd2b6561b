// The praise kinds shown after a large bonus; each value is the shape of its notice
// (ComplimentEffect::Create). Only the constants are used, never an instance.
#pragma once

#include <cstdint>

namespace quillon {

class COMPLIMENT {
public:
    static constexpr int32_t Good = 0;
    static constexpr int32_t Great = 1;
    static constexpr int32_t Cool = 2;
    static constexpr int32_t Nice = 3;
    static constexpr int32_t Amazing = 4;
    static constexpr int32_t Amesome = 5;
};

}  // namespace quillon
