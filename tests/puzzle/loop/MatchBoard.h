// The playing screen with an empty board, for tests of the match areas and the
// resolution: cells put in code and the neighbours of a cell by index.
#pragma once

#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/BubblesFooter.h"
#include "support/PuzzleScope.h"

namespace testsupport {

class MatchBoardScope : public PuzzleScope {
protected:
    void SetUp() override {
        PuzzleScope::SetUp();
        board->Init();
    }
    quillon::BubbleWidget* Put(int32_t t, int32_t c, const quillon::BlockPoint& at) {
        quillon::BubbleWidget* view = Cell(t, c, at.x, at.y);
        EXPECT_NE(view, nullptr) << at.x << "," << at.y;
        return view;
    }
    // Neighbour `i` of `at` in the lattice's order: left, right, lower left, lower right,
    // upper left, upper right.
    static quillon::BlockPoint Around(const quillon::BlockPoint& at, int i) {
        quillon::BubblesFooter::NeighborArray cells{};
        quillon::BubblesFooter::GetNeighborPoints(at, cells);
        return cells[static_cast<size_t>(i)];
    }
};

}  // namespace testsupport
