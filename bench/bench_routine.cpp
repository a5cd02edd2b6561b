// Cost of a routine from its start to its end: a named routine that waits one frame, and
// a routine under the nested-routine runner that yields a nested routine waiting one
// frame. Each iteration starts a batch and runs the one frame that ends them all; the
// counters give the time per start and the heap allocations per iteration (0 once warm).
#include <benchmark/benchmark.h>

#include <string_view>

#include "BenchAllocations.h"
#include "app/CoroutineToolX.h"
#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Player.h"

namespace {

using benchalloc::gAllocations;
using benchalloc::ReportAllocations;

constexpr int kBatch = 64;
constexpr float kFrame = 0.001f;
constexpr std::string_view kName = "CoAnimationMatch";

engine::Routine OneFrame(int& steps) {
    ++steps;
    co_yield nullptr;
    ++steps;
}

engine::Routine Nesting(int& steps) {
    ++steps;
    co_yield OneFrame(steps);
}

void PerStart(benchmark::State& state, size_t allocations) {
    ReportAllocations(state, allocations);
    state.counters["per_start"] = benchmark::Counter(static_cast<double>(state.iterations()) * kBatch,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

template <class Start>
void Run(benchmark::State& state, Start start) {
    engine::Player player;
    auto* host = engine::GameObject::Create("puzzle")->AddComponent<engine::Behaviour>();
    int steps = 0;
    for (int warm = 0; warm < 3; ++warm) {
        for (int i = 0; i < kBatch; ++i) start(host, steps);
        player.Step(kFrame);
    }
    const size_t before = gAllocations;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) start(host, steps);
        player.Step(kFrame);
    }
    PerStart(state, gAllocations - before);
    benchmark::DoNotOptimize(steps);
}

void BM_NamedRoutineStartToEnd(benchmark::State& state) {
    Run(state, [](engine::Behaviour* host, int& steps) { host->StartCoroutine(kName, OneFrame(steps)); });
}
BENCHMARK(BM_NamedRoutineStartToEnd);

void BM_BoostRoutineWithANestedOneStartToEnd(benchmark::State& state) {
    Run(state, [](engine::Behaviour* host, int& steps) {
        quillon::CoroutineToolX::X_StartBoostCoroutine(host, kName, Nesting(steps));
    });
}
BENCHMARK(BM_BoostRoutineWithANestedOneStartToEnd);

}  // namespace
