// The score's work on the playing screen of the tests' puzzle world (PuzzleWorld): one
// refresh of the star gauge with all three stars reached (three "ZANTIVO_GAINSTAR"
// events, no flight once the stars have flown), time and heap allocations per call; and
// the bonus phase of a 30-move clear, the board already fallen: CPU per frame while the
// 30 bonus shots fly, and the heap allocations from the first shot to the last report.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>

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

void BM_BonusPhase30(benchmark::State& state) {
    using quillon::BubblePuzzle;
    constexpr int32_t kMoves = 30;
    constexpr int kFrameLimit = 2000;
    benchpuzzle::FilledScreen screen(2, kMoves);
    BubblePuzzle* puzzle = screen.world.puzzle;
    puzzle->StopCoroutine(BubblePuzzle::kCoPump);
    puzzle->mIsGameState = BubblePuzzle::GAME_STATE::FINAL;
    // One phase: the fall of what is left, then the shots; frames from the first shot on
    // are timed.
    double seconds = 0;
    const auto phase = [&](bool timed, size_t& allocations, int& frames) {
        puzzle->remainCount = kMoves;
        puzzle->StartCoroutine(BubblePuzzle::kCoClearAnimation, puzzle->CoClearAnimation());
        int guard = 0;
        while (puzzle->remainCount == kMoves && guard++ < kFrameLimit) screen.world.Frames(1);
        const size_t before = benchalloc::gAllocations;
        const auto start = std::chrono::steady_clock::now();
        while ((puzzle->remainCount > 0 || !puzzle->mClearCoroutines.empty()) && guard++ < kFrameLimit) {
            screen.world.Frames(1);
            ++frames;
        }
        if (timed) {
            const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            state.SetIterationTime(spent);
            seconds += spent;
            allocations += benchalloc::gAllocations - before;
        }
    };
    // Warm: the pools of views, bursts, tweens and routine slots grow to the phase's peak.
    constexpr int kWarmPhases = 4;
    size_t warm = 0;
    int warmFrames = 0;
    for (int i = 0; i < kWarmPhases; ++i) phase(false, warm, warmFrames);
    size_t allocations = 0;
    int frames = 0;
    for (auto _ : state) phase(true, allocations, frames);
    ReportAllocations(state, allocations);
    state.counters["frames/phase"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
    state.counters["us/frame"] = seconds * 1e6 / frames;
}
BENCHMARK(BM_BonusPhase30)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
