// Raw list of 3-component vectors (x, y, z as 32-bit floats): widget vertex positions.
#pragma once

#include "app/RawListBase.h"
#include "engine/Math.h"

namespace quillon {

class RawListVector3 : public RawListVectorOf<engine::Vector3, 12> {};

}  // namespace quillon
