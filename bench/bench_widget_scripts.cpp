// The widget classes of scripts on their hot paths: a frame's script loop that sets the
// fill of 200 lazy textures, the label finder walking a child path from a script loop of
// 1000, and a slider's value read and written from script loops of 1000. Each reports the
// time per script call or access (`per_call`) and its heap allocations per iteration
// (`allocs`).
#include <benchmark/benchmark.h>

#include <lua.hpp>
#include <string>

#include "BenchAllocations.h"
#include "BenchHost.h"
#include "engine/GameObject.h"
#include "script/runtime/LuaToAddonMgr.h"
#include "support/UiScene.h"
#include "toolkit/Label.h"
#include "toolkit/Slider.h"
#include "ui/LazyTexture.h"

namespace {

using benchalloc::gAllocations;
using benchalloc::ReportAllocations;
using quillon::LuaToAddonMgr;

constexpr int kTextures = 200;
constexpr int kLoop = 1000;

// The host and a UI with 200 lazy textures (the script array `lts`), an object `o` with a
// label at "a/b", and a slider `s`.
class Host : public benchhost::BenchHost, public testsupport::UiScene {
public:
    Host() {
        BuildUi();
        lua_createtable(L, kTextures, 0);
        for (int i = 1; i <= kTextures; ++i) {
            engine::GameObject* go = engine::GameObject::Create("t", panel->gameObject());
            LuaToAddonMgr::PushObject(go->AddComponent<quillon::LazyTexture>());
            lua_rawseti(L, -2, i);
        }
        lua_setglobal(L, "lts");
        engine::GameObject* o = engine::GameObject::Create("o", panel->gameObject());
        engine::GameObject::Create("b", engine::GameObject::Create("a", o))->AddComponent<toolkit::Label>();
        Global("o", o);
        Global("s", engine::GameObject::Create("s", panel->gameObject())->AddComponent<toolkit::Slider>());
        const std::string loop = "for i = 1, " + std::to_string(kLoop) + " do ";
        fill = Compile("amount = 1 - (amount or 0) local a = amount for i = 1, " + std::to_string(kTextures) +
                       " do lts[i]:SetFillAmount(a) end");
        find = Compile(loop + "o:GO_GetFontString('a/b') end");
        read = Compile("local v " + loop + "v = s.value end");
        write = Compile(loop + "s.value = i * 0.001 end");
    }
    void Global(const char* name, engine::Object* obj) {
        LuaToAddonMgr::PushObject(obj);
        lua_setglobal(L, name);
    }
    int fill = 0;
    int find = 0;
    int read = 0;
    int write = 0;
};

Host& TheHost() {
    static Host host;
    return host;
}

// Runs the compiled loop `ref` (`calls` script calls) as the benchmark's iteration.
void RunLoop(benchmark::State& state, int Host::*ref, int calls) {
    Host& host = TheHost();
    host.RunLoop(host.*ref);
    const size_t before = gAllocations;
    for (auto _ : state) host.RunLoop(host.*ref);
    ReportAllocations(state, gAllocations - before);
    state.counters["per_call"] = benchmark::Counter(static_cast<double>(state.iterations()) * calls,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    if (lua_gettop(host.L) != 0) state.SkipWithError("unbalanced stack");
}

void BM_SetFillAmountOn200LazyTextures(benchmark::State& state) { RunLoop(state, &Host::fill, kTextures); }
BENCHMARK(BM_SetFillAmountOn200LazyTextures);

void BM_GetFontStringByPathLoop1000(benchmark::State& state) { RunLoop(state, &Host::find, kLoop); }
BENCHMARK(BM_GetFontStringByPathLoop1000);

void BM_SliderValueReadLoop1000(benchmark::State& state) { RunLoop(state, &Host::read, kLoop); }
BENCHMARK(BM_SliderValueReadLoop1000);

void BM_SliderValueWriteLoop1000(benchmark::State& state) { RunLoop(state, &Host::write, kLoop); }
BENCHMARK(BM_SliderValueWriteLoop1000);

}  // namespace
