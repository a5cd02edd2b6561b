// The lucky-spin popup on the sample's template, spinning: one player frame of the spin
// (the wheel's rotation, the lamp marquee stepping every third frame, the pointer's twist
// and its end, the tweens, the widgets), the wheel's rotation step alone, and the pointer's
// twist switched on and off. Reports the time per call and the heap allocations per
// iteration (`allocs`), counted by this program's operator new. The texture and object
// pools are left out: their sweeps, every few seconds whatever is on screen, are not the
// popup's, and a spin frame asks nothing of them.
#include <benchmark/benchmark.h>

#include <string>

#include "BenchAllocations.h"
#include "BenchCatalogue.h"
#include "engine/GameObject.h"
#include "engine/ObjectTemplate.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "meta/LuckySpinPopupHandler.h"
#include "support/SampleTemplates.h"
#include "support/UiScene.h"
#include "tween/Tweens.h"

namespace {

using benchalloc::gAllocations;
using benchalloc::ReportAllocations;
using quillon::LuckySpinPopupHandler;

constexpr float kFrame = 1.0f / 60.0f;

// The sample's templates in a built-in resources folder, the tween library, a UI, and one
// entered lucky-spin popup.
class SpinBench : public benchcatalogue::BenchCatalogue, public testsupport::UiScene {
public:
    SpinBench() : BenchCatalogue("luckyspin") {
        std::string error;
        if (!samples.CopyTo(dir, error)) return;
        Start();
        tween::Tweens::Init(true, true, tween::LogBehaviour::ErrorsOnly);
        tween::Tweens::SetTweensCapacity(1000, 400);
        engine::Random::InitState(1);
        BuildUi(false);
        engine::ObjectTemplate* t = samples.Template("addons/briskos/LuckySpinPopup");
        engine::GameObject* go = t ? t->Instantiate(ui) : nullptr;
        popup = go ? go->GetComponent<LuckySpinPopupHandler>() : nullptr;
        if (!popup) return;
        popup->OnEnterPopup();
        player->StepFrames(2, kFrame);
    }
    ~SpinBench() {
        tween::Tweens::Reset();
        engine::Screen::Reset();
    }

    // A new spin from the ready state, as a press of stop starts it.
    void Spin() {
        popup->SetLuckySpinState();
        popup->SetWheelSpinPopup();
        popup->StartRound();
    }
    bool Spinning() const { return popup->IsCoroutineRunning(LuckySpinPopupHandler::kMarqueeRoutine); }
    // A whole spin and the prize's pop-in, so that every pool the spin uses is warm.
    void WarmSpin() {
        Spin();
        while (Spinning()) player->Step(kFrame);
        player->StepFrames(60, kFrame);
    }

    testsupport::SampleTemplates samples;
    LuckySpinPopupHandler* popup = nullptr;
};

void BM_LuckySpinFrame(benchmark::State& state) {
    SpinBench bench;
    if (!bench.popup) {
        state.SkipWithError("the lucky-spin popup did not open");
        return;
    }
    bench.WarmSpin();
    bench.Spin();
    size_t allocations = 0;
    int64_t spins = 1;
    for (auto _ : state) {
        if (!bench.Spinning()) {
            // A spin lasts about 285 frames; the new spin's start is not a spin frame.
            state.PauseTiming();
            bench.player->StepFrames(60, kFrame);
            bench.Spin();
            ++spins;
            state.ResumeTiming();
        }
        const size_t before = gAllocations;
        bench.player->Step(kFrame);
        allocations += gAllocations - before;
    }
    ReportAllocations(state, allocations);
    state.counters["spins"] = static_cast<double>(spins);
}
BENCHMARK(BM_LuckySpinFrame)->Unit(benchmark::kNanosecond);

void BM_LuckySpinUpdateRotation(benchmark::State& state) {
    SpinBench bench;
    if (!bench.popup) {
        state.SkipWithError("the lucky-spin popup did not open");
        return;
    }
    LuckySpinPopupHandler& popup = *bench.popup;
    // Half way through a spin of one and a half turns: no snap, no end of the twist.
    const float t0 = engine::Time::time() - popup.mTotalTime / 2;
    popup.UpdateRotation(30, 555, t0);  // warm
    size_t allocations = 0;
    for (auto _ : state) {
        const size_t before = gAllocations;
        benchmark::DoNotOptimize(popup.UpdateRotation(30, 555, t0));
        allocations += gAllocations - before;
    }
    ReportAllocations(state, allocations);
}
BENCHMARK(BM_LuckySpinUpdateRotation)->Unit(benchmark::kNanosecond);

void BM_LuckySpinTwistOnAndOff(benchmark::State& state) {
    SpinBench bench;
    if (!bench.popup) {
        state.SkipWithError("the lucky-spin popup did not open");
        return;
    }
    LuckySpinPopupHandler& popup = *bench.popup;
    popup.AnimationProbTwist(false);  // warm
    popup.AnimationProbTwist(true);
    size_t allocations = 0;
    for (auto _ : state) {
        const size_t before = gAllocations;
        popup.AnimationProbTwist(false);
        popup.AnimationProbTwist(true);
        allocations += gAllocations - before;
    }
    ReportAllocations(state, allocations);
}
BENCHMARK(BM_LuckySpinTwistOnAndOff)->Unit(benchmark::kNanosecond);

}  // namespace
