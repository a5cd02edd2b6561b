// Cost of a script call into the game through the one native entry point, for a plain
// native function and for a capturing lambda (as most registrations hand in), beside the
// same loop calling a plain native function directly; and of pushing (again, and new) and
// reading an engine-object handle. The host runs a real main state started from a temporary
// resources folder.
#include <benchmark/benchmark.h>

#include <chrono>
#include <lua.hpp>
#include <string>
#include <vector>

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

// The capturing lambda's work as a plain native function: the value it adds is read from
// memory, which the compiler cannot fold away either.
lua_Integer gOffset = 0;
int EchoOffset(lua_State* L) {
    lua_pushinteger(L, lua_tointeger(L, 1) + gOffset);
    return 1;
}

class Host : public benchhost::BenchHost {
public:
    Host() {
        benchmark::DoNotOptimize(gOffset);  // may have changed, as far as the compiler knows
        {
            LuaRgsHelper::RgsModule lib = LuaRgsHelper::RgsM("Bench");
            LuaRgsHelper::FunctionX("Echo", Echo);
            // The same work with a captured value, which the compiler cannot fold away.
            LuaRgsHelper::FunctionX("EchoLambda", [offset = gOffset](lua_State* s) {
                lua_pushinteger(s, lua_tointeger(s, 1) + offset);
                return 1;
            });
        }
        lua_pushcfunction(L, Echo);
        lua_setglobal(L, "plainEcho");
        lua_pushcfunction(L, EchoOffset);
        lua_setglobal(L, "plainEchoOffset");
        entryLoop = Compile(LoopOver("Bench.Echo"));
        lambdaLoop = Compile(LoopOver("Bench.EchoLambda"));
        plainLoop = Compile(LoopOver("plainEcho"));
        plainOffsetLoop = Compile(LoopOver("plainEchoOffset"));
        target = engine::GameObject::Create("target");
    }

    int entryLoop = LUA_NOREF;
    int lambdaLoop = LUA_NOREF;
    int plainLoop = LUA_NOREF;
    int plainOffsetLoop = LUA_NOREF;
    engine::GameObject* target = nullptr;

private:
    static std::string LoopOver(const std::string& function) {
        return "local f = " + function + " for i = 1, " + std::to_string(kCallsPerRun) + " do f(i) end";
    }
};

Host& TheHost() {
    static Host host;
    return host;
}

using Clock = std::chrono::steady_clock;

double Nanoseconds(Clock::duration d) { return std::chrono::duration<double, std::nano>(d).count(); }

enum class Loop { Entry, Lambda, Plain };

// One loop of kCallsPerRun calls per iteration; "ns_per_call" is the time of one call.
void RunLoops(benchmark::State& state, Loop which) {
    Host& host = TheHost();
    const int loop = which == Loop::Entry ? host.entryLoop : which == Loop::Lambda ? host.lambdaLoop : host.plainLoop;
    Clock::duration total{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        host.RunLoop(loop);
        total += Clock::now() - t0;
    }
    state.SetItemsProcessed(state.iterations() * kCallsPerRun);
    state.counters["ns_per_call"] = Nanoseconds(total) / (static_cast<double>(state.iterations()) * kCallsPerRun);
}

void BM_EntryPointCall(benchmark::State& state) { RunLoops(state, Loop::Entry); }
BENCHMARK(BM_EntryPointCall);

void BM_LambdaEntryPointCall(benchmark::State& state) { RunLoops(state, Loop::Lambda); }
BENCHMARK(BM_LambdaEntryPointCall);

void BM_PlainCFunctionCall(benchmark::State& state) { RunLoops(state, Loop::Plain); }
BENCHMARK(BM_PlainCFunctionCall);

