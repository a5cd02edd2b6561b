// Numbers read from content JSON as floats: a double outside the float range would be
// undefined to convert, so such numbers are refused like any mistyped value.
#pragma once

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace engine {

inline bool JsonFloat(const nlohmann::json& value, float& out) {
    if (!value.is_number()) return false;
    const double d = value.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
    out = static_cast<float>(d);
    return true;
}

}  // namespace engine
