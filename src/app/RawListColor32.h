// Raw list of 32-bit colours (r, g, b, a bytes): widget vertex colours.
#pragma once

#include "app/RawListBase.h"
#include "engine/Math.h"

namespace quillon {

class RawListColor32 : public RawListOf<engine::Color32, 4> {};

}  // namespace quillon
