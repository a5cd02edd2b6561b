// The score's per-change work on the playing screen of the tests' puzzle world: one
// refresh of the star gauge with all three stars reached (three "ZANTIVO_GAINSTAR"
// events, no flight once the stars have flown), time and heap allocations per call, on
// the PuzzleWorld screen.
#include <benchmark/benchmark.h>

#include <array>

#include "BenchAllocations.h"
#include "BenchPuzzleScreen.h"
#include "puzzle/loop/BubbleProgress.h"
#include "puzzle/loop/BubblePuzzle.h"
#include "support/PuzzleWorld.h"

namespace {

using benchalloc::gAllocations;
using benchalloc::ReportAllocations;

void BM_SetProgressThreeStars(benchmark::State& state) {
    benchpuzzle::FilledScreen screen(4, 30);
    quillon::BubbleProgress* gauge = screen.world.puzzle->mBubProgress.get();
    if (!gauge) {
        state.SkipWithError("no star gauge on the playing screen");
        return;
    }
    constexpr std::array<int32_t, 3> kStars{1000, 2000, 3000};
    gauge->Init(kStars);
    quillon::ComboPopScore record;
    record.score = 5000;
    gauge->SetProgress(record);  // the three flights, once
    screen.world.Frames(150);
    const size_t before = gAllocations;
    for (auto _ : state) {
        gauge->SetProgress(record);
        benchmark::DoNotOptimize(record.star);
    }
    ReportAllocations(state, gAllocations - before);
}
BENCHMARK(BM_SetProgressThreeStars);

}  // namespace
