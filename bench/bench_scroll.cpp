// Scrolling's per-frame work: a scroll view over a list of 200 widgets dragged by one
// drag notification a frame, with its momentum and after-frame step (the content bounds
// recomputed after every step), and a pager of 7 slots flung across 1000 pages. Each
// reports the heap allocations of an iteration (`allocs`), counted by this program's
// operator new.
#include <benchmark/benchmark.h>

#include <string_view>
#include <vector>

#include "BenchAllocations.h"
#include "support/UiScene.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/ObjectTemplate.h"
#include "engine/Plane.h"
#include "engine/Player.h"
#include "toolkit/Camera.h"
#include "toolkit/Panel.h"
#include "toolkit/Root.h"
#include "toolkit/Sprite.h"
#include "toolkit/Toolkit.h"
#include "ui/ScrollClasses.h"
#include "ui/ScrollSurface.h"
#include "ui/VexUIScrollEndless.h"
#include "ui/VexUIScrollObjects.h"
#include "ui/VexUIScrollView.h"

namespace {

using benchalloc::gAllocations;
using benchalloc::ReportAllocations;
using engine::GameObject;
using quillon::VexUIScrollView;

constexpr float kFrame = 1.0f / 60.0f;

// A root with a UI camera (one UI unit a pixel) and a clipping panel of 400 × 400 units
// carrying a scroll view.
struct Scene : testsupport::UiScene {
    Scene() {
        toolkit::Toolkit::RegisterClasses();
        quillon::ScrollClasses::Register();
        BuildUi(false);
        scroll = GameObject::Create("Scroll", ui);
        panel = scroll->AddComponent<toolkit::Panel>();
        panel->set_clipping(toolkit::Clipping::SoftClip);
        panel->set_baseClipRegion({0, 0, 400, 400});
        sv = scroll->AddComponent<VexUIScrollView>();
    }

    engine::Player player;
    GameObject* scroll = nullptr;
    VexUIScrollView* sv = nullptr;
};

// A finger pressed on the list moves 7 units a frame, up for 40 frames and down for 40:
// every frame one drag notification (a step, so the bounds of all 200 widgets are
// measured again) and the after-frame step.
void BM_DragListOf200(benchmark::State& state) {
    Scene scene;
    GameObject* listGo = GameObject::Create("List", scene.scroll);
    auto* list = listGo->AddComponent<quillon::VexUIScrollObjects>();
    for (int i = 0; i < 200; ++i) {
        auto* s = GameObject::Create("row", listGo)->AddComponent<toolkit::Sprite>();
        s->SetDimensions(300, 90);
        s->transform()->set_localPosition({0, -100.0f * static_cast<float>(i), 0});
    }
    list->Init();
    scene.player.StepFrames(2, kFrame);

    toolkit::TouchInfo touch;
    touch.pos = scene.ScreenOf(0, 0);
    toolkit::Camera::lastWorldPosition = scene.ui->transform()->TransformPoint({0, 0, 0});
    scene.sv->Press(true);
    const engine::Vector2 start = touch.pos;
    int f = 0;
    auto frame = [&] {
        const int phase = f % 80;
        touch.pos.y += phase < 40 ? 7.0f : -7.0f;
        touch.totalDelta = touch.pos - start;
        ++f;
        toolkit::Camera::currentTouch = &touch;
        toolkit::Camera::currentCamera = scene.engineCamera;
        scene.sv->Drag();
        toolkit::Camera::currentTouch = nullptr;
        toolkit::Camera::currentCamera = nullptr;
        scene.sv->LateUpdate();
    };
    for (int i = 0; i < 160; ++i) frame();
    const size_t before = gAllocations;
    for (auto _ : state) frame();
    ReportAllocations(state, gAllocations - before);
    state.counters["widgets"] = 200;
}
BENCHMARK(BM_DragListOf200)->Unit(benchmark::kMicrosecond);

// A pager of 7 slots 100 apart over 1000 pages, flung 3 pages a frame to the end and back.
void BM_FlingPagerAcross1000Pages(benchmark::State& state) {
    Scene scene;
    scene.sv->side = VexUIScrollView::SideEffect::ScrollLoop;
    constexpr std::string_view json = R"({"name": "slot", "components": [{"type": "Quillon.ScrollSurface"}]})";
    auto* tpl =
        engine::ObjectTemplate::CreateFromJson("slot", {reinterpret_cast<const uint8_t*>(json.data()), json.size()});
    GameObject* pagerGo = GameObject::Create("Pager", scene.scroll);
    auto* pager = pagerGo->AddComponent<quillon::VexUIScrollEndless>();
    pager->spacing = 100;
    pager->SURFACE_NUM = 7;
    pager->slotTemplate = tpl;
    pager->ForceAwake();
    pager->Init();
    pager->SetCapacity(1000);
    const engine::Vector4 clip = scene.panel->finalClipRegion();

    float direction = -1;
    int64_t recycled = 0;
    auto fling = [&] {
        const int headBefore = pager->head()->gid();
        pager->OnDragScroll({direction * 300, 0, 0});
        pager->MoveDrag(clip);
        const int moved = pager->head()->gid() - headBefore;
        recycled += moved < 0 ? -moved : moved;
        if (pager->tail()->gid() >= 1000) direction = 1;
        if (pager->head()->gid() <= 0) direction = -1;
    };
    for (int i = 0; i < 2000; ++i) fling();
    recycled = 0;
    const size_t before = gAllocations;
    for (auto _ : state) fling();
    ReportAllocations(state, gAllocations - before);
    state.counters["slot"] =
        benchmark::Counter(static_cast<double>(recycled), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["slots/fling"] = static_cast<double>(recycled) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FlingPagerAcross1000Pages)->Unit(benchmark::kNanosecond);

}  // namespace
