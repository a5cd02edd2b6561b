// The board on the sample's templates (the tests' board world): a 400-cell level laid
// into the lattice after an Init, and the rebinding of a pooled bubble view, with the
// heap allocations of a warm rebinding.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BenchAllocations.h"
#include "puzzle/board/BubbleState.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/CrossBoard.h"
#include "support/BoardWorld.h"

namespace {

using benchalloc::gAllocations;
using benchalloc::ReportAllocations;
using quillon::BubbleState;
using quillon::BubbleType;
using quillon::BubbleWidget;
using testsupport::BoardWorld;

constexpr int kLevelCells = 400;

struct World {
    World() {
        std::string error;
        if (!world.Build({}, error)) {
            std::fprintf(stderr, "no board world: %s\n", error.c_str());
            std::abort();
        }
    }
    BoardWorld world;
};

// Rows of plain bubbles (single, two-colour and random colours) with a special cell now
// and then, as levels are, filled row by row until 400 cells.
std::vector<std::shared_ptr<quillon::BubbleData::Bubble>> Level() {
    const int32_t specials[] = {BubbleType::Cloud, BubbleType::Copy, BubbleType::Spike, BubbleType::GoldCoin,
                                BubbleType::Rope};
    std::vector<std::shared_ptr<quillon::BubbleData::Bubble>> cells;
    for (int32_t row = 0; static_cast<int>(cells.size()) < kLevelCells; ++row) {
        const int32_t width = row % 2 == 0 ? 10 : 9;
        for (int32_t x = 0; x < width && static_cast<int>(cells.size()) < kLevelCells; ++x) {
            const int n = static_cast<int>(cells.size());
            const int32_t t = n % 23 == 7 ? specials[(n / 23) % 5] : BubbleType::Normal;
            const int32_t c = n % 11 == 3 ? 99 : (n % 13 == 5 ? 10 * (n % 7 + 1) + n % 5 : n % 7);
            cells.push_back(BoardWorld::Record(t, c, x, row));
        }
    }
    return cells;
}

void BM_BoardInitAndCreateLevel(benchmark::State& state) {
    World w;
    quillon::CrossBoard* board = w.world.board;
    const auto cells = Level();
    const std::vector<int32_t> colors{0, 1, 2, 3, 4};
    const auto layLevel = [&] {
        board->Init();
        for (const auto& cell : cells) {
            const int32_t depth = quillon::CrossBoard::IsCoverType(cell->t) ? quillon::CrossBoard::kCoverDepth : 0;
            board->Create(cell, colors, false, depth, cell->y);
        }
    };
    layLevel();  // the pool holds a level's views from here on
    for (auto _ : state) layLevel();
    state.counters["cells"] = kLevelCells;
}
BENCHMARK(BM_BoardInitAndCreateLevel)->Unit(benchmark::kMicrosecond);

// One pooled view rebound to each of `records` in turn.
void Rebind(benchmark::State& state, std::vector<std::shared_ptr<quillon::BubbleData::Bubble>> records) {
    World w;
    BubbleWidget* view = BubbleWidget::Create(w.world.board->drawBoard.get());
    if (!view) {
        state.SkipWithError("no bubble view");
        return;
    }
    for (int warm = 0; warm < 4; ++warm) {
        for (const auto& record : records) view->SetData(record, BubbleState::Stay, 0);
    }
    size_t i = 0;
    const size_t before = gAllocations;
    for (auto _ : state) {
        view->SetData(records[i], BubbleState::Stay, 0);
        i = (i + 1) % records.size();
    }
    ReportAllocations(state, gAllocations - before);
}

void BM_SetDataPlainBubble(benchmark::State& state) {
    Rebind(state, {BoardWorld::Record(BubbleType::Normal, 3), BoardWorld::Record(BubbleType::Normal, 53),
                   BoardWorld::Record(BubbleType::Normal, 99)});
}
BENCHMARK(BM_SetDataPlainBubble);

// A kind object goes back to its pool and comes out again at every binding.
void BM_SetDataKindObject(benchmark::State& state) {
    Rebind(state, {BoardWorld::Record(BubbleType::Cloud, 0), BoardWorld::Record(BubbleType::ColorMine, 5),
                   BoardWorld::Record(BubbleType::Rope, 0)});
}
BENCHMARK(BM_SetDataKindObject);

}  // namespace
