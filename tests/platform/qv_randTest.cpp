/*
 * Pins the exact sequence of a seeded generator and the bounds of the draws built on it. The state
 * is static and shared by the draw functions, so expected values depend on how many draws came
 * before; reseeding with 1 makes them repeatable.
 */
#include <gtest/gtest.h>

#include "platform/qv_rand.h"

namespace {

using quillon::qv_rand;

class QvRandTest : public ::testing::Test {
protected:
    // Every case starts from the generator's initial state.
    void SetUp() override { qv_rand::g_srand(1); }
    // Leaves the shared state at its start for tests outside this fixture.
    void TearDown() override { qv_rand::g_srand(1); }
};

TEST_F(QvRandTest, DrawsFromTheInitialState) {
    EXPECT_EQ(qv_rand::g_seed(), 1u);
    EXPECT_EQ(qv_rand::g_rand(0, 32768), 16838);
    EXPECT_EQ(qv_rand::g_rand(0, 32768), 5758);
    EXPECT_EQ(qv_rand::g_rand(0, 32768), 10113);

    struct Case {
        const char* what;
        float (*draw)();
        float expected;
    };
    // Expected values derive from the first raw draw, 16838: modulo 100 it gives 38, and over
    // 32768 it gives 0.51385. g_rand2 scales its own fraction, 58598 / 233280, to 25. The float
    // range 0.5 to 1.0 also yields 0.51385, where a linear blend would give about 0.757.
    const Case cases[] = {
        {"g_rand(0, 100)", [] { return static_cast<float>(qv_rand::g_rand(0, 100)); }, 38},
        {"g_rand(10, 110)", [] { return static_cast<float>(qv_rand::g_rand(10, 110)); }, 48},
        {"g_rand2(0, 100)", [] { return static_cast<float>(qv_rand::g_rand2(0, 100)); }, 25},
        {"g_float0(1)", [] { return qv_rand::g_float0(1); }, 0.51385498f},
        {"g_rand(0.5, 1.0)", [] { return qv_rand::g_rand(0.5f, 1.0f); }, 0.51385498f},
        {"g_float_range(1)", [] { return qv_rand::g_float_range(1); }, (16838.0f - 16384.0f) / 16384.0f},
        {"g_rand_10kf",
         [] {
             int32_t r = 0;
             const float f = qv_rand::g_rand_10kf(r);
             // The integer comes back through the reference: 16838 % 9999 is 6839, so r is 6840
             // and the float is 0.684.
             EXPECT_EQ(r, 1 + 16838 % 9999);
             return f;
         },
         (1 + 16838 % 9999) / 10000.0f},
    };
    for (const Case& c : cases) {
        // Without this, later rows would see the second or third draw instead of the first.
        qv_rand::g_srand(1);
        EXPECT_FLOAT_EQ(c.draw(), c.expected) << c.what;
    }
}

TEST_F(QvRandTest, RangesHoldOverManyDraws) {
    // ASSERT stops at the first value out of range, and the fixed seed makes that failure
    // repeatable.
    for (int i = 0; i < 100000; ++i) {
        const float r = qv_rand::g_float_range(1);
        ASSERT_GE(r, -1.0f);
        ASSERT_LT(r, 1.0f);
        const float z = qv_rand::g_float0(1);
        ASSERT_GE(z, 0.0f);
        ASSERT_LT(z, 1.0f);
        const float h = qv_rand::g_rand(0.5f, 1.0f);
        ASSERT_GE(h, 0.5f);
        ASSERT_LT(h, 1.0f);
        const int32_t n = qv_rand::g_rand(-3, 4);
        ASSERT_GE(n, -3);
        ASSERT_LT(n, 4);
    }
}

TEST_F(QvRandTest, EmptyRangesGiveMinWithoutAStep) {
    EXPECT_EQ(qv_rand::g_rand(5, 5), 5);
    EXPECT_EQ(qv_rand::g_rand(5, -5), 5);
    EXPECT_EQ(qv_rand::g_rand(2.0f, 0.0f), 2.0f);
    // The float overload returns the minimum here although the maximum is larger, and it takes no
    // step.
    EXPECT_EQ(qv_rand::g_rand(-2.0f, -1.0f), -2.0f);
    EXPECT_EQ(qv_rand::g_rand(3.0f, 3.0f), 3.0f);
    EXPECT_EQ(qv_rand::g_seed(), 1u) << "nothing was drawn";
    // The widest ranges stay in bounds.
    const int32_t wide = qv_rand::g_rand(INT32_MIN, INT32_MAX);
    EXPECT_EQ(wide, INT32_MIN + 16838);
    EXPECT_GE(qv_rand::g_rand(-1e30f, 1e-30f), -1e30f);
    qv_rand::g_srand(1);
    const int32_t quarter = qv_rand::g_rand2(INT32_MIN, INT32_MAX);  // f = 58598 / 233280
    // About a quarter of the full width above INT32_MIN, near -1068600000. The bounds leave room
    // for float rounding.
    EXPECT_GT(quarter, -1100000000);
    EXPECT_LT(quarter, -1000000000);
}

}  // namespace
