// The road of a shot on the playing screen of the tests' puzzle world, on a board whose
// first 40 rows are full (380 cells): the aim dots with the flight path and landing cell
// for an aim that changes every call (10 and 170 degrees in turn, three wall reflections
// each), the dots alone for an unchanged aim (once every offset of the dots' flow has
// been laid, and with the bubble layer touched before every call, so that nothing of the
// held aim's dots is kept), and a 200-point flight at 60 frames a
// second, timed per frame of the flight routine alone (the scene's frames between its
// steps untimed). Heap allocations of warm calls are counted; those of the flight's
// last step, which lands the bubble on the board, apart.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchAllocations.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/CrossBoard.h"
#include "puzzle/loop/BubblePuzzle.h"
#include "BenchPuzzleScreen.h"
#include "support/PuzzleWorld.h"

namespace {

using benchalloc::gAllocations;
using benchalloc::ReportAllocations;
using quillon::BubblePuzzle;
using testsupport::PuzzleWorld;

constexpr int32_t kRows = 40;
constexpr int32_t kMoves = 1 << 30;
constexpr int kWarmCalls = 8;
// More calls than the dots' flow has offsets.
constexpr int kFlowCycle = 30;
constexpr int kFrameLimit = 600;
constexpr int kFlightPoints = 200;

engine::Vector3 Along(float degrees) {
    const float a = degrees * 3.14159265f / 180;
    return {std::cos(a), std::sin(a), 0};
}

struct Screen : benchpuzzle::FilledScreen {
    Screen() : FilledScreen(kRows, kMoves) {
        // The input step stays out of the way: the benchmarks call the operations.
        world.puzzle->mShooterState = BubblePuzzle::ShooterState::Wait;
    }
    void Aim(float degrees) {
        BubblePuzzle* puzzle = world.puzzle;
        puzzle->mShooterDirection = Along(degrees);
        puzzle->DirectionMove(puzzle->mShooter.get());
    }
};

void BM_AimChanging(benchmark::State& state) {
    Screen s;
    float degrees = 10;
    for (int i = 0; i < kWarmCalls; ++i) {
        s.Aim(degrees);
        degrees = 180 - degrees;
    }
    const size_t before = gAllocations;
    for (auto _ : state) {
        s.Aim(degrees);
        degrees = 180 - degrees;
    }
    ReportAllocations(state, gAllocations - before);
    state.counters["reflections"] = s.world.puzzle->reflectCount;
    state.counters["pathPoints"] = static_cast<double>(s.world.puzzle->mLeadMovePath.size());
    state.counters["dots"] = s.world.puzzle->mDirectionCount;
}
BENCHMARK(BM_AimChanging)->Unit(benchmark::kMicrosecond);

void BM_AimUnchanged(benchmark::State& state) {
    Screen s;
    for (int i = 0; i < kFlowCycle; ++i) s.Aim(10);
    const size_t before = gAllocations;
    for (auto _ : state) s.Aim(10);
    ReportAllocations(state, gAllocations - before);
    state.counters["dots"] = s.world.puzzle->mDirectionCount;
}
BENCHMARK(BM_AimUnchanged)->Unit(benchmark::kMicrosecond);

void BM_AimUnchangedLayerTouched(benchmark::State& state) {
    Screen s;
    quillon::BubbleGrid& layer = s.world.board->grid;
    // The same view stored again in its cell: a change of the layer that changes nothing.
    const auto touch = [&layer] { layer.Set(0, 0, layer.Get(0, 0)); };
    for (int i = 0; i < kFlowCycle; ++i) {
        touch();
        s.Aim(10);
    }
    const size_t before = gAllocations;
    for (auto _ : state) {
        touch();
        s.Aim(10);
    }
    ReportAllocations(state, gAllocations - before);
    state.counters["dots"] = s.world.puzzle->mDirectionCount;
}
BENCHMARK(BM_AimUnchangedLayerTouched)->Unit(benchmark::kMicrosecond);

void BM_FlightFrame(benchmark::State& state) {
    Screen s;
    BubblePuzzle* puzzle = s.world.puzzle;
    quillon::CrossBoard* board = s.world.board;
    quillon::BubbleWidget* shot = puzzle->mShooter.get();
    const engine::Vector3 start = puzzle->kCurrentPosition->transform()->position();
    const engine::Vector3 step = board->TopSticker->transform()->TransformPoint({0, 3, 0}) -
                                 board->TopSticker->transform()->TransformPoint({0, 0, 0});
    const quillon::BlockPoint landing{4, kRows + 1};
    using Clock = std::chrono::steady_clock;
    size_t allocations = 0;
    size_t landingAllocations = 0;
    long long steps = 0;
    // One flight: the routine's start untimed, then each step after a frame.
    const auto flight = [&] {
        puzzle->mLeadMovePath.clear();
        for (int i = 0; i < kFlightPoints; ++i) puzzle->mLeadMovePath.push_back(start + step * static_cast<float>(i));
        puzzle->mBounceSound.clear();
        puzzle->reflectCount = 0;
        puzzle->mShooterDirection = {0, 1, 0};
        puzzle->mParkingState.mParkingPoint = landing;
        puzzle->moveShooter = shot;
        engine::Routine routine = puzzle->CoShoot(kFlightPoints / BubblePuzzle::kShotPointsPerSecond);
        routine.MoveNext();
        Clock::duration spent{};
        for (int frame = 0; !routine.done() && frame < kFrameLimit; ++frame) {
            s.world.Frames(1);
            const size_t before = gAllocations;
            const Clock::time_point t = Clock::now();
            routine.MoveNext();
            spent += Clock::now() - t;
            ++steps;
            // The landing step lands the bubble (the board names its cell) and drops
            // its trail; the flying steps are counted apart.
            if (routine.done()) {
                landingAllocations += gAllocations - before;
            } else {
                allocations += gAllocations - before;
            }
        }
        board->Destroy(landing.x, landing.y, false);
        puzzle->mShooterState = BubblePuzzle::ShooterState::Wait;
        return std::chrono::duration<double>(spent).count();
    };
    for (int i = 0; i < 2; ++i) flight();
    allocations = landingAllocations = 0;
    steps = 0;
    double seconds = 0;
    for (auto _ : state) {
        const double spent = flight();
        seconds += spent;
        state.SetIterationTime(spent);
    }
    ReportAllocations(state, allocations);
    state.counters["landingAllocs"] = static_cast<double>(landingAllocations) / static_cast<double>(state.iterations());
    state.counters["frames/flight"] = static_cast<double>(steps) / static_cast<double>(state.iterations());
    state.counters["ns/frame"] = steps > 0 ? seconds * 1e9 / static_cast<double>(steps) : 0;
}
BENCHMARK(BM_FlightFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
