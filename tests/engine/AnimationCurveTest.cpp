/*
 * Checks curve evaluation between, at and outside the keys, and which JSON the key reader takes.
 */
#include "engine/AnimationCurve.h"

#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>

namespace {

using engine::AnimationCurve;

TEST(AnimationCurveTest, HermiteSegmentsClampAndStep) {
    const float inf = std::numeric_limits<float>::infinity();
    // Keys are time, value, in tangent and out tangent. With flat tangents the segment is 3t² -
    // 2t³, so 0.25 gives 0.1875 - 0.03125 = 0.15625.
    const AnimationCurve flat({{0, 0, 0, 0}, {1, 1, 0, 0}});
    const AnimationCurve linear({{0, 0, 1, 1}, {1, 1, 1, 1}});
    // An infinite out tangent holds the value 2 until the next key's time is reached.
    const AnimationCurve stepped({{0, 2, 0, inf}, {1, 5, 0, 0}});
    // Keys given out of order must be sorted by time first.
    const AnimationCurve unordered({{2, 4, 0, 0}, {0, 0, 2, 2}, {1, 2, 2, 2}});
    const struct {
        const AnimationCurve* curve;
        float time;
        float value;
    } cases[] = {
        {&flat, 0.25f, 0.15625f}, {&flat, 0.5f, 0.5f},    {&flat, -1, 0},          {&flat, 3, 1},
        {&linear, 0.25f, 0.25f},  {&linear, 0.75f, 0.75f}, {&stepped, 0.99f, 2},    {&stepped, 1, 5},
        {&unordered, 0.5f, 1},    {&unordered, 2, 4},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(c.curve->Evaluate(c.time), c.value) << c.time;
    EXPECT_EQ(AnimationCurve().Evaluate(1), 0);
    EXPECT_EQ(AnimationCurve({{3, 7, 0, 0}}).Evaluate(0), 7);
}

TEST(AnimationCurveTest, ReadsKeysFromJson) {
    const auto curve = AnimationCurve::FromJson(nlohmann::json::parse("[[0, 0, 1, 1], [1, 1, 1, 1]]"));
    ASSERT_TRUE(curve);
    ASSERT_EQ(curve->length(), 2);
    EXPECT_EQ((*curve)[1], (engine::Keyframe{1, 1, 1, 1}));
    EXPECT_FLOAT_EQ(curve->Evaluate(0.25f), 0.25f);
    // 1e39 is valid JSON but too large for a float.
    for (const char* bad : {"{}", "[[0, 0, 0]]", "[[0, 0, 0, \"x\"]]", "[1]", "[[0, 1e39, 0, 0]]"})
        EXPECT_FALSE(AnimationCurve::FromJson(nlohmann::json::parse(bad))) << bad;
}

}  // namespace
