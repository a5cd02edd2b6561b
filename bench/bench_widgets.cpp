// The UI widgets' per-frame work: 100 rolling numbers counting up on labels in a panel,
// each label's text changing every frame (so the panel refills). Reports the heap
// allocations of a frame (`allocs`), counted by this program's operator new.
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchAllocations.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "toolkit/Label.h"
#include "toolkit/Panel.h"
#include "toolkit/Root.h"
#include "tween/Tweens.h"
#include "ui/DigitalRoll.h"

namespace {

using benchalloc::gAllocations;
using benchalloc::ReportAllocations;
using engine::GameObject;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kRolls = 100;

void BM_RollingNumbers(benchmark::State& state) {
    engine::Player player;
    tween::Tweens::Init(true, true, tween::LogBehaviour::ErrorsOnly);
    GameObject* ui = GameObject::Create("UI");
    ui->AddComponent<toolkit::Root>();
    auto* panel = GameObject::Create("Panel", ui)->AddComponent<toolkit::Panel>();
    std::vector<quillon::DigitalRoll*> rolls;
    for (int i = 0; i < kRolls; ++i) {
        GameObject* go = GameObject::Create("score", panel->gameObject());
        // The longest text a roll shows, drawn once, so that the glyph buffers are grown.
        go->AddComponent<toolkit::Label>()->set_text("000,000,000,000");
        rolls.push_back(go->AddComponent<quillon::DigitalRoll>());
    }
    player.StepFrames(2, kFrame);
    // Rolls that go on for the whole run and change every frame.
    for (quillon::DigitalRoll* roll : rolls) roll->ResetToBeginning(9e11f, 1e6f);
    player.StepFrames(60, kFrame);
    const size_t before = gAllocations;
    for (auto _ : state) player.Step(kFrame);
    ReportAllocations(state, gAllocations - before);
    state.counters["rolls"] = kRolls;
    tween::Tweens::Reset();
}
BENCHMARK(BM_RollingNumbers)->Unit(benchmark::kMicrosecond);

}  // namespace
