// The seven ready-made shapes of random-colour bubbles, centred on column 5 and row 6.
#include <algorithm>
#include <cstdlib>

#include "meta/DoraraDezozid.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubbleWidget.h"

namespace quillon {
namespace {

constexpr int32_t kCentreColumn = 5;
constexpr int32_t kCentreRow = 6;

// Rounded toward minus infinity.
int32_t FloorHalf(int32_t v) { return v >= 0 ? v / 2 : -((1 - v) / 2); }

// Larger sizes would reach rows below 0 (the star at 4 starts at row −1).
int32_t Clamped(BOARD_SHAPE shape, int32_t shapeSize) {
    // A size out of range is pulled to the nearest limit, not refused: 9 gives a hexagon of 4 but
    // a star of 3.
    return std::clamp(shapeSize, DoraraDezozid::GetMinShapeSize(shape), DoraraDezozid::GetMaxShapeSize(shape));
}

}  // namespace

int32_t DoraraDezozid::GetMinShapeSize(BOARD_SHAPE shape) {
    switch (shape) {
        case BOARD_SHAPE::HEXAGON:
        case BOARD_SHAPE::TRIANGLE:
        case BOARD_SHAPE::STAR:
        case BOARD_SHAPE::CIRCLE:
        case BOARD_SHAPE::DIAMOND:
        case BOARD_SHAPE::PARALLELOGRAM:
        case BOARD_SHAPE::RECTANGLE:
            return 2;
        default:
            return 0;
    }
}

// Zero stands for a value that is no shape; OnMakeBoard tests for it before it touches the board.
int32_t DoraraDezozid::GetMaxShapeSize(BOARD_SHAPE shape) {
    switch (shape) {
        case BOARD_SHAPE::HEXAGON:
        case BOARD_SHAPE::CIRCLE:
        case BOARD_SHAPE::RECTANGLE:
            return 4;
        case BOARD_SHAPE::TRIANGLE:
        case BOARD_SHAPE::STAR:
        case BOARD_SHAPE::DIAMOND:
        case BOARD_SHAPE::PARALLELOGRAM:
            return 3;
        default:
            return 0;
    }
}

void DoraraDezozid::OnMakeBoard(BOARD_SHAPE shape, int32_t shapeSize) {
    CrossBoard* board = editCtrl.get();
    if (!board || GetMaxShapeSize(shape) == 0) return;
    // Comes after both tests, so an unknown shape leaves the board as it is.
    board->Init();
    switch (shape) {
        case BOARD_SHAPE::HEXAGON:
            MakeHexagon(shapeSize);
            break;
        case BOARD_SHAPE::TRIANGLE:
            MakeTriangle(shapeSize);
            break;
        case BOARD_SHAPE::STAR:
            MakeStar(shapeSize);
            break;
        case BOARD_SHAPE::CIRCLE:
            MakeCircle(shapeSize);
            break;
        case BOARD_SHAPE::DIAMOND:
            MakeDiamond(shapeSize);
            break;
        case BOARD_SHAPE::PARALLELOGRAM:
            MakeParallelogram(shapeSize);
            break;
        case BOARD_SHAPE::RECTANGLE:
            MakeRectangle(shapeSize);
            break;
        default:
            break;
    }
}

// No lattice test: the parallelogram's column 9 on short row 3 is placed as it is.
void DoraraDezozid::AddShapeCell(int32_t x, int32_t y, bool rubber) {
    CrossBoard* board = editCtrl.get();
    if (!board || !board->grid.Contains(x, y)) return;
    // A plain cell replaces the bubble already there; a rubber cell gives way to it, which keeps
    // the star's first triangle whole.
    if (board->grid.Get(x, y)) {
        if (rubber) return;
        DeleteBubble({x, y}, board->grid);
    }
    auto record = std::make_shared<BubbleData::Bubble>();
    record->x = x;
    record->y = y;
    record->c = CrossBoard::cRandomColor;
    record->t = BubbleType::Normal;
    BubbleWidget* view = MakeView(record, CrossBoard::kBubbleDepth);
    if (!view) return;
    if (rubber) view->gameObject()->set_name(kRubberName);
    board->grid.Set(x, y, view);
}

void DoraraDezozid::AddRun(int32_t y, int32_t n, bool skipEnds, bool rubber) {
    if (n <= 0) return;
    // Five bubbles start at column 3 and so do four, so an even run has one more column left of
    // column 5 than right of it. skipEnds drops the end cells without moving the others: a run of
    // seven, columns 2 to 8, keeps 3 to 7.
    const int32_t x0 = kCentreColumn - n / 2;
    for (int32_t x = x0; x < x0 + n; ++x) {
        if (skipEnds && (x == x0 || x == x0 + n - 1)) continue;
        AddShapeCell(x, y, rubber);
    }
}

void DoraraDezozid::MakeHexagon(int32_t shapeSize) {
    const int32_t s = Clamped(BOARD_SHAPE::HEXAGON, shapeSize);
    for (int32_t y = kCentreRow - s; y <= kCentreRow + s; ++y) AddRun(y, 2 * s + 1 - std::abs(kCentreRow - y), false, false);
}

void DoraraDezozid::MakeTriangle(int32_t shapeSize) {
    const int32_t s = Clamped(BOARD_SHAPE::TRIANGLE, shapeSize);
    const int32_t first = kCentreRow - s;
    // Each next row is one shorter, down to two bubbles: size 2 gives rows 4 to 9 runs of 7, 6, 5,
    // 4, 3 and 2, the first cut to 5 by its dropped ends.
    for (int32_t y = first; y <= 2 * s + 5; ++y) AddRun(y, 2 * s + 7 - y, y == first, false);
}

void DoraraDezozid::MakeStar(int32_t shapeSize) {
    const int32_t s = Clamped(BOARD_SHAPE::STAR, shapeSize);
    MakeTriangle(s);
    // The second triangle points the other way and fills only what the first left empty.
    const int32_t first = s + kCentreRow;
    // The | 1 lifts the even row 6 - 2s by one, so the triangle ends on a run of two and not one:
    // size 2 stops at row 3, size 3 at row 1.
    const int32_t last = (kCentreRow - 2 * s) | 1;
    for (int32_t y = first; y >= last; --y) AddRun(y, y + 2 * s - 5, y == first, true);
}

void DoraraDezozid::MakeCircle(int32_t shapeSize) {
    const int32_t s = Clamped(BOARD_SHAPE::CIRCLE, shapeSize);
    for (int32_t y = kCentreRow - s; y <= kCentreRow + s; ++y) {
        // These three rows lose their ends, which rounds the hexagon: size 2 gives 1, 4, 3, 4 and
        // 1 bubbles.
        const bool flattened = y == kCentreRow - s || y == kCentreRow || y == kCentreRow + s;
        AddRun(y, 2 * s + 1 - std::abs(kCentreRow - y), flattened, false);
    }
}

void DoraraDezozid::MakeDiamond(int32_t shapeSize) {
    const int32_t s = Clamped(BOARD_SHAPE::DIAMOND, shapeSize);
    // The runs shrink to one bubble 2s rows from the centre. Size 3 already fills rows 0 to 12.
    for (int32_t y = kCentreRow - 2 * s; y <= kCentreRow + 2 * s; ++y) {
        AddRun(y, 2 * s + 1 - std::abs(kCentreRow - y), false, false);
    }
}

void DoraraDezozid::MakeParallelogram(int32_t shapeSize) {
    const int32_t s = Clamped(BOARD_SHAPE::PARALLELOGRAM, shapeSize);
    for (int32_t y = kCentreRow - s; y <= kCentreRow + s; ++y) {
        // The start slides left one column every second row: size 2 starts rows 4 to 8 at columns
        // 4, 3, 3, 2 and 2. Plain division would turn the -1 of row 7 into 0 and break the slant
        // there.
        const int32_t x0 = kCentreColumn - s + FloorHalf(kCentreRow - y);
        for (int32_t x = x0; x <= x0 + 2 * s; ++x) AddShapeCell(x, y, false);
    }
}

void DoraraDezozid::MakeRectangle(int32_t shapeSize) {
    const int32_t s = Clamped(BOARD_SHAPE::RECTANGLE, shapeSize);
    for (int32_t y = kCentreRow - s; y <= kCentreRow + s; ++y) {
        // Odd rows are one bubble shorter: size 4 fills columns 1 to 9 on even rows and 1 to 8 on
        // odd ones.
        const int32_t n = y % 2 == 0 ? 2 * s + 1 : 2 * s;
        for (int32_t x = kCentreColumn - s; x < kCentreColumn - s + n; ++x) AddShapeCell(x, y, false);
    }
}

}  // namespace quillon
