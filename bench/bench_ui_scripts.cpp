// The UI functions of the scripts on their hot paths: a finger moving over a button whose
// OnDrag function a script bound (one whole frame per move, one delivered call each),
// the delivery itself (the toolkit's drag slot called as the frame would), and
// ui.WorldToScreenPoint(v) called from a script loop of 1000 beside the same loop calling
// an empty game function. Each reports its heap allocations per iteration (`allocs`).
#include <benchmark/benchmark.h>

#include <lua.hpp>
#include <string>

#include "BenchAllocations.h"
#include "BenchHost.h"
#include "engine/Collider.h"
#include "engine/Input.h"
#include "engine/Player.h"
#include "script/runtime/LuaRgsHelper.h"
#include "script/runtime/LuaToAddonMgr.h"
#include "support/UiScene.h"
#include "toolkit/Sprite.h"
#include "ui/OrlUI2DParent.h"
#include "ui/ScriptListener.h"

namespace {

using benchalloc::gAllocations;
using benchalloc::ReportAllocations;
using quillon::LuaRgsHelper;
using quillon::LuaToAddonMgr;
using quillon::OrlUI2DParent;

constexpr int kLoop = 1000;

// The host and a UI with a 200 × 200 button at the screen's centre, its OnDrag bound by a
// script to a function that sums the deltas.
class Host : public benchhost::BenchHost, public testsupport::UiScene {
public:
    Host() {
        BuildUi();
        OrlUI2DParent::ParentCanvas = ui;
        OrlUI2DParent::UICamera = camera;
        auto* s = engine::GameObject::Create("Button", panel->gameObject())->AddComponent<toolkit::Sprite>();
        s->SetDimensions(200, 200);
        s->gameObject()->AddComponent<engine::BoxCollider>()->set_size({200, 200, 0});
        button = s->gameObject();
        LuaToAddonMgr::PushObject(button);
        lua_setglobal(L, "b");
        {
            LuaRgsHelper::RgsModule lib = LuaRgsHelper::RgsM("B");
            LuaRgsHelper::FunctionX("Empty", [](lua_State*) { return 0; });
        }
        luaL_dostring(L, "moved = 0 b:GO_SetScript('OnDrag', function(o, dx, dy) moved = moved + dx end)");
        worldToScreen = Compile("local p = Vector3(10, 20, 0) for i = 1, " + std::to_string(kLoop) +
                                " do ui.WorldToScreenPoint(p) end");
        emptyCalls = Compile("for i = 1, " + std::to_string(kLoop) + " do B.Empty(1) end");
    }
    engine::GameObject* button = nullptr;
    int worldToScreen = 0;
    int emptyCalls = 0;
};

Host& TheHost() {
    static Host host;
    return host;
}

void Frame() { engine::Player::Current()->StepFrames(1, 1.0f / 60); }

// A held finger moves 2 px back and forth; each frame delivers one OnDrag.
void BM_FingerDrivesOnDrag(benchmark::State& state) {
    TheHost();
    engine::Input::PressTouch(0, {360, 640});
    Frame();
    float x = 360;
    engine::Input::MoveTouch(0, {x += 50, 640});  // past the drag threshold
    Frame();
    for (int i = 0; i < 10; ++i) {
        engine::Input::MoveTouch(0, {x += (i % 2 ? 2.0f : -2.0f), 640});
        Frame();
    }
    const size_t before = gAllocations;
    int i = 0;
    for (auto _ : state) {
        engine::Input::MoveTouch(0, {x += (++i % 2 ? 2.0f : -2.0f), 640});
        Frame();
    }
    ReportAllocations(state, gAllocations - before);
    engine::Input::ReleaseTouch(0);
    Frame();
}
BENCHMARK(BM_FingerDrivesOnDrag);

// The drag slot alone, as the frame calls it for each move.
void BM_OnDragDelivery(benchmark::State& state) {
    Host& host = TheHost();
    auto* listener = host.button->GetComponent<quillon::ScriptListener>();
    const engine::Vector2 delta{2, 0};
    listener->onDrag(host.button, delta);
    const size_t before = gAllocations;
    for (auto _ : state) listener->onDrag(host.button, delta);
    ReportAllocations(state, gAllocations - before);
    if (lua_gettop(host.L) != 0) state.SkipWithError("unbalanced stack");
}
BENCHMARK(BM_OnDragDelivery);

void BM_WorldToScreenPointLoop1000(benchmark::State& state) {
    Host& host = TheHost();
    host.RunLoop(host.worldToScreen);
    const size_t before = gAllocations;
    for (auto _ : state) host.RunLoop(host.worldToScreen);
    ReportAllocations(state, gAllocations - before);
}
BENCHMARK(BM_WorldToScreenPointLoop1000);

void BM_EmptyGameFunctionLoop1000(benchmark::State& state) {
    Host& host = TheHost();
    host.RunLoop(host.emptyCalls);
    const size_t before = gAllocations;
    for (auto _ : state) host.RunLoop(host.emptyCalls);
    ReportAllocations(state, gAllocations - before);
}
BENCHMARK(BM_EmptyGameFunctionLoop1000);

}  // namespace
