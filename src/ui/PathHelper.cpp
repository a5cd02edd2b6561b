/*
 * Computes points on curves through or near a list of waypoints, and the length of a point list.
 * GetCurved pads the list and samples it with GetPoint, so its curve passes through each waypoint;
 * SmoothCurve is independent of both and is only pulled towards the inner points. The functions
 * work on their arguments alone and return new lists.
 */
#include "ui/PathHelper.h"

#include <algorithm>
#include <cmath>

namespace quillon {

std::vector<engine::Vector3> PathHelper::GetCurved(std::span<const engine::Vector3> waypoints) {
    if (waypoints.size() < 2) return {waypoints.begin(), waypoints.end()};
    std::vector<engine::Vector3> extended;
    extended.reserve(waypoints.size() + 2);
    // A section runs between the middle two of its four points, so an extra point at each end is
    // needed for the curve to reach the first and last waypoints. Three waypoints become five
    // points, n is 50, and 51 samples are returned.
    extended.push_back(waypoints[1]);
    extended.insert(extended.end(), waypoints.begin(), waypoints.end());
    extended.push_back(waypoints.back());
    const int n = static_cast<int>(extended.size()) * kCurveSamplesPerPoint;
    std::vector<engine::Vector3> points;
    points.reserve(static_cast<size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) points.push_back(GetPoint(extended, static_cast<float>(i) / static_cast<float>(n)));
    return points;
}

engine::Vector3 PathHelper::GetPoint(std::span<const engine::Vector3> gizmoPoints, float t) {
    const int length = static_cast<int>(gizmoPoints.size());
    if (length < 4) return length > 0 ? gizmoPoints[0] : engine::Vector3{};
    const int sections = length - 3;
    // The cap matters at t = 1. With five points there are 2 sections: t = 0.75 gives 1.5, so c =
    // 1 and u = 0.5, while t = 1 gives 2, is capped to 1, and u = 1 lands on the section's end
    // instead of reading past the list.
    const int c = std::min(static_cast<int>(std::floor(t * static_cast<float>(sections))), length - 4);
    const float u = t * static_cast<float>(sections) - static_cast<float>(c);
    const engine::Vector3& a = gizmoPoints[static_cast<size_t>(c)];
    const engine::Vector3& b = gizmoPoints[static_cast<size_t>(c + 1)];
    const engine::Vector3& c2 = gizmoPoints[static_cast<size_t>(c + 2)];
    const engine::Vector3& d = gizmoPoints[static_cast<size_t>(c + 3)];
    return ((-a + b * 3 - c2 * 3 + d) * (u * u * u) + (a * 2 - b * 5 + c2 * 4 - d) * (u * u) + (-a + c2) * u + b * 2) *
           0.5f;
}

float PathHelper::GetPathLength(std::span<const engine::Vector3> waypoints) {
    float length = 0;
    for (size_t i = 1; i < waypoints.size(); ++i) length += (waypoints[i] - waypoints[i - 1]).magnitude();
    return length;
}

std::vector<engine::Vector3> PathHelper::SmoothCurve(std::span<const engine::Vector3> pathToCurve,
                                                     int interpolations) {
    const int m = static_cast<int>(pathToCurve.size());
    if (m == 0) return {};
    const int n = m * std::max(interpolations, 1);
    std::vector<engine::Vector3> curved;
    curved.reserve(static_cast<size_t>(n));
    std::vector<engine::Vector3> points(pathToCurve.begin(), pathToCurve.end());
    for (int k = 0; k < n; ++k) {
        // Dividing by n - 1 puts the last sample exactly at t = 1; a single sample would divide by
        // zero and takes t = 0.
        const float t = n == 1 ? 0 : static_cast<float>(k) / static_cast<float>(n - 1);
        // The blending below overwrites `points`, so each sample starts again from the input.
        std::copy(pathToCurve.begin(), pathToCurve.end(), points.begin());
        // De Casteljau: each pass blends neighbours until one point is left.
        for (int j = m - 1; j > 0; --j) {
            for (int i = 0; i < j; ++i) {
                // Working in place is sound going left to right, as slot i + 1 is read before it
                // is overwritten. At t = 0.5, values 0, 4, 4 become 2, 4 and then 3.
                points[static_cast<size_t>(i)] =
                    points[static_cast<size_t>(i)] * (1 - t) + points[static_cast<size_t>(i + 1)] * t;
            }
        }
        curved.push_back(points[0]);
    }
    return curved;
}

}  // namespace quillon
