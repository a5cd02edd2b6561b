// Whole levels and single frames on the playing screen of the tests' puzzle world.
// BM_LevelReplay: levels 4 and 6 (monsters, a wheel and specials) of the sample package
// replayed by the level runner with their pinned seed and shots, from "LoadLevel" to
// their end, on the stepped clock; CPU time per replay.
// BM_TurnFrames: one shot fired through a finger into a full board of about 160 cells,
// matching 20 and dropping what hung from them, run until the shooter waits again; the
// mean and the longest frame of the turn in CPU time. BM_AimFrames: frames with a finger held on the board,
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
constexpr int32_t kTurnRows = 18;
constexpr float kTurnAngle = 110;
constexpr int kAimWarmFrames = 1200;

// The pinned shots of the replayed levels (the goldens of the level runner's tests).
std::vector<float> PinnedShots(int64_t level) {
    if (level == 6) return {86, 86, 158, 98, 152, 80, 20, 86, 80, 164};
    return {62, 62, 158, 14};
}

void BM_LevelReplay(benchmark::State& state) {
    const int32_t level = static_cast<int32_t>(state.range(0));
    const std::vector<float> shots = PinnedShots(level);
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
        LevelRunner runner({"sample", level, 1, shots, 60});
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
BENCHMARK(BM_LevelReplay)->Arg(4)->Arg(6)->Unit(benchmark::kMillisecond);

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

// A board of kTurnRows file rows for one turn: every row full (9 and 10 cells in turn)
// above the two red rows 2 and 3, and under them, in rows 0 and 1, blue cells on the right
// only. The first shooter is red and fired up the open left side: it lands under the red
// rows and matches them with itself, and the blue cells, which hung from them, drop.
testsupport::PuzzleWorld::LevelPtr TurnLevel() {
    using testsupport::PuzzleWorld;
    auto level = PuzzleWorld::ColorLevel(kMoves, 0);
    level->boardCondition.startColor = {0};
    const int32_t top = kTurnRows - 1;
    for (int32_t y = top; y >= 0; --y) {
        const int32_t width = (top - y) % 2 == 1 ? 10 : 9;
        for (int32_t x = 0; x < width; ++x) {
            int32_t c = 1 + (x + y) % 2;  // blue and green, never three of a kind in a row
            if (y == 2 || y == 3) c = 0;
            if (y < 2 && x < 5) continue;
            PuzzleWorld::AddBubble(*level, quillon::BubbleType::Normal, c, x, y);
        }
    }
    return level;
}

void BM_TurnFrames(benchmark::State& state) {
    Screen s;
    BubblePuzzle* puzzle = s.world.puzzle;
    testsupport::PuzzleWorld::SetPackage({TurnLevel()});
    int32_t cells = 0, matched = 0, after = 0;
    bool warm = false;
    for (auto _ : state) {
        state.PauseTiming();
        puzzle->LoadLevel(0);
        s.world.FramesUntil([&] { return !puzzle->mIsStart; }, kFrameLimit);
        puzzle->GameStart();
        s.world.FramesUntil([&] { return s.Ready(); }, kFrameLimit);
        cells = s.world.board->GetRemainCount();
        if (!warm) s.Reset();
        state.ResumeTiming();
        s.Turn(kTurnAngle);
        matched = puzzle->mMatchPump.matchCount;
        after = s.world.board->GetRemainCount();
        if (!warm) {
            s.Reset();  // the first turn fills the pools
            warm = true;
        }
    }
    s.Report(state);
    state.counters["cells"] = cells;
    state.counters["matched"] = matched;
    state.counters["dropped"] = cells + 1 - matched - after;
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
