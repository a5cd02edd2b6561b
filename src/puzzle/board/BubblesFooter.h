// The board's geometry statics (cell pitch and sprite size, zoom, the measures that the
// UI root's screen adaptation writes, the shared lattice) and the point queries of the
// lattice: neighbours in their fixed order, rings, rows and the cells of multi-cell
// pieces, plus two pieces of segment geometry for the shooter and the monsters.
//
// The fields are inline statics of this header so that the UI framework below the
// board can write them; the queries live in the board's library. Queries append to the
// caller's pooled list and allocate nothing once the list pools are warm. A listed
// point may lie off the lattice where a query says so; the board's cell access drops
// such points.
#pragma once

#include <array>
#include <cstdint>

#include "app/SharedList.h"
#include "engine/Math.h"
#include "puzzle/board/BlockPoint.h"
#include "puzzle/board/Coordinate.h"

namespace quillon {

class BubblesFooter {
public:
    static constexpr float T_PixelSizeF = 64.0f;  // design sprite size
    static constexpr float T_PixelF = 60.0f;      // design cell pitch

    static inline float PixelBall = 32;             // aim-dot spacing and shot radius (× zoom)
    static inline int32_t rows = 5;                 // cell pitches kept free for the shooter below the lowest row
    static inline float zoom = 1;                   // scale of the lattice and every cell view
    static inline float zoomTree = 1;               // scale of the shooter bubbles (× zoom)
    static inline float PixSpriteScale = 1;         // effect sprite scale: 1280 over the UI's active height
    static inline float PixWideRatio = 1;           // screen width over height
    static inline float Pix2ScrHeight = 640;        // half the UI's active height
    static inline float Pix2InvScrHeight = 0.01f;   // 1 over Pix2ScrHeight once adapted (not 1/640 before)
    static inline float PixelSizeF = T_PixelSizeF;  // drawn size of a bubble sprite
    static inline float PixelF = T_PixelF;          // cell pitch: centre to centre along a row
    // The values measured for this screen, restored when scripts leave the design values.
    static inline float k_PixelSizeF = T_PixelSizeF;
    static inline float k_PixelF = T_PixelF;
    static inline Coordinate coordinate;  // the shared lattice, 10 × 100

    // The six neighbours in the lattice's order: left, right, lower left, lower right,
    // upper left, upper right. At the right end of a full row the lower and upper right
    // cells (column 9 of a short row) are listed although they are off the lattice.
    static void GetNeighborPoints(const BlockPoint& point, SharedList<BlockPoint>& list);
    // The same into a fixed buffer, for loops that look at many cells; the number listed.
    using NeighborArray = std::array<BlockPoint, 6>;
    static int32_t GetNeighborPoints(const BlockPoint& point, NeighborArray& out);
    // The six neighbours clockwise from the upper left.
    static void GetClockwisePoints(const BlockPoint& point, SharedList<BlockPoint>& list);
    // Clears the list, then lists every cell within `count` rings: ring 1 in neighbour
    // order, then cells in order of discovery. With `count` 2 or more the point itself
    // is among them.
    static void GetNeighbor2Points(SharedList<BlockPoint>& list, const BlockPoint& point, int32_t count);
    // (i, y) for every column of a full row, also on a short row.
    static void GetSameLinePoints(const BlockPoint& point, SharedList<BlockPoint>& list);
    // The cells of the point's row: 10 or 9.
    static int32_t GetWidthSameLine(const BlockPoint& point);

    // The other cells of a multi-cell piece anchored at `point`. The large pieces take
    // the six neighbours.
    static void GetWoodTwoPoints(SharedList<BlockPoint>& list, const BlockPoint& point);
    static void GetWoodTriPoints(SharedList<BlockPoint>& list, const BlockPoint& point);  // points up
    static void GetIceCubeDimondPoints(SharedList<BlockPoint>& list, const BlockPoint& point);
    static void GetIceCubeTriPoints(SharedList<BlockPoint>& list, const BlockPoint& point);  // points down

    // Where two segments cross, z 0; the zero vector when they do not (or are parallel),
    // so a crossing at the origin cannot be told from a miss.
    static engine::Vector3 GetIntersectPoint(const engine::Vector2& AP1, const engine::Vector2& AP2,
                                             const engine::Vector2& BP1, const engine::Vector2& BP2);
    // The distance from a point to a segment; 999 when the foot of the perpendicular
    // falls outside the segment.
    static float GetDistancePointToLine(const engine::Vector3& vPoint, const engine::Vector3& vStart,
                                        const engine::Vector3& vEnd);

    // The initial values of every variable field (tests).
    static void Reset() {
        PixelBall = 32;
        rows = 5;
        zoom = 1;
        zoomTree = 1;
        PixSpriteScale = 1;
        PixWideRatio = 1;
        Pix2ScrHeight = 640;
        Pix2InvScrHeight = 0.01f;
        PixelSizeF = T_PixelSizeF;
        PixelF = T_PixelF;
        k_PixelSizeF = T_PixelSizeF;
        k_PixelF = T_PixelF;
        coordinate = Coordinate();
    }
};

}  // namespace quillon
