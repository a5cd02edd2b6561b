// Cost of a script call into the game through the one native entry point, beside the
// same loop calling a plain native function, and of pushing and reading an engine-object
// handle. The host runs a real main state started from a temporary resources folder.
#include <benchmark/benchmark.h>

#include <chrono>
#include <lua.hpp>
#include <string>

#include "BenchHost.h"
#include "engine/GameObject.h"
#include "script/runtime/LuaRgsHelper.h"
#include "script/runtime/LuaToAddonMgr.h"

namespace {

using quillon::LuaRgsHelper;
using quillon::LuaToAddonMgr;

constexpr int kCallsPerRun = 1000;

// The same work on both sides: read an integer argument, return it.
int Echo(lua_State* L) {
    lua_pushinteger(L, lua_tointeger(L, 1));
    return 1;
}

class Host : public benchhost::BenchHost {
public:
    Host() {
        {
            LuaRgsHelper::RgsModule lib = LuaRgsHelper::RgsM("Bench");
            LuaRgsHelper::FunctionX("Echo", Echo);
        }
        lua_pushcfunction(L, Echo);
        lua_setglobal(L, "plainEcho");
        entryLoop = Compile("local f = Bench.Echo for i = 1, " + std::to_string(kCallsPerRun) + " do f(i) end");
        plainLoop = Compile("local f = plainEcho for i = 1, " + std::to_string(kCallsPerRun) + " do f(i) end");
        target = engine::GameObject::Create("target");
    }

    int entryLoop = LUA_NOREF;
    int plainLoop = LUA_NOREF;
    engine::GameObject* target = nullptr;
};

Host& TheHost() {
    static Host host;
    return host;
}

using Clock = std::chrono::steady_clock;

double Nanoseconds(Clock::duration d) { return std::chrono::duration<double, std::nano>(d).count(); }

// One loop of kCallsPerRun calls per iteration; "ns_per_call" is the time of one call.
void RunLoops(benchmark::State& state, bool entryPoint) {
    Host& host = TheHost();
    const int loop = entryPoint ? host.entryLoop : host.plainLoop;
    Clock::duration total{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        host.RunLoop(loop);
        total += Clock::now() - t0;
    }
    state.SetItemsProcessed(state.iterations() * kCallsPerRun);
    state.counters["ns_per_call"] = Nanoseconds(total) / (static_cast<double>(state.iterations()) * kCallsPerRun);
}

void BM_EntryPointCall(benchmark::State& state) { RunLoops(state, true); }
BENCHMARK(BM_EntryPointCall);

void BM_PlainCFunctionCall(benchmark::State& state) { RunLoops(state, false); }
BENCHMARK(BM_PlainCFunctionCall);

// Both loops in turn, timed alike; "ratio" is entry-point time over plain time (goal: at
// most 1.3).
void BM_EntryPointRatio(benchmark::State& state) {
    Host& host = TheHost();
    Clock::duration entry{};
    Clock::duration plain{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        host.RunLoop(host.entryLoop);
        const auto t1 = Clock::now();
        host.RunLoop(host.plainLoop);
        const auto t2 = Clock::now();
        entry += t1 - t0;
        plain += t2 - t1;
    }
    const double calls = static_cast<double>(state.iterations()) * kCallsPerRun;
    const double entryNs = Nanoseconds(entry) / calls;
    const double plainNs = Nanoseconds(plain) / calls;
    state.counters["entry_ns"] = entryNs;
    state.counters["plain_ns"] = plainNs;
    state.counters["ratio"] = plainNs > 0 ? entryNs / plainNs : 0;
}
BENCHMARK(BM_EntryPointRatio);

void BM_PushObjectHandle(benchmark::State& state) {
    Host& host = TheHost();
    lua_State* L = host.L;
    Clock::duration total{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        LuaToAddonMgr::PushObject(host.target);
        lua_pop(L, 1);
        total += Clock::now() - t0;
    }
    // Let the collector take the handles, so that the next run starts alike.
    lua_gc(L, LUA_GCCOLLECT, 0);
    state.counters["ns_per_push"] = Nanoseconds(total) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PushObjectHandle);

void BM_ReadObjectHandle(benchmark::State& state) {
    Host& host = TheHost();
    lua_State* L = host.L;
    LuaToAddonMgr::PushObject(host.target);
    constexpr int kReads = 1000;
    Clock::duration total{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kReads; ++i) benchmark::DoNotOptimize(LuaRgsHelper::Get<engine::GameObject*>(-1));
        total += Clock::now() - t0;
    }
    lua_pop(L, 1);
    state.counters["ns_per_read"] = Nanoseconds(total) / (static_cast<double>(state.iterations()) * kReads);
}
BENCHMARK(BM_ReadObjectHandle);

}  // namespace
