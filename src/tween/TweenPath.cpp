/*
 * Builds a table of running lengths from a point list, then searches it to turn a fraction of the
 * length into a position. Measure and At both take their positions from OnSegment, so the measured
 * line and the walked line agree. At finds the segment from the table index alone, so it needs the
 * same points, type and resolution that Measure had. The caller owns the table and must measure
 * again when the points change.
 */
#include "tween/TweenPath.h"

#include <algorithm>

namespace tween {
namespace {

engine::Vector3 Lerp(const engine::Vector3& a, const engine::Vector3& b, float u) { return a + (b - a) * u; }

float Distance(const engine::Vector3& a, const engine::Vector3& b) { return (b - a).magnitude(); }

// Measure and At must clamp alike, or table indexes would land in the wrong segment. The lower
// bound of 1 also keeps At from dividing by zero.
int Clamped(int resolution) { return std::clamp(resolution, 1, TweenPath::kMaxResolution); }

}  // namespace

engine::Vector3 TweenPath::OnSegment(std::span<const engine::Vector3> points, PathType type, size_t segment, float u) {
    const size_t last = points.size() - 1;
    const engine::Vector3& p1 = points[segment];
    const engine::Vector3& p2 = points[std::min(segment + 1, last)];
    if (type == PathType::Linear) return Lerp(p1, p2, u);
    const engine::Vector3& p0 = points[segment == 0 ? 0 : segment - 1];
    const engine::Vector3& p3 = points[std::min(segment + 2, last)];
    const float u2 = u * u, u3 = u2 * u;
    auto axis = [&](float a, float b, float c, float d) {
        // Gives b at u = 0 and c at u = 1, so neighbouring segments meet at their shared point.
        return 0.5f * (2 * b + (c - a) * u + (2 * a - 5 * b + 4 * c - d) * u2 + (3 * b - a - 3 * c + d) * u3);
    };
    return {axis(p0.x, p1.x, p2.x, p3.x), axis(p0.y, p1.y, p2.y, p3.y), axis(p0.z, p1.z, p2.z, p3.z)};
}

void TweenPath::Measure(std::span<const engine::Vector3> points, PathType type, int resolution,
                        std::vector<float>& lengths) {
    lengths.clear();
    lengths.push_back(0);
    if (points.size() < 2) return;
    const int steps = Clamped(resolution);
    float total = 0;
    for (size_t segment = 0; segment + 1 < points.size(); ++segment) {
        engine::Vector3 previous = points[segment];
        for (int k = 1; k <= steps; ++k) {
            const engine::Vector3 at =
                OnSegment(points, type, segment, static_cast<float>(k) / static_cast<float>(steps));
            total += Distance(previous, at);
            lengths.push_back(total);
            previous = at;
        }
    }
}

engine::Vector3 TweenPath::At(std::span<const engine::Vector3> points, PathType type, int resolution,
                              std::span<const float> lengths, float fraction) {
    if (points.empty()) return {};
    if (points.size() < 2 || lengths.size() < 2) return points.front();
    const int steps = Clamped(resolution);
    const float wanted = std::clamp(fraction, 0.0f, 1.0f) * lengths.back();
    // The first sample at or past the distance; zero-length stretches before it are skipped.
    const auto it = std::lower_bound(lengths.begin() + 1, lengths.end(), wanted);
    if (it == lengths.end()) return points.back();
    // The search began at entry 1, so this stays at 0 or above even for fraction 0.
    const size_t sample = static_cast<size_t>(it - lengths.begin()) - 1;
    const float span = *it - lengths[sample];
    const float within = span > 0 ? (wanted - lengths[sample]) / span : 0;
    // With points at 0, 10 and 20 on a straight line and 10 steps, fraction 0.675 wants 13.5:
    // sample is 13 and within 0.5, so segment 1 is read at u = 0.35.
    const size_t segment = sample / static_cast<size_t>(steps);
    const float u = (static_cast<float>(sample % static_cast<size_t>(steps)) + within) / static_cast<float>(steps);
    return OnSegment(points, type, segment, u);
}

}  // namespace tween
