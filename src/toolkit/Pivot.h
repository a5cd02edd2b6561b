// Where a widget's origin sits on its rectangle. The offset gives the origin as
// fractions of the size from the bottom-left corner (x: 0 left, 0.5 centre, 1 right;
// y: 0 bottom, 0.5 middle, 1 top).
#pragma once

#include <cstdint>

#include "engine/Math.h"
#include "engine/Type.h"

namespace toolkit {

enum class Pivot : int32_t {
    TopLeft = 0,
    Top = 1,
    TopRight = 2,
    Left = 3,
    Center = 4,
    Right = 5,
    BottomLeft = 6,
    Bottom = 7,
    BottomRight = 8,
};

const engine::Type& PivotType();
engine::Vector2 PivotOffset(Pivot pivot);

}  // namespace toolkit