// The four loops in turn, timed alike. "ratio" is entry-point time over plain time for a
// plain native function; "lambda_ratio" the same for a capturing lambda, over a plain
// function doing the lambda's work (goal: both at most 1.2); "lambda_echo_ratio" the
// lambda over the plain function without the addition.
void BM_EntryPointRatio(benchmark::State& state) {
    Host& host = TheHost();
    Clock::duration entry{};
    Clock::duration lambda{};
    Clock::duration plain{};
    Clock::duration plainOffset{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        host.RunLoop(host.entryLoop);
        const auto t1 = Clock::now();
        host.RunLoop(host.lambdaLoop);
        const auto t2 = Clock::now();
        host.RunLoop(host.plainLoop);
        const auto t3 = Clock::now();
        host.RunLoop(host.plainOffsetLoop);
        const auto t4 = Clock::now();
        entry += t1 - t0;
        lambda += t2 - t1;
        plain += t3 - t2;
        plainOffset += t4 - t3;
    }
    const double calls = static_cast<double>(state.iterations()) * kCallsPerRun;
    const double entryNs = Nanoseconds(entry) / calls;
    const double lambdaNs = Nanoseconds(lambda) / calls;
    const double plainNs = Nanoseconds(plain) / calls;
    const double plainOffsetNs = Nanoseconds(plainOffset) / calls;
    state.counters["entry_ns"] = entryNs;
    state.counters["lambda_ns"] = lambdaNs;
    state.counters["plain_ns"] = plainNs;
    state.counters["plain_offset_ns"] = plainOffsetNs;
    state.counters["ratio"] = plainNs > 0 ? entryNs / plainNs : 0;
    state.counters["lambda_ratio"] = plainOffsetNs > 0 ? lambdaNs / plainOffsetNs : 0;
    state.counters["lambda_echo_ratio"] = plainNs > 0 ? lambdaNs / plainNs : 0;
}
BENCHMARK(BM_EntryPointRatio);

// Pushes of one object in runs of kPushes, each handle dropped at once, as a script that
// fetches the same object every frame: a push gives the handle again until the collector
// has taken it, and the collector's share of that is counted in. Goal: below 100 ns.
void BM_PushObjectHandle(benchmark::State& state) {
    Host& host = TheHost();
    lua_State* L = host.L;
    constexpr int kPushes = 1000;
    Clock::duration total{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kPushes; ++i) {
            LuaToAddonMgr::PushObject(host.target);
            lua_pop(L, 1);
        }
        total += Clock::now() - t0;
    }
    // Let the collector take the handles, so that the next run starts alike.
    lua_gc(L, LUA_GCCOLLECT, 0);
    state.counters["ns_per_push"] = Nanoseconds(total) / (static_cast<double>(state.iterations()) * kPushes);
}
BENCHMARK(BM_PushObjectHandle);

// Pushes of objects whose handles the collector has taken: each push makes a new handle.
// "ns_per_push" is the push alone; "ns_per_collect" the collector's time for taking one
// such handle back (two full collections finalise and free them, beside two with nothing
// to take).
void BM_PushNewObjectHandle(benchmark::State& state) {
    Host& host = TheHost();
    lua_State* L = host.L;
    constexpr int kPushes = 1000;
    std::vector<engine::GameObject*> objects;
    for (int i = 0; i < kPushes; ++i) objects.push_back(engine::GameObject::Create("pushed"));
    lua_gc(L, LUA_GCCOLLECT, 0);
    Clock::duration push{};
    Clock::duration collect{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (engine::GameObject* o : objects) {
            LuaToAddonMgr::PushObject(o);
            lua_pop(L, 1);
        }
        const auto t1 = Clock::now();
        lua_gc(L, LUA_GCCOLLECT, 0);
        lua_gc(L, LUA_GCCOLLECT, 0);
        const auto t2 = Clock::now();
        lua_gc(L, LUA_GCCOLLECT, 0);
        lua_gc(L, LUA_GCCOLLECT, 0);
        const auto t3 = Clock::now();
        push += t1 - t0;
        collect += (t2 - t1) - (t3 - t2);
    }
    const double pushes = static_cast<double>(state.iterations()) * kPushes;
    state.counters["ns_per_push"] = Nanoseconds(push) / pushes;
    state.counters["ns_per_collect"] = Nanoseconds(collect) / pushes;
    for (engine::GameObject* o : objects) engine::Object::DestroyImmediate(o);
}
BENCHMARK(BM_PushNewObjectHandle);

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
