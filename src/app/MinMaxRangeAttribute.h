// Lower and upper limit of a float field, for the editor; no effect at run time.
#pragma once

namespace quillon {

struct MinMaxRangeAttribute {
    MinMaxRangeAttribute(float minValue, float maxValue) : minLimit(minValue), maxLimit(maxValue) {}

    float minLimit;
    float maxLimit;
};

}  // namespace quillon
