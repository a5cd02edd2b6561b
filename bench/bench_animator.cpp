// Cost of stepping 500 animators a frame (the player's animation step), each on a
// controller of three states with trigger and float transitions. "allocs" counts heap
// allocations per frame once warm (0 expected).
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/AnimationClip.h"
#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "support/AllocationCounter.h"

namespace {

using engine::AnimatorConditionMode;
using engine::AnimatorParameterType;

constexpr int kAnimators = 500;
constexpr float kFrame = 1.0f / 60;

// Builds the one controller that the animators of a run share. Its transitions name states and
// parameters by position in the lists, so reordering either list changes what they mean.
engine::AnimatorController* Controller() {
    std::vector<engine::AnimatorParameter> parameters = {{"Open", AnimatorParameterType::Trigger},
                                                         {"Close", AnimatorParameterType::Trigger},
                                                         {"size", AnimatorParameterType::Float, 1}};
    engine::AnimatorLayer layer;
    layer.name = "Base Layer";
    for (const char* name : {"Idle", "Open", "Big"}) {
        layer.states.push_back({name, engine::AnimationClip::Create(name, 1, true), 1});
    }
    // Parameter 0, Open, leads from state 0 to 1, and parameter 1, Close, leads to state 0. The
    // last transition needs parameter 2, size, above 2; size starts at 1 and is not set here, so
    // it costs its check without firing.
    layer.transitions = {{0, 1, {{AnimatorConditionMode::If, 0, 0}}},
                         {-1, 0, {{AnimatorConditionMode::If, 1, 0}}},
                         {0, 2, {{AnimatorConditionMode::Greater, 2, 2}}}};
    std::vector<engine::AnimatorLayer> layers;
    layers.push_back(std::move(layer));
    return engine::AnimatorController::Create("bench", std::move(parameters), std::move(layers));
}

void BM_AnimatorsStepped(benchmark::State& state) {
    engine::Player player;
    engine::AnimatorController* controller = Controller();
    std::vector<engine::Animator*> animators;
    for (int i = 0; i < kAnimators; ++i) {
        auto* a = engine::GameObject::Create("a")->AddComponent<engine::Animator>();
        a->set_runtimeAnimatorController(controller);
        animators.push_back(a);
    }
    size_t frame = 0;
    // The group of ten moves on each frame and wraps at 500: frame 3 triggers animators 30 to 39,
    // frame 50 is back at 0 to 9.
    auto step = [&] {
        // A few animators change state every frame, as popups and buttons do.
        for (size_t i = 0; i < 10; ++i)
            animators[(frame * 10 + i) % kAnimators]->SetTrigger(frame % 2 ? "Open" : "Close");
        player.Step(kFrame);
        ++frame;
    };
    // A hundred frames go round the 500 animators twice, so first-use allocations fall before the
    // count.
    for (int i = 0; i < 100; ++i) step();
    size_t allocations = 0;
    for (auto _ : state) {
        const testsupport::AllocationCounter frameAllocations;
        step();
        allocations += frameAllocations.count();
    }
    // An inverted rate gives the time per animator: a frame of 50 us reads as 100 ns.
    state.counters["per_animator"] = benchmark::Counter(static_cast<double>(state.iterations()) * kAnimators,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_AnimatorsStepped);

}  // namespace
