/*
 * Checks the path helpers against points worked out by hand: curves through waypoints, smoothing
 * and path length, with single-point and empty input.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ui/PathHelper.h"

namespace {

using engine::Vector3;
using quillon::PathHelper;

void ExpectNear(const Vector3& a, const Vector3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST(PathHelperTest, CatmullRomThroughTwoWaypointsRunsFromTheFirstToTheLast) {
    const std::vector<Vector3> ab = {{0, 0, 0}, {4, 2, 0}};
    const std::vector<Vector3> curve = PathHelper::GetCurved(ab);
    // The sizes fit ten steps for each waypoint and each of two added end controls, plus one: 10 *
    // 4 + 1 = 41, and 51 for three.
    ASSERT_EQ(curve.size(), 41u);
    ExpectNear(curve.front(), ab[0]);
    ExpectNear(curve.back(), ab[1]);
    // At the middle the weights are -1, 9, 9, -1 over 16, so x is (-4 + 0 + 36 - 4) / 16 = 1.75.
    ExpectNear(curve[20], {1.75f, 0.875f, 0});  // u = 0.5 with B, A, B, B as the controls

    const std::vector<Vector3> three = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}};
    const std::vector<Vector3> through = PathHelper::GetCurved(three);
    ASSERT_EQ(through.size(), 51u);
    ExpectNear(through.back(), three[2]);
    EXPECT_EQ(PathHelper::GetCurved(std::vector<Vector3>{{1, 1, 1}}).size(), 1u);
    EXPECT_TRUE(PathHelper::GetCurved({}).empty());
}

TEST(PathHelperTest, SmoothingGivesPointsOnTheCurveOfAllControlPoints) {
    const std::vector<Vector3> points = {{0, 0, 0}, {1, 2, 0}, {2, 0, 0}};
    const std::vector<Vector3> smooth = PathHelper::SmoothCurve(points, 2);
    ASSERT_EQ(smooth.size(), 6u);
    ExpectNear(smooth.front(), points.front());
    ExpectNear(smooth.back(), points.back());
    // Six points put index 2 at t = 2 / 5, so x = 2 * 0.4 and y = 2 * 0.4 * 0.6 * 2 = 0.96.
    ExpectNear(smooth[2], {0.8f, 0.96f, 0});  // t = 0.4 on the quadratic curve
    // A factor of 0 counts as 1.
    EXPECT_EQ(PathHelper::SmoothCurve(points, 0).size(), 3u);
    ASSERT_EQ(PathHelper::SmoothCurve(std::vector<Vector3>{{5, 5, 5}}, 1).size(), 1u);
    EXPECT_TRUE(PathHelper::SmoothCurve({}, 3).empty());
}

TEST(PathHelperTest, LengthAddsTheStraightPieces) {
    // The pieces measure 5 and 2.
    EXPECT_FLOAT_EQ(PathHelper::GetPathLength(std::vector<Vector3>{{0, 0, 0}, {3, 4, 0}, {3, 4, 2}}), 7);
    EXPECT_FLOAT_EQ(PathHelper::GetPathLength(std::vector<Vector3>{{1, 1, 1}}), 0);
}

}  // namespace
