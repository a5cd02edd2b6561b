// The resolution of a landed shot on the tests' puzzle world, boards built in code.
// BM_Match: a 10 × 20 board whose flood from the shot pops 60 bubbles, two bombs beside
// the landing cell; µs per Match call (the goal is under 200 µs) and its heap allocations
// once the list pools are warm. Between calls, untimed, every pop reports and the board
// is filled again; the shot is the loaded shooter, as after a flight.
// BM_PopFrame: a frame with 60 pop routines waiting for their delay (the time per
// iteration); the fastest such frame against the fastest frame before they started, the
// difference per routine (goal under 300 ns), and the allocations of the frames (0).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchAllocations.h"
#include "BenchPuzzleScreen.h"
#include "app/CoroutineToolX.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/CrossBoard.h"
#include "puzzle/loop/BubblePuzzle.h"
#include "support/PuzzleWorld.h"

namespace {

using benchalloc::gAllocations;
using benchalloc::ReportAllocations;
using quillon::BlockPoint;
using quillon::BubblePuzzle;
using quillon::BubbleType;
using quillon::BubbleWidget;
using Clock = std::chrono::steady_clock;

constexpr int32_t kWidth = 10;
constexpr int32_t kRows = 20;
constexpr BlockPoint kLanding{4, 6};
constexpr int kWarm = 40;
constexpr int kSettleLimit = 600;

struct World : benchpuzzle::EmptyBoard {
    quillon::CrossBoard* board() const { return world.board; }
};

struct MatchBoard : World {
    // Rows 0 to 5 and the three cells left of the landing cell are the shot's colour 1
    // (60 bubbles); bombs right of it and below it; the rest in colours 0 and 2 by row.
    static int32_t KindAt(const BlockPoint& at) {
        if (at.y == kLanding.y && at.x == kLanding.x + 1) return BubbleType::Bomb;
        if (at.y == kLanding.y + 1 && at.x == kLanding.x) return BubbleType::Bomb;
        return BubbleType::Normal;
    }
    static int32_t ColorAt(const BlockPoint& at) {
        if (at.y < kLanding.y || (at.y == kLanding.y && at.x >= 1 && at.x < kLanding.x)) return 1;
        return at.y % 2 == 0 ? 0 : 2;
    }
    void Fill() {
        for (int32_t y = 0; y < kRows; ++y) {
            for (int32_t x = 0; x < kWidth; ++x) {
                const BlockPoint at{x, y};
                if (at == kLanding || !board()->IsValidPoint(at) || board()->Get(at)) continue;
                world.Cell(KindAt(at), ColorAt(at), x, y);
            }
        }
        BubblePuzzle* puzzle = world.puzzle;
        BubbleWidget* shot = puzzle->mShooter.get();
        if (!shot) shot = world.Cell(BubbleType::Normal, 1, kLanding.x, kLanding.y);
        shot->mBubbleInfo->t = BubbleType::Normal;
        shot->mBubbleInfo->c = 1;
        // Without a level the queue hides its shooters; a fired one is always shown.
        shot->gameObject()->SetActive(true);
        board()->Set(kLanding, shot);
        puzzle->moveShooter = shot;
    }
    void Settle() {
        BubblePuzzle* puzzle = world.puzzle;
        for (int i = 0; i < kSettleLimit && !puzzle->IsAllBubbleStable(); ++i) world.Frames(1);
        world.Frames(120);  // the bursts and the score labels go back to their pools
        puzzle->moveShooter = nullptr;
    }
};

void BM_Match(benchmark::State& state) {
    MatchBoard s;
    BubblePuzzle* puzzle = s.world.puzzle;
    for (int i = 0; i < kWarm; ++i) {
        s.Fill();
        puzzle->Match();
        s.Settle();
    }
    size_t allocations = 0;
    int32_t matched = 0;
    for (auto _ : state) {
        s.Fill();
        puzzle->mComboScore.InitComboScore();
        const size_t before = gAllocations;
        const Clock::time_point start = Clock::now();
        puzzle->Match();
        const Clock::duration spent = Clock::now() - start;
        allocations += gAllocations - before;
        matched = puzzle->mMatchPump.matchCount;
        state.SetIterationTime(std::chrono::duration<double>(spent).count());
        s.Settle();
    }
    ReportAllocations(state, allocations);
    state.counters["matched"] = matched;
}
BENCHMARK(BM_Match)->UseManualTime()->Unit(benchmark::kMicrosecond);

constexpr int kRoutines = 60;
constexpr int kBaseFrames = 3000;

void BM_PopFrame(benchmark::State& state) {
    World s;
    BubblePuzzle* puzzle = s.world.puzzle;
    std::vector<BubbleWidget*> bubbles;
    for (int32_t y = 0; static_cast<int>(bubbles.size()) < kRoutines; ++y) {
        for (int32_t x = 0; x < kWidth && static_cast<int>(bubbles.size()) < kRoutines; ++x) {
            if (s.board()->IsValidPoint(x, y)) bubbles.push_back(s.world.Cell(BubbleType::Normal, x % 3, x, y));
        }
    }
    const auto frame = [&] {
        const Clock::time_point start = Clock::now();
        s.world.Frames(1);
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    // The fastest frame of a phase: the least disturbed by other work on the machine.
    double without = 1;
    for (int i = 0; i < kBaseFrames; ++i) frame();
    for (int i = 0; i < kBaseFrames; ++i) without = std::min(without, frame());
    // Delays far beyond the run, so every routine waits in every frame.
    for (BubbleWidget* bubble : bubbles) {
        quillon::CoroutineToolX::X_StartBoostCoroutine(puzzle, "CoAnimationMatch",
                                                       bubble->CoAnimationMatch(1e6f, true, 1, nullptr));
    }
    for (int i = 0; i < kBaseFrames; ++i) frame();
    double with = 1;
    const size_t before = gAllocations;
    for (auto _ : state) {
        const double spent = frame();
        with = std::min(with, spent);
        state.SetIterationTime(spent);
    }
    ReportAllocations(state, gAllocations - before);
    state.counters["fastest_without_us"] = without * 1e6;
    state.counters["fastest_with_us"] = with * 1e6;
    state.counters["ns/routine"] = (with - without) * 1e9 / kRoutines;
    puzzle->StopCoroutine("CoAnimationMatch");
}
BENCHMARK(BM_PopFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
