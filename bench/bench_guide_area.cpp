// The booster area preview on the tests' puzzle world, a board built in code: rows 0 to 7
// full, a flood of 40 bubbles of colour 1 reaching down to the landing cells (rows 4 to 7
// and the start of row 3), the rest in colours 0 and 2.
// BM_ShowGuideArea/bomb and /rainbow: µs per ShowGuideArea call (the goal is under 30 µs)
// with the aim moving between two landing cells below the flood, its heap allocations once
// the markers and the list pools are warm (the goal is none), and the markers laid.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>

#include "BenchAllocations.h"
#include "BenchPuzzleScreen.h"
#include "content/PrefabPoolExtensions.h"
#include "puzzle/board/BubbleState.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/CrossBoard.h"
#include "puzzle/loop/BubblePuzzle.h"

namespace {

using benchalloc::gAllocations;
using benchalloc::ReportAllocations;
using quillon::BlockPoint;
using quillon::BubbleType;
using quillon::BubbleWidget;
using Clock = std::chrono::steady_clock;

constexpr int32_t kWidth = 10;
constexpr int32_t kRows = 8;
constexpr int32_t kFlood = 40;
constexpr BlockPoint kLandings[] = {{4, 8}, {5, 8}};
constexpr int kWarm = 50;

struct GuideBoard : benchpuzzle::EmptyBoard {
    GuideBoard() {
        int32_t flood = 0;
        // Colour 1 from the bottom row up, so the flood touches the landing cells.
        for (int32_t y = kRows - 1; y >= 0; --y) {
            for (int32_t x = 0; x < kWidth; ++x) {
                if (!world.board->IsValidPoint(x, y)) continue;
                const bool inFlood = flood < kFlood;
                flood += inFlood ? 1 : 0;
                world.Cell(BubbleType::Normal, inFlood ? 1 : (x + y) % 2 * 2, x, y);
            }
        }
    }
    BubbleWidget* Shooter(int32_t kind) {
        BubbleWidget* view = BubbleWidget::Create(world.screen);
        auto record = testsupport::PuzzleWorld::Record(kind, 0);
        view->SetData(record, quillon::BubbleState::Stay, 0);
        return view;
    }
};

void BM_ShowGuideArea(benchmark::State& state) {
    GuideBoard s;
    quillon::BubblePuzzle* puzzle = s.world.puzzle;
    BubbleWidget* shooter = s.Shooter(static_cast<int32_t>(state.range(0)));
    size_t turn = 0;
    for (int i = 0; i < kWarm; ++i) puzzle->ShowGuideArea(kLandings[turn++ % 2], shooter);
    size_t allocations = 0;
    for (auto _ : state) {
        const BlockPoint at = kLandings[turn++ % 2];
        const size_t before = gAllocations;
        const Clock::time_point start = Clock::now();
        puzzle->ShowGuideArea(at, shooter);
        const Clock::duration spent = Clock::now() - start;
        allocations += gAllocations - before;
        state.SetIterationTime(std::chrono::duration<double>(spent).count());
    }
    ReportAllocations(state, allocations);
    state.counters["markers"] = static_cast<double>(puzzle->mGuideAreas.size());
    puzzle->ShowGuideArea(kLandings[0], nullptr);
    quillon::PrefabPoolExtensions::GreenRecycle(shooter->gameObject());
}
BENCHMARK(BM_ShowGuideArea)
    ->Arg(BubbleType::Bomb)
    ->Arg(BubbleType::Rainbow)
    ->ArgName("kind")
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
