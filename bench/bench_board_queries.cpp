// The board's queries on the tests' board world: the floating search, the edge colours
// and one shot segment against the settled bubbles, on a board whose first 48 rows are
// full (456 cells), with the heap allocations of a warm call.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchAllocations.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/CrossBoard.h"
#include "support/BoardWorld.h"
#include "ui/PooledList.h"

namespace {

using benchalloc::gAllocations;
using benchalloc::ReportAllocations;
using quillon::BubbleType;
using quillon::BubbleWidget;
using quillon::CrossBoard;
using testsupport::BoardWorld;

constexpr int32_t kRows = 48;  // 24 full rows of 10 and 24 short rows of 9
constexpr int kWarmCalls = 4;

// The board world with the 456 cells laid, in changing colours as levels have them.
struct FullBoard {
    FullBoard() {
        std::string error;
        if (!world.Build({}, error)) {
            std::fprintf(stderr, "no board world: %s\n", error.c_str());
            std::abort();
        }
        board = world.board;
        board->Init();
        for (int32_t row = 0; row < kRows; ++row) {
            const int32_t width = row % 2 == 0 ? 10 : 9;
            for (int32_t x = 0; x < width; ++x) world.Cell(BubbleType::Normal, (x * 3 + row) % 5, x, row);
        }
    }
    BoardWorld world;
    CrossBoard* board = nullptr;
};

void BM_FloatingSearch(benchmark::State& state) {
    FullBoard b;
    quillon::PooledList<engine::Ref<BubbleWidget>> floating;
    const auto search = [&] {
        b.board->GetUnLinkBubble(*floating, kRows - 1);
        floating->Clear();
    };
    for (int i = 0; i < kWarmCalls; ++i) search();
    const size_t before = gAllocations;
    for (auto _ : state) search();
    ReportAllocations(state, gAllocations - before);
    state.counters["cells"] = b.board->GetRemainCount();
}
BENCHMARK(BM_FloatingSearch)->Unit(benchmark::kMicrosecond);

void BM_EdgeColors(benchmark::State& state) {
    FullBoard b;
    quillon::PooledList<int32_t> colors;
    const auto edge = [&] {
        b.board->GetEdgeColors(*colors, 8, true);
        benchmark::DoNotOptimize(colors->Count());
        colors->Clear();
    };
    for (int i = 0; i < kWarmCalls; ++i) edge();
    const size_t before = gAllocations;
    for (auto _ : state) edge();
    ReportAllocations(state, gAllocations - before);
}
BENCHMARK(BM_EdgeColors);

// A segment passing just below the lowest bubble in the middle, measured in the frame of
// the top sticker: every cell around its midpoint is looked at, none touches.
void BM_IsCollidingBubble(benchmark::State& state) {
    FullBoard b;
    const BubbleWidget* low = b.board->Get(4, kRows - 1);
    const engine::Transform* top = b.world.topSticker->transform();
    const engine::Vector3 c = top->InverseTransformPoint(low->transform()->position());
    const engine::Vector3 start{c.x - 30, c.y - 60, 0};
    const engine::Vector3 end{c.x + 30, c.y - 60, 0};
    for (int i = 0; i < kWarmCalls; ++i) benchmark::DoNotOptimize(b.board->IsCollidingBubble(start, end));
    const size_t before = gAllocations;
    for (auto _ : state) benchmark::DoNotOptimize(b.board->IsCollidingBubble(start, end));
    ReportAllocations(state, gAllocations - before);
}
BENCHMARK(BM_IsCollidingBubble);

}  // namespace
