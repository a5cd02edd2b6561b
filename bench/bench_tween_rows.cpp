// The tween rows of the scene-object class from a script:
// - a frame in which a script pops 100 objects (`GO_TweenUIPopScale`) and moves the same
//   100 (`GO_TweenPosition` with the ease "InOutBack" by name), each call completing or
//   killing what the one before left: "ns_per_call" of the script loop over its 200 calls,
//   and "allocs_per_frame" (the loop and the frame's step) once the tween pools are warm
//   (goal: 0);
// - the ease parser on a name in another letter case, a numeral and a number:
//   "ns_per_parse" and "allocs_per_parse" (goal: 0).
#include <benchmark/benchmark.h>

#include <chrono>
#include <lua.hpp>
#include <string>

#include "BenchHost.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "script/library/LuaToGameObject.h"
#include "script/runtime/LuaToAddonMgr.h"
#include "support/AllocationCounter.h"
#include "tween/Eases.h"

namespace {

using quillon::LuaToAddonMgr;
using quillon::LuaToGameObject;
using Clock = std::chrono::steady_clock;

constexpr int kObjects = 100;
constexpr int kCallsPerFrame = 2 * kObjects;
constexpr int kParses = 3;
constexpr float kFrame = 1.0f / 60;

class Host : public benchhost::BenchHost {
public:
    Host() {
        lua_createtable(L, kObjects, 0);
        for (int i = 1; i <= kObjects; ++i) {
            engine::GameObject* go = engine::GameObject::Create("tweened");
            go->transform()->set_localPosition({static_cast<float>(i), 0, 0});
            LuaToAddonMgr::PushObject(go);
            lua_rawseti(L, -2, i);
        }
        lua_setglobal(L, "objs");
        RunLoop(Compile("target = Vector3(300, 200, 0)"));
        loop = Compile("local objs, target = objs, target for i = 1, " + std::to_string(kObjects) +
                       " do local o = objs[i] o:GO_TweenUIPopScale() o:GO_TweenPosition(target, 1, 'InOutBack') end");
    }
    int loop = LUA_NOREF;
};

Host& TheHost() {
    static Host host;
    return host;
}

double Nanoseconds(Clock::duration d) { return std::chrono::duration<double, std::nano>(d).count(); }

void BM_PopsAndMovesFromAScript(benchmark::State& state) {
    Host& host = TheHost();
    engine::Player* player = engine::Player::Current();
    for (int i = 0; i < 30; ++i) {
        host.RunLoop(host.loop);
        player->Step(kFrame);
    }
    Clock::duration calls{};
    size_t allocations = 0;
    for (auto _ : state) {
        const testsupport::AllocationCounter counter;
        const auto t0 = Clock::now();
        host.RunLoop(host.loop);
        calls += Clock::now() - t0;
        player->Step(kFrame);
        allocations += counter.count();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["ns_per_call"] = Nanoseconds(calls) / frames / kCallsPerFrame;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
}
BENCHMARK(BM_PopsAndMovesFromAScript);

void BM_EaseParse(benchmark::State& state) {
    lua_State* L = TheHost().L;
    lua_settop(L, 0);
    lua_pushliteral(L, "inOUTback");
    lua_pushliteral(L, "28");
    lua_pushnumber(L, 27);
    int eases = 0;
    Clock::duration total{};
    size_t allocations = 0;
    for (auto _ : state) {
        const testsupport::AllocationCounter counter;
        const auto t0 = Clock::now();
        for (int slot = 1; slot <= kParses; ++slot) {
            eases += static_cast<int>(LuaToGameObject::ReadEase(L, slot, tween::Ease::Linear));
        }
        total += Clock::now() - t0;
        allocations += counter.count();
    }
    benchmark::DoNotOptimize(eases);
    lua_settop(L, 0);
    const double parses = static_cast<double>(state.iterations()) * kParses;
    state.counters["ns_per_parse"] = Nanoseconds(total) / parses;
    state.counters["allocs_per_parse"] = static_cast<double>(allocations) / parses;
}
BENCHMARK(BM_EaseParse);

}  // namespace
