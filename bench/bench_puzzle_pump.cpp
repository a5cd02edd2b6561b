// One turn of the turn pump on the playing screen of the tests' puzzle world: the loaded
// shooter parked matchless under a board whose first 40 rows are full (380 cells), then
// frame by frame through match, cloud, create and end back to idle, the board scroll
// already at its target. The match step prepares the next shooter, so the turn must park
// the loaded one, as a flight does; the drop is still to come, so the turn takes the
// parked shot off the board again at its end.
// Time per turn and per frame, and the heap allocations of a warm turn. Most of a frame
// is the scene's own (380 views and their panel); BM_IdleFrames runs as many frames with
// the pump idle. BM_PumpSteps drives the steps itself instead of the pump routine and
// times only the controller's own work of a turn (Park and every step's Next, the scroll
// start included), frames of the scene between them untimed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchAllocations.h"
#include "content/PrefabPoolExtensions.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/BubblesFooter.h"
#include "puzzle/board/CrossBoard.h"
#include "puzzle/loop/BubblePuzzle.h"
#include "BenchPuzzleScreen.h"
#include "support/PuzzleWorld.h"

namespace {

using benchalloc::gAllocations;
using benchalloc::ReportAllocations;
using quillon::BubblePuzzle;
using testsupport::PuzzleWorld;

constexpr int32_t kRows = 40;  // 20 full rows of 10 and 20 short rows of 9
constexpr int32_t kMoves = 1 << 30;
constexpr int kWarmTurns = 4;
constexpr int kFrameLimit = 600;

struct Screen : benchpuzzle::FilledScreen {
    Screen() : FilledScreen(kRows, kMoves) { mLanding = FirstEmptyCell(); }
    // The first empty cell of column 0 under the filled rows.
    quillon::BlockPoint FirstEmptyCell() const {
        const quillon::CrossBoard* board = world.board;
        int32_t y = 0;
        while (board->Get(0, y)) ++y;
        return {0, y};
    }
    // The loaded shooter lands in `mLanding` in a colour that none of its neighbours has.
    void Land() {
        BubblePuzzle* puzzle = world.puzzle;
        quillon::CrossBoard* board = world.board;
        quillon::BubbleWidget* shot = puzzle->mShooter.get();
        if (!shot) return;
        const quillon::BubbleWidget* above = board->Get(mLanding.x, mLanding.y - 1);
        shot->mBubbleInfo->c = above ? (above->mBubbleInfo->c + 1) % 3 : 0;
        board->Set(mLanding, shot);
        puzzle->moveShooter = shot;
    }
    // Takes the parked shot off the board, into the pool.
    void Lift() {
        quillon::CrossBoard* board = world.board;
        if (quillon::BubbleWidget* shot = board->Get(mLanding)) {
            board->Destroy(mLanding.x, mLanding.y, false);
            quillon::PrefabPoolExtensions::GreenRecycle(shot->gameObject());
        }
        world.puzzle->moveShooter = nullptr;
    }
    // Park and run to idle; the frames it took.
    int Turn() {
        BubblePuzzle* puzzle = world.puzzle;
        Land();
        puzzle->Park();
        int frames = 0;
        while (puzzle->mCurrentPump != &puzzle->mIdlePump && frames < kFrameLimit) {
            world.Frames(1);
            ++frames;
        }
        Lift();
        return frames;
    }

    quillon::BlockPoint mLanding{};
};

void BM_PumpTurn(benchmark::State& state) {
    Screen s;
    for (int i = 0; i < kWarmTurns; ++i) s.Turn();
    int frames = 0;
    const size_t before = gAllocations;
    for (auto _ : state) frames += s.Turn();
    ReportAllocations(state, gAllocations - before);
    state.counters["cells"] = s.world.board->GetRemainCount();
    state.counters["frames/turn"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
    state.counters["ns/frame"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate |
                                                                                     benchmark::Counter::kInvert);
}
BENCHMARK(BM_PumpTurn)->Unit(benchmark::kMicrosecond);

void BM_PumpSteps(benchmark::State& state) {
    Screen s;
    BubblePuzzle* puzzle = s.world.puzzle;
    puzzle->StopCoroutine(BubblePuzzle::kCoPump);
    using Clock = std::chrono::steady_clock;
    const auto turn = [&] {
        Clock::duration spent{};
        s.Land();
        Clock::time_point start = Clock::now();
        puzzle->Park();
        spent += Clock::now() - start;
        for (int frame = 0; puzzle->mCurrentPump != &puzzle->mIdlePump && frame < kFrameLimit; ++frame) {
            s.world.Frames(1);
            start = Clock::now();
            puzzle->mCurrentPump = puzzle->mCurrentPump->Next();
            spent += Clock::now() - start;
        }
        s.Lift();
        return std::chrono::duration<double>(spent).count();
    };
    for (int i = 0; i < kWarmTurns; ++i) turn();
    const size_t before = gAllocations;
    for (auto _ : state) state.SetIterationTime(turn());
    ReportAllocations(state, gAllocations - before);
}
BENCHMARK(BM_PumpSteps)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_IdleFrames(benchmark::State& state) {
    Screen s;
    const int frames = s.Turn();
    for (int i = 0; i < kWarmTurns; ++i) s.world.Frames(frames);
    const size_t before = gAllocations;
    for (auto _ : state) s.world.Frames(frames);
    ReportAllocations(state, gAllocations - before);
    state.counters["frames"] = frames;
}
BENCHMARK(BM_IdleFrames)->Unit(benchmark::kMicrosecond);

}  // namespace
