// The engine's angle rules.
#include <gtest/gtest.h>

#include "engine/Math.h"

namespace {

TEST(MathTest, DeltaAngleIsTheSignedShortestTurnWithHalfATurnPositive) {
    struct Case {
        float from, to, delta;
    };
    // The result lies above -180 and up to 180, so 180 to 0 gives 180 while 0 to 180.5 gives
    // -179.5. Full turns drop out: 45 to -675 is -720, hence 0.
    const Case cases[] = {
        {0, 190, -170}, {0, 180, 180},    {350, 10, 20},   {10, 350, -20}, {180, 0, 180},
        {90, 45, -45},  {350, 45, 55},    {0, 0, 0},       {0, 360, 0},    {-90, 90, 180},
        {720, 45, 45},  {45, -675, 0},    {0, 180.5f, -179.5f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(engine::DeltaAngle(c.from, c.to), c.delta) << c.from << " to " << c.to;
    }
}

}  // namespace
