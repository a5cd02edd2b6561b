// Path geometry of path tweens: a point list walked by arc length. Straight paths run
// from point to point; Catmull-Rom paths pass through every point, with the end
// points doubled as their outer neighbours. Each segment is sampled `resolution`
// times into a table of running lengths, so an eased fraction reads as a distance
// along the path and the tween moves at an even speed.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/Math.h"

namespace tween {

enum class PathType : uint8_t { Linear, CatmullRom };

class TweenPath {
public:
    static constexpr int kDefaultResolution = 10;
    static constexpr int kMaxResolution = 100;

    // Fills `lengths` with the running length at every sample, 0 first; the last
    // entry is the path's length. Fewer than two points: a table of one 0.
    static void Measure(std::span<const engine::Vector3> points, PathType type, int resolution,
                        std::vector<float>& lengths);
    // The point `fraction` (clamped to 0..1) of the way along the path.
    static engine::Vector3 At(std::span<const engine::Vector3> points, PathType type, int resolution,
                              std::span<const float> lengths, float fraction);
    // The point at parameter `u` (0..1) of segment `segment` (from point `segment`).
    static engine::Vector3 OnSegment(std::span<const engine::Vector3> points, PathType type, size_t segment, float u);
};

}  // namespace tween
