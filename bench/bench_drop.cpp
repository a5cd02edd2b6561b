// The drop on the playing screen of the tests' puzzle world. BM_SetUnlinkBubbles: the
// sorting of 150 floating bubbles on a board of 10 columns and 30 rows (124 held cells in
// rows 0 to 12, row 13 empty, 150 cells below), timed per call; the bubbles are put back
// untimed. BM_FallFrame: one frame with 100 bubbles falling (the fall step and the drop
// routines); BM_RestFrame: the same frame with the 100 views at rest, the scene's own
// share. Heap allocations per iteration once warm.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchAllocations.h"
#include "BenchPuzzleScreen.h"
#include "app/CoroutineToolX.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/BubblesFooter.h"
#include "puzzle/board/CrossBoard.h"
#include "puzzle/loop/BubblePuzzle.h"
#include "support/PuzzleWorld.h"

namespace {

using benchalloc::gAllocations;
using benchalloc::ReportAllocations;
using quillon::BlockPoint;
using quillon::BubblePuzzle;
using quillon::BubbleWidget;

constexpr int32_t kHeldRows = 13;
constexpr int32_t kRows = 30;
constexpr int kFloating = 150;
constexpr int kFalling = 100;
constexpr int kWarm = 4;

struct World : benchpuzzle::EmptyBoard {
    int32_t Width(int32_t row) const { return quillon::BubblesFooter::coordinate.IsFullRow(row) ? 10 : 9; }
};

void BM_SetUnlinkBubbles(benchmark::State& state) {
    World w;
    quillon::CrossBoard* board = w.world.board;
    for (int32_t y = 0; y < kHeldRows; ++y) {
        for (int32_t x = 0; x < w.Width(y); ++x) w.world.Cell(quillon::BubbleType::Normal, (x + y) % 3, x, y);
    }
    std::vector<BubbleWidget*> floating;
    for (int32_t y = kHeldRows + 1; y < kRows && static_cast<int>(floating.size()) < kFloating; ++y) {
        for (int32_t x = 0; x < w.Width(y) && static_cast<int>(floating.size()) < kFloating; ++x) {
            floating.push_back(w.world.Cell(quillon::BubbleType::Normal, (x + y) % 3, x, y));
        }
    }
    BubblePuzzle* puzzle = w.world.puzzle;
    quillon::MatchPump& pump = puzzle->mMatchPump;
    const auto putBack = [&] {
        pump.RecycleDropGroups(pump.mDropBubbles);
        for (BubbleWidget* view : floating) board->Set(view->GetIsPoint(), view);
    };
    for (int i = 0; i < kWarm; ++i) {
        puzzle->SetUnlinkBubbles();
        putBack();
    }
    const size_t before = gAllocations;
    size_t untimed = 0;
    for (auto _ : state) {
        puzzle->SetUnlinkBubbles();
        state.PauseTiming();
        const size_t mark = gAllocations;
        putBack();
        untimed += gAllocations - mark;
        state.ResumeTiming();
    }
    ReportAllocations(state, gAllocations - before - untimed);
    state.counters["floating"] = static_cast<double>(puzzle->mComboScore.dropCount);
    state.counters["held"] = board->GetRemainCount() - static_cast<double>(floating.size());
}
BENCHMARK(BM_SetUnlinkBubbles)->Unit(benchmark::kMicrosecond);

// 100 views under the drop parent; with `falling` each runs its drop routine, tracked, on
// a fall that lasts far beyond the run.
struct Falls : World {
    explicit Falls(bool falling) {
        BubblePuzzle* puzzle = world.puzzle;
        for (int i = 0; i < kFalling; ++i) {
            BubbleWidget* view = world.Cell(quillon::BubbleType::Normal, i % 3, i % 9, 2 + i / 9);
            views.push_back(view);
            world.board->Destroy(i % 9, 2 + i / 9, true);
            if (!falling) continue;
            const engine::Vector3 at = view->transform()->localPosition();
            quillon::CoroutineToolX::X_StartBoostCoroutine(
                puzzle, "CoAnimationDrop",
                view->CoAnimationDrop(0, 1e6f, at, {0, -1e9f, 0}, BubblePuzzle::CoDropBubbleCompleteFunc));
        }
        world.Frames(kWarm);
    }
    std::vector<BubbleWidget*> views;
};

void Frame(benchmark::State& state, bool falling) {
    Falls f(falling);
    const size_t before = gAllocations;
    for (auto _ : state) f.world.Frames(1);
    ReportAllocations(state, gAllocations - before);
    state.counters["ns/bubble"] = benchmark::Counter(static_cast<double>(kFalling), benchmark::Counter::kIsIterationInvariantRate |
                                                                                        benchmark::Counter::kInvert);
    int moving = 0;
    for (const BubbleWidget* view : f.views) moving += view->mParabolaAppear;
    state.counters["falling"] = moving;
}

void BM_FallFrame(benchmark::State& state) { Frame(state, true); }
void BM_RestFrame(benchmark::State& state) { Frame(state, false); }
BENCHMARK(BM_FallFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RestFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
