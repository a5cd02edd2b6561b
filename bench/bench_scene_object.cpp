// Cost of the scene-object class from scripts:
// - one frame of 1000 objects with per-frame script functions (`GO_onUpdate`): ns per call,
//   and heap allocations per frame once warm (goal: 0);
// - `obj:GO_GetPosition()` in a script loop beside the same function as a plain native
//   function, bypassing the entry point, called the same way, as a method of the handle
//   ("ratio", goal: at most 1.3); beside it a plain native function that only pushes three
//   numbers, as a method ("const_ratio") and as a local function, shows what the
//   handle's method lookup and its object read cost;
// - the property read `obj.GO_index`.
// Allocations are counted per call once warm (goal: 0 for both reads).
#include <benchmark/benchmark.h>

#include <chrono>
#include <lua.hpp>
#include <string>

#include "BenchHost.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "script/library/LuaToGameObject.h"
#include "script/runtime/LuaRgsHelper.h"
#include "script/runtime/LuaToAddonMgr.h"
#include "support/AllocationCounter.h"

namespace {

using quillon::LuaToAddonMgr;

constexpr int kCallsPerRun = 1000;
constexpr int kUpdaters = 1000;
constexpr float kFrame = 1.0f / 60;

// The same result as GO_GetPosition without reading the object.
int PlainThree(lua_State* L) {
    lua_pushnumber(L, 1);
    lua_pushnumber(L, 2);
    lua_pushnumber(L, 3);
    return 3;
}

class Host : public benchhost::BenchHost {
public:
    Host() {
        engine::GameObject* target = engine::GameObject::Create("target");
        target->transform()->set_localPosition({1, 2, 3});
        LuaToAddonMgr::PushObject(target);
        lua_setglobal(L, "obj");
        // The plain function as a method of every scene-object handle, found the same way.
        luaL_getmetatable(L, "Engine.GameObject");
        lua_pushcfunction(L, PlainThree);
        lua_setfield(L, -2, "PlainThree");
        lua_pushcfunction(L, quillon::LuaToGameObject::GO_GetPosition);
        lua_setfield(L, -2, "PlainGetPosition");
        lua_pop(L, 1);
        lua_pushcfunction(L, PlainThree);
        lua_setglobal(L, "plainThree");

        methodLoop = Compile(LoopOver("local x, y, z = o:GO_GetPosition()"));
        plainBodyLoop = Compile(LoopOver("local x, y, z = o:PlainGetPosition()"));
        plainMethodLoop = Compile(LoopOver("local x, y, z = o:PlainThree()"));
        plainLocalLoop = Compile(LoopOver("local x, y, z = f(o)"));
        indexLoop = Compile(LoopOver("local i = o.GO_index"));

        const std::string make = "n = 0 function Count() n = n + 1 end for i = 1, " + std::to_string(kUpdaters) +
                                 " do Bench.Make().GO_onUpdate = Count end";
        {
            quillon::LuaRgsHelper::RgsModule lib = quillon::LuaRgsHelper::RgsM("Bench");
            quillon::LuaRgsHelper::FunctionX("Make", [](lua_State*) {
                LuaToAddonMgr::PushObject(engine::GameObject::Create("updater"));
                return 1;
            });
        }
        RunLoop(Compile(make));
    }

    int methodLoop = LUA_NOREF;
    int plainBodyLoop = LUA_NOREF;
    int plainMethodLoop = LUA_NOREF;
    int plainLocalLoop = LUA_NOREF;
    int indexLoop = LUA_NOREF;

private:
    static std::string LoopOver(const std::string& body) {
        return "local o, f = obj, plainThree for i = 1, " + std::to_string(kCallsPerRun) + " do " + body + " end";
    }
};

Host& TheHost() {
    static Host host;
    return host;
}

using Clock = std::chrono::steady_clock;

double Nanoseconds(Clock::duration d) { return std::chrono::duration<double, std::nano>(d).count(); }

// "ns_per_call": one frame's time over the 1000 functions it calls; "allocs_per_frame".
void BM_PerFrameFunctions(benchmark::State& state) {
    TheHost();
    engine::Player* player = engine::Player::Current();
    player->StepFrames(3, kFrame);
    Clock::duration total{};
    size_t allocations = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        {
            const testsupport::AllocationCounter counter;
            player->Step(kFrame);
            allocations += counter.count();
        }
        total += Clock::now() - t0;
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["ns_per_call"] = Nanoseconds(total) / frames / kUpdaters;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
}
BENCHMARK(BM_PerFrameFunctions);

// The four loops in turn, timed alike: "method_ns" of `obj:GO_GetPosition()`,
// "plain_body_ns" of the same function as a plain method, "plain_method_ns" and
// "plain_local_ns" of the three-number pusher as a method and as a local; "ratio" =
// method over plain body, "const_ratio" = method over plain method; "allocs_per_call" of
// the GO_GetPosition loop.
void BM_GetPositionRatio(benchmark::State& state) {
    Host& host = TheHost();
    host.RunLoop(host.methodLoop);
    const int loops[] = {host.methodLoop, host.plainBodyLoop, host.plainMethodLoop, host.plainLocalLoop};
    Clock::duration times[4]{};
    size_t allocations = 0;
    for (auto _ : state) {
        for (int i = 0; i < 4; ++i) {
            const auto t0 = Clock::now();
            if (i == 0) {
                const testsupport::AllocationCounter counter;
                host.RunLoop(loops[i]);
                allocations += counter.count();
            } else {
                host.RunLoop(loops[i]);
            }
            times[i] += Clock::now() - t0;
        }
    }
    const double calls = static_cast<double>(state.iterations()) * kCallsPerRun;
    double ns[4];
    for (int i = 0; i < 4; ++i) ns[i] = Nanoseconds(times[i]) / calls;
    state.counters["method_ns"] = ns[0];
    state.counters["plain_body_ns"] = ns[1];
    state.counters["plain_method_ns"] = ns[2];
    state.counters["plain_local_ns"] = ns[3];
    state.counters["ratio"] = ns[1] > 0 ? ns[0] / ns[1] : 0;
    state.counters["const_ratio"] = ns[2] > 0 ? ns[0] / ns[2] : 0;
    state.counters["allocs_per_call"] = static_cast<double>(allocations) / calls;
}
BENCHMARK(BM_GetPositionRatio);

// "ns_per_read" of `obj.GO_index`, "allocs_per_read" once warm.
void BM_IndexRead(benchmark::State& state) {
    Host& host = TheHost();
    host.RunLoop(host.indexLoop);
    Clock::duration total{};
    size_t allocations = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const testsupport::AllocationCounter counter;
        host.RunLoop(host.indexLoop);
        allocations += counter.count();
        total += Clock::now() - t0;
    }
    const double reads = static_cast<double>(state.iterations()) * kCallsPerRun;
    state.counters["ns_per_read"] = Nanoseconds(total) / reads;
    state.counters["allocs_per_read"] = static_cast<double>(allocations) / reads;
}
BENCHMARK(BM_IndexRead);

}  // namespace
