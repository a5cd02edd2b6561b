// Curve mathematics of waypoint paths: Catmull-Rom sampling of a waypoint list (for
// drawing a path), path length, and Bezier smoothing of a point list. Main thread only:
// the waypoint search of a Bezier path's rebuild goes through the shared `wpTarget`.
#pragma once

#include <span>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Transform.h"
#include "ui/PathWay.h"

namespace quillon {

class PathHelper {
public:
    static constexpr int kCurveSamplesPerPoint = 10;

    static inline engine::Ref<engine::Transform> wpTarget;
    // True for the entry of `wpTarget`.
    static bool IsTarget(const WayPointArgs& point) { return point.wp == wpTarget; }

    // (length of the extended list) × 10 + 1 points through the waypoints; the list is
    // extended by waypoint 1 in front and the last waypoint once more at the end. Fewer
    // than two waypoints come back as they are.
    static std::vector<engine::Vector3> GetCurved(std::span<const engine::Vector3> waypoints);
    // The Catmull-Rom point at `t` (0 to 1) over the sections of at least four points;
    // the first point (or zero) for fewer.
    static engine::Vector3 GetPoint(std::span<const engine::Vector3> gizmoPoints, float t);
    static float GetPathLength(std::span<const engine::Vector3> waypoints);
    // Points × max(interpolations, 1) points on the Bezier curve with every input point
    // as a control point, from the first point to the last.
    static std::vector<engine::Vector3> SmoothCurve(std::span<const engine::Vector3> pathToCurve, int interpolations);
    // Paths are drawn by the scene editor only; headless, there is nothing to draw on.
    static void DrawCurved(std::span<const engine::Vector3> /*pathPoints*/) {}
    static void DrawStraight(std::span<const engine::Vector3> /*waypoints*/) {}
};

}  // namespace quillon
