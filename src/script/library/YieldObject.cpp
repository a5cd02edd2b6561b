#include "script/library/YieldObject.h"

#include <cmath>
#include <limits>

#include "script/runtime/LuaToAddonMgr.h"

namespace quillon {

int32_t YOWaitSeconds::TickAfter(float seconds) {
    // A negative length (or not a number) ends at once, a huge one at the farthest tick that
    // the wrapping comparison still sees ahead.
    const double ms = std::isnan(seconds) ? 0.0 : static_cast<double>(seconds) * 1000.0;
    const int32_t length = ms <= 0                                    ? 0
                           : ms >= std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                                       : static_cast<int32_t>(ms);
    const uint32_t now = static_cast<uint32_t>(LuaToAddonMgr::GetTickCount());
    return static_cast<int32_t>(now + static_cast<uint32_t>(length));
}

bool YOWaitSeconds::isDone() const {
    const uint32_t now = static_cast<uint32_t>(LuaToAddonMgr::GetTickCount());
    return static_cast<int32_t>(now - static_cast<uint32_t>(tick)) >= 0;
}

}  // namespace quillon
