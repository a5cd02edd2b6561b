// Whole levels and single frames on the playing screen of the tests' puzzle world.
// BM_LevelReplay: level 4 of the sample package replayed by the level runner with its
// pinned seed and shots, from "LoadLevel" to its end (or, while the level end is not
// built, to the last shot's landing), on the stepped clock; CPU time per replay.
// BM_TurnFrames: one shot fired through a finger into a full board of 161 cells and run
// until the shooter waits again (the match, its pops and what drops); the mean and the
// longest frame in CPU time. BM_AimFrames: frames with a finger held on the board,
// aiming; the mean and longest frame and the heap allocations per warm frame (the content
// pools' idle check, every 50 s of play, unloads unused assets with an allocation or two;
// the puzzle's own frames allocate nothing).
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchAllocations.h"
#include "BenchPuzzleScreen.h"
#include "engine/Input.h"
#include "puzzle/board/CrossBoard.h"
#include "puzzle/loop/BubblePuzzle.h"
#include "puzzle/loop/LevelRunner.h"
#include "puzzle/loop/ShotFinger.h"
#include "support/PuzzleWorld.h"
#include "support/SourceTree.h"

namespace {

using benchalloc::gAllocations;
using benchalloc::ReportAllocations;
using quillon::BubblePuzzle;
using quillon::LevelRunner;

// CPU time of this thread: a frame's own cost, without the time the machine gave others.
double ThreadCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

constexpr int32_t kRows = 17;  // 9 short rows of 9 and 8 full rows of 10: 161 cells
constexpr int32_t kMoves = 1 << 30;
constexpr int kFrameLimit = 2000;
constexpr int kAimFrames = 60;
constexpr int kAimWarmFrames = 1200;

void BM_LevelReplay(benchmark::State& state) {
    testsupport::PuzzleWorld world;
    std::string error;
    if (!world.Build({}, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    namespace fs = std::filesystem;
    const fs::path to = world.resources() / "bubble-package/sample_package.json";
    fs::create_directories(to.parent_path());
    fs::copy_file(testsupport::SourceDir() / "samples/demo/content/bubble-package/sample_package.json", to,
                  fs::copy_options::overwrite_existing);
    int frames = 0;
    for (auto _ : state) {
        LevelRunner runner({"sample", 4, 1, {62, 22, 22, 62, 18}, 60});
        if (!runner.Start(world.puzzle, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        while (!runner.done()) {
            world.Frames(1);
            runner.Step();
        }
        frames = runner.frames();
    }
    state.counters["frames"] = frames;
}
BENCHMARK(BM_LevelReplay)->Unit(benchmark::kMillisecond);

struct Screen : benchpuzzle::FilledScreen {
    Screen() : FilledScreen(kRows, kMoves) {}
    bool Ready() const {
        const BubblePuzzle* p = world.puzzle;
        return p->mShooterState == BubblePuzzle::ShooterState::Stay &&
               p->mBallChangeState == BubblePuzzle::BallChangeState::None && p->mCurrentPump == &p->mIdlePump;
    }
    // One frame, timed by the CPU it takes.
    void Frame() {
        const double start = ThreadCpuNs();
        world.Frames(1);
        const double ns = ThreadCpuNs() - start;
        longest = std::max(longest, ns);
        total += ns;
        ++count;
    }
    // A shot at `angle` and the frames until the shooter waits again.
    void Turn(float angle) {
        quillon::ShotFinger finger(world.puzzle);
        if (!finger.Begin(angle, 60)) return;
        for (int i = 0; i < kFrameLimit && !finger.done(); ++i) {
            Frame();
            finger.Step();
        }
        for (int i = 0; i < kFrameLimit && !Ready(); ++i) Frame();
    }
    void Report(benchmark::State& state) const {
        state.counters["cells"] = world.board->GetRemainCount();
        state.counters["mean ns/frame"] = count ? total / count : 0;
        state.counters["max ns/frame"] = longest;
    }
    void Reset() { longest = total = 0, count = 0; }

    double longest = 0;
    double total = 0;
    int count = 0;
};

void BM_TurnFrames(benchmark::State& state) {
    Screen s;
    const float angles[] = {70, 110, 80, 100};
    for (const float a : angles) s.Turn(a);
    s.Reset();
    size_t i = 0;
    for (auto _ : state) s.Turn(angles[i++ % std::size(angles)]);
    s.Report(state);
}
BENCHMARK(BM_TurnFrames)->Unit(benchmark::kMillisecond);

void BM_AimFrames(benchmark::State& state) {
    Screen s;
    quillon::ShotFinger finger(s.world.puzzle);
    // The finger goes down and stays: every frame aims, none fires.
    if (!finger.Begin(75, 60)) {
        state.SkipWithError("no aim");
        return;
    }
    for (int i = 0; i < kAimWarmFrames; ++i) s.Frame();
    s.Reset();
    const size_t before = gAllocations;
    for (auto _ : state) {
        for (int i = 0; i < kAimFrames; ++i) s.Frame();
    }
    ReportAllocations(state, gAllocations - before);
    state.counters["frames"] = static_cast<double>(kAimFrames);
    s.Report(state);
    engine::Input::ReleaseTouch(0);
}
BENCHMARK(BM_AimFrames);

}  // namespace
