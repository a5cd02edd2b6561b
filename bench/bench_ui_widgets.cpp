// Texture widgets and drag and drop at steady state: the panel step of a frame over 200
// LazyTexture widgets whose textures the pool has loaded (each widget updated once by its
// panel), and one drag notification of a carried item. Reports the time per widget or per event
// (`per_widget`, `per_event`, in seconds) and the heap allocations per iteration
// (`allocs`), counted by this program's operator new.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchAllocations.h"
#include "BenchCatalogue.h"
#include "content/AssetBundleManager.h"
#include "content/AssetPoolManager.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "support/UiScene.h"
#include "toolkit/Camera.h"
#include "toolkit/Panel.h"
#include "ui/DragDropItem.h"
#include "ui/LazyTexture.h"

namespace {

using benchalloc::gAllocations;
using benchalloc::ReportAllocations;

constexpr int kWidgets = 200;
constexpr float kFrame = 1.0f / 60.0f;

// The catalogue over a built-in resource folder with one 4 × 4 texture and the widgets'
// shader, the asset pools, and a UI as screens build it.
class UiBench : public benchcatalogue::BenchCatalogue, public testsupport::UiScene {
public:
    UiBench() : BenchCatalogue("ui-widgets") {
        std::string raw = {4, 0, 4, 0, 4, 1, 0, 0};
        raw.append(4 * 4 * 4, '\x7f');
        Write("tex/a.tex", raw);
        Write("builtin_shaders.txt", "Unlit/Transparent Colored\n");
        Start();
        quillon::AssetPoolManager::Init();
        BuildUi();
    }
    ~UiBench() { engine::Screen::Reset(); }
};

void BM_LazyTexturesDonePanelStep(benchmark::State& state) {
    UiBench bench;
    std::vector<quillon::LazyTexture*> widgets;
    for (int i = 0; i < kWidgets; ++i) {
        auto* w = engine::GameObject::Create("lazy", bench.panel->gameObject())->AddComponent<quillon::LazyTexture>();
        w->SetDimensions(20, 20);
        w->transform()->set_localPosition({static_cast<float>(i % 20) * 20, static_cast<float>(i / 20) * 20, 0});
        w->set_fileUri("tex/a");
        widgets.push_back(w);
    }
    bench.player->StepFrames(20, kFrame);
    for (quillon::LazyTexture* w : widgets) {
        if (w->state() != quillon::LazyTexture::State::Done || !w->mainTexture()) {
            state.SkipWithError("a widget has no texture");
            return;
        }
    }
    size_t allocations = 0;
    for (auto _ : state) {
        const size_t before = gAllocations;
        toolkit::Panel::UpdateAll();
        allocations += gAllocations - before;
    }
    state.counters["per_widget"] =
        benchmark::Counter(kWidgets, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    ReportAllocations(state, allocations);
}
BENCHMARK(BM_LazyTexturesDonePanelStep);

void BM_DragNotification(benchmark::State& state) {
    UiBench bench;
    engine::GameObject* rootGo = engine::GameObject::Create("DragRoot", bench.ui);
    rootGo->AddComponent<quillon::DragDropRoot>();
    engine::GameObject* home = engine::GameObject::Create("Home", bench.panel->gameObject());
    auto* item = engine::GameObject::Create("Item", home)->AddComponent<quillon::DragDropItem>();
    bench.player->StepFrames(2, kFrame);

    // The toolkit's state while it delivers a drag of finger 1 that started at the centre.
    toolkit::TouchInfo touch;
    touch.id = 1;
    touch.pressed = item->gameObject();
    touch.current = home;
    toolkit::Camera::currentTouch = &touch;
    toolkit::Camera::currentTouchID = 1;
    toolkit::Camera::currentCamera = bench.engineCamera;
    toolkit::Camera::lastWorldPosition = item->transform()->position();
    item->OnPress(true);
    item->OnDragStart();
    if (!item->isDragging()) {
        state.SkipWithError("the drag did not start");
        return;
    }
    const engine::Vector2 centre{360, 640};
    int step = 0;
    size_t allocations = 0;
    for (auto _ : state) {
        // Back and forth across 40 pixels, so every event moves the item.
        touch.pos = {centre.x + static_cast<float>(step % 40), centre.y};
        ++step;
        const size_t before = gAllocations;
        item->OnDrag({1, 0});
        allocations += gAllocations - before;
    }
    toolkit::Camera::currentTouch = nullptr;
    toolkit::Camera::currentCamera = nullptr;
    state.counters["per_event"] =
        benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    ReportAllocations(state, allocations);
}
BENCHMARK(BM_DragNotification);

}  // namespace
