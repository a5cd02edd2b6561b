// Board effects on the sample's templates (the tests' board world): a frame of 500 effect
// motions at once (250 fruit pieces and 250 circle motions), and 500 coin flights started
// in one frame, with the heap allocations of each once the pools are warm.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchAllocations.h"
#include "engine/Behaviour.h"
#include "puzzle/board/CoinRouteeHandler.h"
#include "puzzle/board/JuiceParabolaHandler.h"
#include "support/BoardWorld.h"
#include "ui/AutoMotionFactory.h"

namespace {

using benchalloc::gAllocations;
using benchalloc::ReportAllocations;
using quillon::AutoMotionFactory;
using quillon::CoinRouteeHandler;
using quillon::JuiceParabolaHandler;
using testsupport::BoardWorld;

constexpr int kPieces = 250;
constexpr int kMotions = 250;
constexpr int kFlights = 500;

struct World {
    World() {
        std::string error;
        if (!world.Build({}, error)) {
            std::fprintf(stderr, "no board world: %s\n", error.c_str());
            std::abort();
        }
    }
    BoardWorld world;
};

const engine::AnimationCurve kLinear({{0, 0, 1, 1}, {1, 1, 1, 1}});

void BM_EffectMotionsFrame(benchmark::State& state) {
    World w;
    for (int i = 0; i < kPieces; ++i) {
        JuiceParabolaHandler* piece = JuiceParabolaHandler::Create(nullptr);
        if (!piece) {
            state.SkipWithError("no fruit piece");
            return;
        }
        piece->mDisappear = true;
        piece->mDropFall = 0;
        piece->mDropFadeY = -1e9f;  // never fades within the run
        piece->Init(i % 7, 0.56f, 1, 5);
    }
    engine::Behaviour* host = engine::GameObject::Create("Motions")->AddComponent<engine::Behaviour>();
    for (int i = 0; i < kMotions; ++i) {
        engine::Transform* t = engine::GameObject::Create("Mover")->transform();
        t->set_position({0.001f * static_cast<float>(i), 0, 0});
        host->StartCoroutine(AutoMotionFactory::Circle2DToGlobal(t, 0.3f, 1e6f, i % 2 ? 1.0f : -1.0f, kLinear, true, -90));
    }
    w.world.Frames(10);
    const size_t before = gAllocations;
    for (auto _ : state) w.world.Frames(1);
    ReportAllocations(state, gAllocations - before);
    state.counters["motions"] = kPieces + kMotions;
}
BENCHMARK(BM_EffectMotionsFrame)->Unit(benchmark::kMicrosecond);

void Credit(int32_t) {}

void BM_CoinFlightsStartedInOneFrame(benchmark::State& state) {
    World w;
    engine::GameObject* parent = w.world.board->drawBoard.get();
    const auto start = [&] {
        for (int i = 0; i < kFlights; ++i) {
            const float x = 0.001f * static_cast<float>(i);
            CoinRouteeHandler::AnimationCoin(parent, i % 5, {x, -0.5f, 0}, {x, 0.5f, 0}, 0.8f, i, Credit);
        }
    };
    // Arrival after 1.25 s; the trails go back 4 s later.
    const auto drain = [&] { w.world.Frames(6 * 60); };
    start();
    drain();
    size_t allocations = 0;
    double seconds = 0;
    for (auto _ : state) {
        const size_t before = gAllocations;
        const auto t0 = std::chrono::steady_clock::now();
        start();
        const auto t1 = std::chrono::steady_clock::now();
        allocations += gAllocations - before;
        seconds += std::chrono::duration<double>(t1 - t0).count();
        drain();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    ReportAllocations(state, allocations);
    state.counters["flights"] = kFlights;
    state.counters["ns_per_flight"] = seconds * 1e9 / static_cast<double>(state.iterations() * kFlights);
}
BENCHMARK(BM_CoinFlightsStartedInOneFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
