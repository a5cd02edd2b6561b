// Raw list of 2-component vectors (x, y as 32-bit floats): widget texture coordinates.
#pragma once

#include "app/RawListBase.h"
#include "engine/Math.h"

namespace quillon {

class RawListVector2 : public RawListVectorOf<engine::Vector2, 8> {};

}  // namespace quillon
