// Level data figures: loading a level package of 500 levels of 100 cells each, written
// as the level editor writes it (goal: at most 100 ms per load); storing a 64 KB level
// save (two synced atomic writes, ms per store); and reading the stored text back
// from a script, which works on the copy in memory and touches no file.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchHost.h"
#include "content/AssetBundleUri.h"
#include "data/JsonHelper.h"
#include "data/LocalSave.h"
#include "engine/Application.h"
#include "puzzle/board/BubbleData.h"
#include "puzzle/board/BubbleGlobal.h"

namespace {

using Clock = std::chrono::steady_clock;
using quillon::BubbleData::Bubble;
using quillon::BubbleData::LEVEL;
using quillon::BubbleData::LevelList;

// Times three operations on level data: parsing a large package, storing a save, and reading that
// save from a script. One shared host object prepares everything on first use, writing the package
// under its own persistent folder and compiling the script loop. Each benchmark sums steady clock
// intervals around the call alone and turns the sum into a counter per operation.
constexpr int kLevels = 500;
constexpr int kCellsPerLevel = 100;
constexpr size_t kSaveBytes = 64 * 1024;
constexpr int kCallsPerRun = 1000;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

class Device : public benchhost::BenchHost {
public:
    Device() {
        const std::filesystem::path persistent = dir / "persist";
        std::filesystem::create_directories(persistent / "res" / "bubble-package");
        // The persistent path has to point at the new folder before any load or store, which is
        // why each benchmark calls TheDevice() first.
        engine::Application::set_persistentDataPath(persistent.string());
        quillon::AssetBundleUri::Reset();

        LevelList levels;
        for (int i = 0; i < kLevels; ++i) {
            auto level = std::make_shared<LEVEL>();
            for (int c = 0; c < kCellsPerLevel; ++c) {
                // The first two values differ for each cell and cover a 10 by 10 grid: c = 37
                // gives 7, 3, 2, 1.
                level->bubbles.push_back(std::make_shared<Bubble>(Bubble{c % 10, c / 10, c % 7, c % 3}));
            }
            level->boardCondition.color = {0, 1, 2, 3};
            level->boardCondition.starScore = {1000, 2000, 3000};
            levels.push_back(level);
        }
        // The temporary stream closes at the end of this statement, so the package is complete on
        // disk before a benchmark loads it.
        std::ofstream(persistent / "res" / "bubble-package" / "bench_package.json", std::ios::binary)
            << quillon::JsonHelper::Serialize(levels, true);
        readLoop =
            Compile("local f = LocalSave.GetVelkinSave for i = 1, " + std::to_string(kCallsPerRun) + " do f() end");
    }

    int readLoop = LUA_NOREF;
};

Device& TheDevice() {
    static Device device;
    return device;
}

void BM_LoadPackage(benchmark::State& state) {
    TheDevice();
    Clock::duration total{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        quillon::BubbleGlobal::LoadPackage("Bench");
        total += Clock::now() - t0;
    }
    // Checked once after the loop, so it judges the package left by the last load.
    if (quillon::BubbleGlobal::mPackage->GetCount() != kLevels) state.SkipWithError("the package did not load");
    state.counters["ms_per_load"] = Milliseconds(total) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LoadPackage)->Unit(benchmark::kMillisecond);

void BM_StoreLevelSave(benchmark::State& state) {
    TheDevice();
    // Built once outside the loop, so filling 64 KB is not part of a store.
    const std::string text(kSaveBytes, 'p');
    Clock::duration total{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        quillon::LocalSave::DoVelkinSave(text);
        total += Clock::now() - t0;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSaveBytes));
    state.counters["ms_per_store"] = Milliseconds(total) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_StoreLevelSave)->Unit(benchmark::kMillisecond);

void BM_ReadLevelSaveFromScript(benchmark::State& state) {
    Device& device = TheDevice();
    // Stores its own text first, so the result does not depend on which benchmarks ran earlier.
    quillon::LocalSave::DoVelkinSave(std::string(kSaveBytes, 'r'));
    Clock::duration total{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        device.RunLoop(device.readLoop);
        total += Clock::now() - t0;
    }
    // One iteration is 1000 script calls, so the sum is divided by both: 2 ms over 10 iterations
    // is 2000 µs over 10000 reads, or 0.2 µs each.
    state.counters["us_per_read"] =
        Milliseconds(total) * 1000.0 / (static_cast<double>(state.iterations()) * kCallsPerRun);
}
BENCHMARK(BM_ReadLevelSaveFromScript);

}  // namespace
