/*
 * Checks the number helpers: headings, sine and cosine, cutting off decimals, clamped 64-bit
 * arithmetic and shuffling. Most inputs are fixed and compared with results worked out beforehand.
 * The two uniformity checks count many shuffles drawn from one seeded generator, with margins wide
 * enough for chance but not for a biased method.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <numeric>
#include <random>
#include <vector>

#include "app/FPMath.h"

namespace {

using quillon::FPMath;

TEST(FPMathTest, HeadingsGrowClockwiseFromPlusY) {
    struct Case {
        float x, y, expected;
    };
    // The origin has no direction and gives 90, a value callers have to expect. The last case
    // shows that headings are cut to two decimals: the angle is about 14.036 degrees, which
    // rounding would turn into 14.04.
    const Case cases[] = {{0, 1, 0},    {1, 0, 90},    {0, -1, 180}, {-1, 0, 270}, {1, 1, 45},
                          {1, -1, 135}, {-1, -1, 225}, {-1, 1, 315}, {0, 0, 90},   {0.5f, 2, 14.03f}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(FPMath::GetAngle(c.x, c.y), c.expected) << c.x << ", " << c.y;
        const float a = FPMath::GetAngle(c.x, c.y);
        EXPECT_GE(a, 0.0f);
        EXPECT_LT(a, 360.0f);
    }
    EXPECT_FLOAT_EQ(FPMath::GetAngle(engine::Vector3{1, 99, 0}), 90);  // x and z
    EXPECT_FLOAT_EQ(FPMath::GetAngle(engine::Vector2{0, -1}), 180);
}

TEST(FPMathTest, SinCosAndDirection) {
    EXPECT_NEAR(FPMath::Sin(90), 1.0f, 1e-6f);
    EXPECT_NEAR(FPMath::Cos(180), -1.0f, 1e-6f);
    EXPECT_NEAR(FPMath::Sin(30), 0.5f, 1e-6f);
    // Sin and Cos take degrees, but GetDirection takes radians: half of pi is the heading 90,
    // which points along +x.
    const engine::Vector3 d = FPMath::GetDirection(3.1415927f / 2);
    EXPECT_NEAR(d.x, 1.0f, 1e-6f);
    EXPECT_EQ(d.y, 0.0f);
    EXPECT_NEAR(d.z, 0.0f, 1e-6f);
}

TEST(FPMathTest, DecimalsAreTruncatedTowardZero) {
    EXPECT_FLOAT_EQ(FPMath::GetFloat2(1.239f), 1.23f);
    // Rounding down would give -1.24 here.
    EXPECT_FLOAT_EQ(FPMath::GetFloat2(-1.239f), -1.23f);
    EXPECT_FLOAT_EQ(FPMath::GetFloat1(2.99f), 2.9f);
    EXPECT_FLOAT_EQ(FPMath::GetFloat3(-0.12345f), -0.123f);
    // Beyond the int range the value stays finite instead of overflowing a cast.
    EXPECT_FLOAT_EQ(FPMath::GetFloat3(1e12f), 1e12f);
}

TEST(FPMathTest, ClampedLongArithmetic) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    EXPECT_EQ(FPMath::ClampLong(5, 10, 20), 10);
    EXPECT_EQ(FPMath::ClampLong(25, 10, 20), 20);
    EXPECT_EQ(FPMath::ClampLong(15, 10, 20), 15);
    // With the bounds the wrong way round the upper one wins: -100 is raised to 20 and then
    // lowered to 10.
    for (int64_t v : {int64_t{-100}, int64_t{15}, int64_t{100}}) EXPECT_EQ(FPMath::ClampLong(v, 20, 10), 10);

    struct Case {
        int64_t value, num, expected;
    };
    // Sums are held between 0 and the largest value: 5 - 10 gives 0, not -5. The sums beyond kMax
    // would overflow a signed integer, which is undefined, so the limit has to be tested without
    // forming them.
    const Case cases[] = {{5, -10, 0},  {kMax, 1, kMax}, {kMax - 1, kMax, kMax}, {5, 0, 5}, {5, 7, 12},
                          {10, -10, 0}, {0, -1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(FPMath::ClampAddLong(c.value, c.num), c.expected) << c.value << " + " << c.num;
}

TEST(FPMathTest, ShuffleIsUniform) {
    // Every order of three elements equally often; the classic swap-with-any-index
    // shuffle gives some orders 5/27 and others 4/27 and fails this.
    std::mt19937 rng(2024);
    std::map<std::array<int, 3>, int> seen;
    constexpr int kRounds = 60000;
    for (int i = 0; i < kRounds; ++i) {
        std::vector<int> v{0, 1, 2};
        FPMath::Shuffle(v, rng);
        ++seen[{v[0], v[1], v[2]}];
    }
    ASSERT_EQ(seen.size(), 6u);
    // Each order is expected 10000 times. The biased shuffle would give about 11111 or 8889, far
    // outside the margin of 500.
    for (const auto& [order, count] : seen) EXPECT_NEAR(count, kRounds / 6, 500);

    // The first element ends up in every position of a longer list equally often.
    std::array<int, 10> firstAt{};
    for (int i = 0; i < 20000; ++i) {
        std::vector<int> v(10);
        std::iota(v.begin(), v.end(), 0);
        FPMath::Shuffle(std::span<int>(v), rng);
        firstAt[static_cast<size_t>(std::find(v.begin(), v.end(), 0) - v.begin())]++;
    }
    for (int n : firstAt) EXPECT_NEAR(n, 2000, 250);
}

TEST(FPMathTest, ShuffleKeepsTheElements) {
    std::vector<int> v(50);
    std::iota(v.begin(), v.end(), 0);
    FPMath::Shuffle(v);
    std::vector<int> sorted = v;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> expected(50);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(sorted, expected);

    // Empty and single-element lists have nothing to swap. They are tried because a bound of
    // size() - 1 would wrap around to a huge number on an empty list.
    std::vector<int> none;
    FPMath::Shuffle(none);
    std::vector<int> one{7};
    FPMath::Shuffle(one);
    EXPECT_EQ(one, std::vector<int>{7});
}

}  // namespace
