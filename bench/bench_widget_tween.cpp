// The widget tween recipes in a busy frame: 500 objects wobbling endlessly, 50 of them
// popped again every frame (each pop completes the one before and builds a new
// sequence). Reports the time of a frame and its heap allocations (`allocs`) once the
// tween pools are warm, counted by this program's operator new.
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchAllocations.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "tween/Tweens.h"
#include "ui/WidgetTweenExtension.h"

namespace {

using benchalloc::gAllocations;
using quillon::WidgetTweenExtension;

constexpr int kObjects = 500;
constexpr int kPopped = 50;
constexpr float kFrame = 1.0f / 60.0f;

void BM_WobblesWithPopsEveryFrame(benchmark::State& state) {
    engine::Player player;
    tween::Tweens::Reset();
    tween::Tweens::Init(true, true, tween::LogBehaviour::ErrorsOnly);
    tween::Tweens::SetTweensCapacity(1000, 400);
    std::vector<engine::GameObject*> objects;
    for (int i = 0; i < kObjects; ++i) {
        engine::GameObject* go = engine::GameObject::Create("bubble");
        objects.push_back(go);
        if (i % 2 == 0) {
            WidgetTweenExtension::DOShakePunch(go);
        } else {
            WidgetTweenExtension::DOShakeRoundZAxis(go);
        }
    }
    auto frame = [&] {
        for (int i = 0; i < kPopped; ++i) WidgetTweenExtension::DOPopScale(objects[i], 1.2f);
        player.Step(kFrame);
    };
    for (int i = 0; i < 20; ++i) frame();
    size_t allocations = 0;
    for (auto _ : state) {
        const size_t before = gAllocations;
        frame();
        allocations += gAllocations - before;
    }
    benchalloc::ReportAllocations(state, allocations);
    tween::Tweens::Reset();
}
BENCHMARK(BM_WobblesWithPopsEveryFrame);

}  // namespace
