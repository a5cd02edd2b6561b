// Cost of the global timer's frame work with 1,000 frame timers installed (per timer
// call), and of one collection step of the default size on a state holding 10^5 live
// tables, beside the same step asked of the script runtime directly.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <lua.hpp>
#include <memory>
#include <string>

#include "app/GameApp.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "script/runtime/GlobalTimer.h"
#include "script/runtime/LuaRgsHelper.h"
#include "script/runtime/LuaToAddonMgr.h"

namespace {

using quillon::GlobalTimer;
using quillon::LuaToAddonMgr;

constexpr int kTimers = 1000;
constexpr int kLiveTables = 100000;

// A started host on a temporary resources folder, its timers and its live tables.
class TimerHost {
public:
    TimerHost() : dir(std::filesystem::temp_directory_path() / ("quillon-bench-timer-" + std::to_string(::getpid()))) {
        player = std::make_unique<engine::Player>();
        const std::pair<const char*, const char*> files[] = {
            {"lua/base/System/Global.bytes", "function traceback(msg) return debug.traceback(msg, 2) end"},
            {"lua/base/System/Main.bytes", "function Main() end"},
            {"lua/src/module.bytes", R"({"lua_core": {"files": []}})"},
        };
        for (const auto& [name, text] : files) {
            std::filesystem::create_directories((dir / name).parent_path());
            std::ofstream(dir / name, std::ios::binary) << text;
        }
        engine::Application::set_resourcesPath(dir.string());
        auto* app = engine::GameObject::Create("GameApp")->AddComponent<quillon::GameApp>();
        app->gamePlay = quillon::GameChoose::Develop;
        LuaToAddonMgr::Init();
        app->gamePlay = quillon::GameChoose::Browse;
        L = LuaToAddonMgr::m_L;
        timer = GlobalTimer::instance.get();

        const std::string setup = "live = {} for i = 1, " + std::to_string(kLiveTables) +
                                  " do live[i] = {} end keep = function() return true end";
        luaL_dostring(L, setup.c_str());
        lua_getglobal(L, "keep");
        for (int i = 0; i < kTimers; ++i) {
            timer->CreateTimer(quillon::LuaRgsHelper::Get<quillon::ScriptFunctionPtr>(-1), "bench",
                               GlobalTimer::TimerType::Frame);
        }
        lua_pop(L, 1);
        lua_gc(L, LUA_GCCOLLECT, 0);
    }

    ~TimerHost() {
        player.reset();
        LuaToAddonMgr::Reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // The engine callbacks of the timer component, reached through its engine face.
    engine::Behaviour& Callbacks() { return *timer; }

    lua_State* L = nullptr;
    GlobalTimer* timer = nullptr;

private:
    std::filesystem::path dir;
    std::unique_ptr<engine::Player> player;
};

TimerHost& Host() {
    static TimerHost host;
    return host;
}

// One frame's work of the timer component: the bridge's frame step, the 1,000 timers,
// the action queue. "ns_per_timer" divides the frame by the number of timers.
void BM_FrameWithTimers(benchmark::State& state) {
    TimerHost& host = Host();
    for (auto _ : state) host.Callbacks().Update();
    state.SetItemsProcessed(state.iterations() * kTimers);
    state.counters["ns_per_timer"] = benchmark::Counter(static_cast<double>(state.iterations()) * kTimers,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWithTimers)->Unit(benchmark::kMicrosecond);

// The after-frame work with the push count past the trigger: one step of the default size.
void BM_CollectionStep(benchmark::State& state) {
    TimerHost& host = Host();
    // The frame timers are not after-frame ones: only the step runs.
    for (auto _ : state) {
        LuaToAddonMgr::Weak::TypeInfo_Weak::weakPush = host.timer->luaGCTrigger + 1;
        host.Callbacks().LateUpdate();
    }
}
BENCHMARK(BM_CollectionStep)->Unit(benchmark::kMicrosecond);

// The same step asked of the script runtime directly.
void BM_LuaGcStepDirect(benchmark::State& state) {
    TimerHost& host = Host();
    for (auto _ : state) benchmark::DoNotOptimize(lua_gc(host.L, LUA_GCSTEP, GlobalTimer::kDefaultGCStep));
}
BENCHMARK(BM_LuaGcStepDirect)->Unit(benchmark::kMicrosecond);

}  // namespace
