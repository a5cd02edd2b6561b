// Raw list of 2-component vectors (x, y as 32-bit floats): widget texture coordinates.
#pragma once

#include <cstring>

#include "app/RawListBase.h"
#include "engine/Math.h"

namespace quillon {

class RawListVector2 : public RawListOf<engine::Vector2, 8> {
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
