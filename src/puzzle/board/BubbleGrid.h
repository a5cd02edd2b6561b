// One layer of the board: a rectangle of cells, `columns` × `rows`, each empty or holding
// a bubble view. Reads outside the rectangle answer none; writes outside it are ignored.
// Rows are stored one after the other, so growing keeps every cell where it was. Every
// change takes a new revision, unique across layers, so a reader can keep what it worked
// out from the cells until the revision moves. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/Object.h"
#include "puzzle/board/BubbleWidget.h"

namespace quillon {

class BubbleGrid {
public:
    using Cell = engine::Ref<BubbleWidget>;

    BubbleGrid() = default;
    BubbleGrid(int32_t columns, int32_t rows)
        : mColumns(columns > 0 ? columns : 0),
          mRows(rows > 0 ? rows : 0),
          mCells(static_cast<size_t>(mColumns) * static_cast<size_t>(mRows)) {}
    // Never 0, which readers may take for "nothing worked out yet".
    uint64_t revision() const { return mRevision; }

    int32_t columns() const { return mColumns; }
    int32_t rows() const { return mRows; }
    bool Contains(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < mColumns && y < mRows; }

    BubbleWidget* Get(int32_t x, int32_t y) const { return Contains(x, y) ? mCells[Index(x, y)].get() : nullptr; }
    void Set(int32_t x, int32_t y, BubbleWidget* view) {
        if (!Contains(x, y)) return;
        mCells[Index(x, y)] = Cell(view);
        mRevision = NextRevision();
    }
    void Clear(int32_t x, int32_t y) {
        if (!Contains(x, y)) return;
        mCells[Index(x, y)].reset();
        mRevision = NextRevision();
    }
    // More rows; every cell keeps its column and row.
    void Grow(int32_t rows) {
        if (rows <= mRows) return;
        mRows = rows;
        mCells.resize(static_cast<size_t>(mColumns) * static_cast<size_t>(mRows));
        mRevision = NextRevision();
    }
    // Every cell in row order, empty ones included. The writable list counts as a change.
    const std::vector<Cell>& cells() const { return mCells; }
    std::vector<Cell>& cells() {
        mRevision = NextRevision();
        return mCells;
    }

private:
    size_t Index(int32_t x, int32_t y) const {
        return static_cast<size_t>(y) * static_cast<size_t>(mColumns) + static_cast<size_t>(x);
    }

    static uint64_t NextRevision() {
        static uint64_t last = 0;
        return ++last;
    }

    int32_t mColumns = 0;
    int32_t mRows = 0;
    std::vector<Cell> mCells;
    uint64_t mRevision = NextRevision();
};

}  // namespace quillon
