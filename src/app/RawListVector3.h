// Raw list of 3-component vectors (x, y, z as 32-bit floats): widget vertex positions.
#pragma once

#include <cstring>

#include "app/RawListBase.h"
#include "engine/Math.h"

namespace quillon {

class RawListVector3 : public RawListOf<engine::Vector3, 12> {
public:
    // Adds `x` to the x component of element `i`; nothing outside 0 .. size-1.
    void AddX(int i, float x) {
        if (i < 0 || i >= info.size) return;
        float value;
        std::memcpy(&value, At(i), sizeof value);
        value += x;
        std::memcpy(At(i), &value, sizeof value);
    }
};

}  // namespace quillon
