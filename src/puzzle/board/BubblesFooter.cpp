#include "puzzle/board/BubblesFooter.h"

#include <array>
#include <initializer_list>

#include "ui/PooledList.h"

namespace quillon {
namespace {

constexpr float kOutsideSegment = 999;

// The six neighbour slots, in the order the lattice lists them.
enum Side { Left, Right, LowerLeft, LowerRight, UpperLeft, UpperRight, kSides };

// The cell on each side of `p` and whether the lattice lists it there. A short row sits
// half a cell to the right, so its lower and upper cells are at x and x + 1 where a
// full row's are at x − 1 and x. Bounds are written as `x < w − 1` rather than
// `x + 1 < w`, which overflows at the largest column.
struct Sides {
    std::array<BlockPoint, kSides> at;
    std::array<bool, kSides> listed;
};

// Inlined into its callers: the board's queries ask it for every cell they pass.
[[gnu::always_inline]] inline Sides SidesOf(const BlockPoint& p) {
    const Coordinate& lattice = BubblesFooter::coordinate;
    const int32_t w = lattice.mWidth;
    const int32_t x = p.x;
    const int32_t y = p.y;
    if (lattice.IsFullRow(y)) {
        return {{{{x - 1, y}, {x + 1, y}, {x - 1, y + 1}, {x, y + 1}, {x - 1, y - 1}, {x, y - 1}}},
                {{x >= 1, x < w - 1, x >= 1, x >= 0, x >= 1 && y >= 1, y >= 1}}};
    }
    return {{{{x - 1, y}, {x + 1, y}, {x, y + 1}, {x + 1, y + 1}, {x, y - 1}, {x + 1, y - 1}}},
            {{x >= 1, x < w - 2, x >= 0, x < w - 1, y >= 1, y >= 1 && x < w - 1}}};
}

void AppendSides(const BlockPoint& point, std::initializer_list<Side> order, SharedList<BlockPoint>& list) {
    const Sides sides = SidesOf(point);
    for (Side side : order) {
        if (sides.listed[side]) list.Add(sides.at[side]);
    }
}

void AppendIf(bool condition, int32_t x, int32_t y, SharedList<BlockPoint>& list) {
    if (condition) list.Add({x, y});
}

}  // namespace

void BubblesFooter::GetNeighborPoints(const BlockPoint& point, SharedList<BlockPoint>& list) {
    AppendSides(point, {Left, Right, LowerLeft, LowerRight, UpperLeft, UpperRight}, list);
}

int32_t BubblesFooter::GetNeighborPoints(const BlockPoint& point, NeighborArray& out) {
    const Sides sides = SidesOf(point);
    int32_t n = 0;
    for (int side = 0; side < kSides; ++side) {
        if (sides.listed[side]) out[static_cast<size_t>(n++)] = sides.at[side];
    }
    return n;
}

void BubblesFooter::GetClockwisePoints(const BlockPoint& point, SharedList<BlockPoint>& list) {
    AppendSides(point, {UpperLeft, UpperRight, Right, LowerRight, LowerLeft, Left}, list);
}

void BubblesFooter::GetNeighbor2Points(SharedList<BlockPoint>& list, const BlockPoint& point, int32_t count) {
    list.Clear();
    GetNeighborPoints(point, list);
    PooledList<BlockPoint> around;
    for (int32_t ring = 1; ring < count; ++ring) {
        const int32_t known = list.Count();
        for (int32_t i = 0; i < known; ++i) {
            GetNeighborPoints(list[i], *around);
            for (int32_t j = 0; j < around->Count(); ++j) {
                const BlockPoint neighbor = (*around)[j];
                if (!list.ContainsComparer(neighbor, BlockPoint::EqualityCompareFunc)) list.Add(neighbor);
            }
            around->Clear();
        }
    }
}

void BubblesFooter::GetSameLinePoints(const BlockPoint& point, SharedList<BlockPoint>& list) {
    for (int32_t i = 0; i < coordinate.mWidth; ++i) list.Add({i, point.y});
}

int32_t BubblesFooter::GetWidthSameLine(const BlockPoint& point) { return coordinate.RowWidth(point.y); }

void BubblesFooter::GetWoodTwoPoints(SharedList<BlockPoint>& list, const BlockPoint& point) {
    AppendIf(point.x < coordinate.mWidth - 1, point.x + 1, point.y, list);
}

void BubblesFooter::GetWoodTriPoints(SharedList<BlockPoint>& list, const BlockPoint& point) {
    AppendSides(point, {UpperLeft, UpperRight}, list);
}

void BubblesFooter::GetIceCubeDimondPoints(SharedList<BlockPoint>& list, const BlockPoint& point) {
    const int32_t x = point.x;
    const int32_t y = point.y;
    const bool right = x < coordinate.mWidth - 1;
    if (coordinate.IsFullRow(y)) {
        AppendIf(right, x + 1, y, list);
        AppendIf(y >= 1, x, y - 1, list);
        AppendIf(true, x, y + 1, list);
    } else {
        AppendIf(right, x + 1, y, list);
        AppendIf(right && y >= 1, x + 1, y - 1, list);
        AppendIf(right, x + 1, y + 1, list);
    }
}

void BubblesFooter::GetIceCubeTriPoints(SharedList<BlockPoint>& list, const BlockPoint& point) {
    const int32_t x = point.x;
    const int32_t y = point.y;
    list.Add({x, y + 1});
    if (coordinate.IsFullRow(y)) {
        AppendIf(x >= 1, x - 1, y + 1, list);
    } else {
        AppendIf(x < coordinate.mWidth - 1, x + 1, y + 1, list);
    }
}

engine::Vector3 BubblesFooter::GetIntersectPoint(const engine::Vector2& AP1, const engine::Vector2& AP2,
                                                 const engine::Vector2& BP1, const engine::Vector2& BP2) {
    const engine::Vector2 d = AP2 - AP1;
    const engine::Vector2 e = BP2 - BP1;
    const float den = d.x * e.y - d.y * e.x;
    if (den == 0) return engine::Vector3::zero();
    const float sNumerator = d.x * (AP1.y - BP1.y) - d.y * (AP1.x - BP1.x);
    const float s = sNumerator / den;
    if (s < 0 || s > 1) return engine::Vector3::zero();
    const float tNumerator = (AP1.y - BP1.y) * e.x - (AP1.x - BP1.x) * e.y;
    const float t = tNumerator / den;
    if (t < 0 || t > 1) return engine::Vector3::zero();
    if (sNumerator == 0 && tNumerator == 0) return engine::Vector3::zero();
    return {AP1.x + d.x * t, AP1.y + d.y * t, 0};
}

float BubblesFooter::GetDistancePointToLine(const engine::Vector3& vPoint, const engine::Vector3& vStart,
                                            const engine::Vector3& vEnd) {
    const engine::Vector3 segment = vEnd - vStart;
    const float length2 = segment.sqrMagnitude();
    // A segment of no length is its start point; dividing by its length would give no
    // number at all, which no distance test could use.
    if (length2 == 0) return (vStart - vPoint).magnitude();
    const float u = engine::Vector3::Dot(vPoint - vStart, segment) / length2;
    if (u < 0 || u > 1) return kOutsideSegment;
    return (vStart + segment * u - vPoint).magnitude();
}

}  // namespace quillon
