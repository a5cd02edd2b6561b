/*
 * Converts between cells and local positions, using a column pitch and a row pitch derived from
 * the board's zoom. Both directions need the row first, because its parity decides the half-cell
 * shift. Columns are centred on half the width, so x 0 lies between columns 4 and 5 of a full row
 * of ten. The conversions do not limit their results to the board; Contains and CorrectPoint are
 * separate steps for the caller.
 */
#include "puzzle/board/Coordinate.h"

#include <cmath>
#include <limits>

#include "puzzle/board/BubblesFooter.h"

namespace quillon {
namespace {

// The height of an equilateral triangle of side 1: cells in adjacent rows, half a pitch aside, end
// up one full pitch apart.
constexpr float kRowPitch = 0.866f;  // of the cell pitch

// The nearest integer, halves to the even one, saturated to 32 bits (0 for not a
// number) so that no position far off the board is an undefined conversion.
int32_t RoundToInt(float value) {
    const float rounded = std::nearbyint(value);
    // Not a number is the one value that differs from itself.
    if (!(rounded == rounded)) return 0;
    if (rounded <= static_cast<float>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    // The limit becomes 2147483648 as a float, one more than an int32_t holds, so equality has to
    // saturate too.
    if (rounded >= static_cast<float>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(rounded);
}

}  // namespace

float Coordinate::SizeX() { return BubblesFooter::zoom * BubblesFooter::PixelF; }

float Coordinate::SizeY() { return BubblesFooter::zoom * BubblesFooter::PixelF * kRowPitch; }

engine::Vector3 Coordinate::PuzzleToWorld(float x, float y, bool isReverse) const {
    const float sizeX = SizeX();
    const bool fullRow = (std::fmod(y, 2.0f) == 0) != mIsEven;
    // With pitch 1 and width 10, column 0 lies at -4.5 and column 9 at 4.5; on a short row column
    // 0 moves to -4.
    float worldX = sizeX * (x - static_cast<float>(mWidth / 2) + 0.5f);
    if (!fullRow) worldX += sizeX / 2;
    const float worldY = SizeY() * y;
    return {worldX, isReverse ? -worldY : worldY, 0};
}

engine::Vector3 Coordinate::PuzzleToWorld(const BlockPoint& point, bool isReverse) const {
    return PuzzleToWorld(static_cast<float>(point.x), static_cast<float>(point.y), isReverse);
}

BlockPoint Coordinate::WorldToPuzzle(const engine::Vector3& position, bool isReverse) const {
    const float sizeX = SizeX();
    const int32_t row = RoundToInt(isReverse ? -position.y / SizeY() : position.y / SizeY());
    const float centre = static_cast<float>(mWidth / 2) - 0.5f;
    // Undoes the shift before rounding: with pitch 1, both -4.5 on a full row and -4 on a short
    // one give column 0.
    const float column = IsFullRow(row) ? position.x / sizeX + centre : (position.x - sizeX / 2) / sizeX + centre;
    return {RoundToInt(column), row};
}

bool Coordinate::Contains(const BlockPoint& point) const {
    return point.x >= 0 && point.y >= 0 && point.x < RowWidth(point.y);
}

BlockPoint Coordinate::CorrectPoint(const BlockPoint& point) const {
    // Only the right edge is corrected: column 9 on a short row of nine cells becomes 8, while a
    // negative x passes unchanged.
    const int32_t last = RowWidth(point.y) - 1;
    return {point.x > last ? last : point.x, point.y};
}

}  // namespace quillon
