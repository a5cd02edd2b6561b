// The lattice of the board and its conversion to positions in the board's local space.
// Rows count downward from 0; a full row holds `mWidth` cells (columns 0 to 9), a short
// row one fewer, drawn half a cell to the right. Which rows are full depends on the
// level: with `mIsEven` false the even rows are full, with it true the odd ones. One
// instance is shared, `BubblesFooter::coordinate`.
#pragma once

#include <cstdint>

#include "engine/Math.h"
#include "puzzle/board/BlockPoint.h"

namespace quillon {

class Coordinate {
public:
    static constexpr int32_t cDefaultWidth = 10;
    static constexpr int32_t cDefaultHeight = 100;

    int32_t width() const { return mWidth; }
    void set_width(int32_t value) { mWidth = value; }
    int32_t height() const { return mHeight; }
    void set_height(int32_t value) { mHeight = value; }

    // Column pitch and row pitch of the lattice, from the board's cell pitch and zoom.
    static float SizeX();
    static float SizeY();

    // Whether row y holds `mWidth` cells.
    bool IsFullRow(int32_t y) const { return ((y % 2) == 0) != mIsEven; }
    // The cells of row y: `mWidth` on a full row, one fewer on a short row.
    int32_t RowWidth(int32_t y) const { return IsFullRow(y) ? mWidth : mWidth - 1; }

    // The centre of a cell; Y grows downward with the rows when `isReverse` (as the
    // board asks). A fractional row counts as odd.
    engine::Vector3 PuzzleToWorld(float x, float y, bool isReverse) const;
    engine::Vector3 PuzzleToWorld(const BlockPoint& point, bool isReverse) const;
    // The cell under a position; exact halves go to the even number.
    BlockPoint WorldToPuzzle(const engine::Vector3& position, bool isReverse) const;
    // x and y not negative, x within its row; rows below are not bounded.
    bool Contains(const BlockPoint& point) const;
    // x lowered to the last column of its row when it is beyond it.
    BlockPoint CorrectPoint(const BlockPoint& point) const;

    int32_t mWidth = cDefaultWidth;    // cells in a full row
    int32_t mHeight = cDefaultHeight;  // nominal rows; the board's own storage grows past it
    bool mIsEven = false;              // row parity of the current level
};

}  // namespace quillon
