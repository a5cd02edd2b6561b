// The UI framework's per-call work: an event delivered to 10 script frames whose OnEvent
// is empty, beside the same 10 calls made directly through the host's call protocol; a
// sweep of a registry of 10 frames in the background that destroys none; and a frame's
// touch dispatch with 2 receivers holding 2 fingers. Each reports its heap allocations
// per iteration (`allocs`).
#include <benchmark/benchmark.h>

#include <lua.hpp>
#include <string>
#include <vector>

#include "BenchAllocations.h"
#include "BenchHost.h"
#include "engine/Input.h"
#include "engine/ObjectTemplate.h"
#include "platform/qv_gameware.h"
#include "script/runtime/LuaToAddonMgr.h"
#include "ui/ITouchEvent.h"
#include "ui/LuaCSFrame.h"
#include "ui/OrlUI2DParent.h"
#include "ui/TouchInputProvider.h"

namespace {

using benchalloc::gAllocations;
using benchalloc::ReportAllocations;
using quillon::LuaCSFrame;
using quillon::LuaToAddonMgr;
using quillon::OrlUI2DParent;

constexpr int kFrames = 10;
constexpr const char* kEvent = "TICK";

// The host with the module "empty" and 10 frames of it, registered and bound to "TICK".
class Host : public benchhost::BenchHost {
public:
    Host()
        : BenchHost({{"lua/src/module.bytes", R"({"lua_core": {"files": []}, "empty": {"files": ["lua/src/empty"]}})"},
                     {"lua/src/empty.bytes", "function OnEvent(self, name) end"}}) {
        OrlUI2DParent::RegisterClasses();
        quillon::qv_gameware::SetDeviceClock(1700000000);
        const std::string json = R"({"name": "F", "components": [{"type": "Quillon.LuaCSFrame", "m_addon": "empty"}]})";
        engine::ObjectTemplate* prefab = engine::ObjectTemplate::CreateFromJson(
            "frame", {reinterpret_cast<const uint8_t*>(json.data()), json.size()});
        for (int i = 0; i < kFrames; ++i) {
            LuaCSFrame* f = OrlUI2DParent::GetOrCreateFrame("F" + std::to_string(i), prefab);
            OrlUI2DParent::BindEventAndFrame(kEvent, f);
            frames.push_back(f);
        }
    }
    std::vector<LuaCSFrame*> frames;
};

Host& TheHost() {
    static Host host;
    return host;
}

void BM_CallOnEventTo10Frames(benchmark::State& state) {
    TheHost();
    OrlUI2DParent::CallOnEvent(kEvent);
    const size_t before = gAllocations;
    for (auto _ : state) OrlUI2DParent::CallOnEvent(kEvent);
    ReportAllocations(state, gAllocations - before);
}
BENCHMARK(BM_CallOnEventTo10Frames);

// The same 10 calls, each checked and made through the host's protocol by hand.
void BM_Direct10OnEventCalls(benchmark::State& state) {
    Host& host = TheHost();
    lua_State* L = host.L;
    const size_t before = gAllocations;
    for (auto _ : state) {
        for (LuaCSFrame* f : host.frames) {
            if (!LuaToAddonMgr::CallCheck(f->mLuaModule.get(), LuaToAddonMgr::m_ref_OnEvent)) continue;
            lua_rawgeti(L, LUA_REGISTRYINDEX, f->m_ref_self);
            lua_pushlstring(L, kEvent, 4);
            LuaToAddonMgr::CallFunction(2, 0);
        }
    }
    ReportAllocations(state, gAllocations - before);
}
BENCHMARK(BM_Direct10OnEventCalls);

void BM_SweepOf10Frames(benchmark::State& state) {
    TheHost();
    OrlUI2DParent::gc();
    const size_t before = gAllocations;
    for (auto _ : state) OrlUI2DParent::gc();
    ReportAllocations(state, gAllocations - before);
    if (OrlUI2DParent::childsCSFrame().size() != kFrames) state.SkipWithError("the sweep destroyed a frame");
}
BENCHMARK(BM_SweepOf10Frames);

struct Holder final : quillon::ITouchEvent {
    bool OnTouchBegin(int32_t, engine::Vector2) override { return true; }
    void OnTouchMove(int32_t, engine::Vector2 p) override { benchmark::DoNotOptimize(p); }
    void OnTouchEnd(int32_t, engine::Vector2) override {}
};

// Two held fingers stand still: every frame moves both to both receivers.
void BM_TouchDispatch2Receivers2Fingers(benchmark::State& state) {
    TheHost();
    using quillon::TouchInputProvider;
    TouchInputProvider::Init();
    Holder a, b;
    TouchInputProvider::RegisterTouch(&a);
    TouchInputProvider::RegisterTouch(&b);
    engine::Input::PressTouch(0, {1, 1});
    engine::Input::PressTouch(1, {2, 2});
    engine::Input::BeginFrame();
    TouchInputProvider::instance()->Update();
    engine::Input::BeginFrame();
    const size_t before = gAllocations;
    for (auto _ : state) TouchInputProvider::instance()->Update();
    ReportAllocations(state, gAllocations - before);
    TouchInputProvider::UnregisterTouch(&a);
    TouchInputProvider::UnregisterTouch(&b);
}
BENCHMARK(BM_TouchDispatch2Receivers2Fingers);

}  // namespace
