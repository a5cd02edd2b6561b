// Cost of a player frame: idle behaviours' callbacks and routine resumes.
#include <benchmark/benchmark.h>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Player.h"

namespace {

class Idle : public engine::Behaviour {
public:
    // Passing `this` to DoNotOptimize gives the otherwise empty body an effect that the compiler
    // has to keep.
    void Update() override { benchmark::DoNotOptimize(this); }
    void LateUpdate() override { benchmark::DoNotOptimize(this); }
};

constexpr int kCount = 1000;
// No fixed step falls in a frame this short, so each behaviour gets two callbacks.
constexpr float kFrame = 0.001f;

void BM_IdleBehaviours(benchmark::State& state) {
    engine::Player player;
    for (int i = 0; i < kCount; ++i) engine::GameObject::Create("idle")->AddComponent<Idle>();
    // These frames run before the timing loop, so work done only in the first frames stays out of
    // the result.
    player.StepFrames(3, kFrame);
    for (auto _ : state) player.Step(kFrame);
    // kIsRate divides the count by the elapsed time and kInvert flips it into seconds per
    // callback: 10 iterations make 20000 callbacks, so 1 ms in total reads as 50 ns.
    state.counters["per_callback"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kCount * 2, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_IdleBehaviours);

void BM_WaitingRoutines(benchmark::State& state) {
    engine::Player player;
    auto* host = engine::GameObject::Create("host")->AddComponent<engine::Behaviour>();
    for (int i = 0; i < kCount; ++i) {
        // The closure is a temporary that dies with this statement while the coroutine lives on,
        // so it must capture nothing. The endless loop keeps every routine waiting for another
        // frame.
        host->StartCoroutine([]() -> engine::Routine {
            for (;;) co_yield nullptr;
        }());
    }
    player.StepFrames(3, kFrame);
    for (auto _ : state) player.Step(kFrame);
    state.counters["per_resume"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kCount, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WaitingRoutines);

}  // namespace
