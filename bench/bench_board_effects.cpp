// Board effects on the sample's templates (the tests' board world): a frame of 500 effect
// motions at once (250 fruit pieces and 250 circle motions), 500 coin flights started in
// one frame, and frames in which a script starts 20 icon flights (GO_TweenUICoinRoutee),
// with the heap allocations of each once the pools are warm (goal: 0).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchAllocations.h"
#include "app/GameApp.h"
#include "app/GameAppLoad.h"
#include <fstream>
#include <lua.hpp>
#include "script/runtime/LuaToAddonMgr.h"
#include "engine/Behaviour.h"
#include "puzzle/board/CoinRouteeHandler.h"
#include "puzzle/board/JuiceParabolaHandler.h"
#include "support/BoardWorld.h"
#include "ui/AutoMotionFactory.h"

namespace {

using benchalloc::gAllocations;
using benchalloc::ReportAllocations;
using quillon::AutoMotionFactory;
using quillon::CoinRouteeHandler;
using quillon::JuiceParabolaHandler;
using testsupport::BoardWorld;

constexpr int kPieces = 250;
constexpr int kMotions = 250;
constexpr int kFlights = 500;

// Ends the whole program when the world cannot be built, so a benchmark holding a World can use
// its board without checking.
struct World {
    World() {
        std::string error;
        if (!world.Build({}, error)) {
            std::fprintf(stderr, "no board world: %s\n", error.c_str());
            std::abort();
        }
    }
    BoardWorld world;
};

// A straight line from 0 to 1: both keys have slope 1, so half the time gives half the value.
const engine::AnimationCurve kLinear({{0, 0, 1, 1}, {1, 1, 1, 1}});

// Times one frame with all the motions running together. The loop starts none anew, so the pieces
// and circles set up before it must outlast the run.
void BM_EffectMotionsFrame(benchmark::State& state) {
    World w;
    for (int i = 0; i < kPieces; ++i) {
        JuiceParabolaHandler* piece = JuiceParabolaHandler::Create(nullptr);
        if (!piece) {
            state.SkipWithError("no fruit piece");
            return;
        }
        piece->mDisappear = true;
        piece->mDropFall = 0;
        piece->mDropFadeY = -1e9f;  // never fades within the run
        piece->Init(i % 7, 0.56f, 1, 5);
    }
    engine::Behaviour* host = engine::GameObject::Create("Motions")->AddComponent<engine::Behaviour>();
    for (int i = 0; i < kMotions; ++i) {
        engine::Transform* t = engine::GameObject::Create("Mover")->transform();
        t->set_position({0.001f * static_cast<float>(i), 0, 0});
        host->StartCoroutine(AutoMotionFactory::Circle2DToGlobal(t, 0.3f, 1e6f, i % 2 ? 1.0f : -1.0f, kLinear, true, -90));
    }
    // Ten frames let the motions do their first-frame work before the count starts.
    w.world.Frames(10);
    const size_t before = gAllocations;
    for (auto _ : state) w.world.Frames(1);
    ReportAllocations(state, gAllocations - before);
    state.counters["motions"] = kPieces + kMotions;
}
BENCHMARK(BM_EffectMotionsFrame)->Unit(benchmark::kMicrosecond);

// An empty callback for the coin flights, so that crediting adds no work of its own.
void Credit(int32_t) {}

// Times only the starting of the flights. Each iteration then runs the world until they are over,
// which gives the next start a full pool; that drain is kept out of both the time and the
// allocation count.
void BM_CoinFlightsStartedInOneFrame(benchmark::State& state) {
    World w;
    engine::GameObject* parent = w.world.board->drawBoard.get();
    const auto start = [&] {
        for (int i = 0; i < kFlights; ++i) {
            const float x = 0.001f * static_cast<float>(i);
            CoinRouteeHandler::AnimationCoin(parent, i % 5, {x, -0.5f, 0}, {x, 0.5f, 0}, 0.8f, i, Credit);
        }
    };
    // Arrival after 1.25 s; the trails go back 4 s later.
    const auto drain = [&] { w.world.Frames(6 * 60); };
    // The first round fills the pools uncounted. A drain lasts 6 s, longer than the 5.25 s until
    // the last trail is back.
    start();
    drain();
    size_t allocations = 0;
    double seconds = 0;
    for (auto _ : state) {
        const size_t before = gAllocations;
        const auto t0 = std::chrono::steady_clock::now();
        start();
        const auto t1 = std::chrono::steady_clock::now();
        allocations += gAllocations - before;
        seconds += std::chrono::duration<double>(t1 - t0).count();
        drain();
        // With UseManualTime the library takes this value as the iteration's time, so every
        // iteration has to set it.
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    // The count is for a whole start of 500 flights: one allocation per flight would read as 500.
    ReportAllocations(state, allocations);
    state.counters["flights"] = kFlights;
    state.counters["ns_per_flight"] = seconds * 1e9 / static_cast<double>(state.iterations() * kFlights);
}
BENCHMARK(BM_CoinFlightsStartedInOneFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

constexpr int kScriptFlights = 20;

// Replaces a file of the same name. The temporary stream closes at the end of its statement, so
// the file is complete on return.
void Write(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

void BM_IconFlightsFromAScript(benchmark::State& state) {
    World w;
    const std::filesystem::path res = w.world.resources();
    // The start-up scripts have to be in the resources folder before LuaToAddonMgr::Init runs.
    Write(res / "lua/base/System/Global.bytes", "function traceback(msg) return debug.traceback(msg, 2) end");
    Write(res / "lua/base/System/Main.bytes", "function Main() end");
    Write(res / "lua/src/module.bytes", R"({"lua_core": {"files": []}})");
    auto* app = engine::GameObject::Create("GameApp")->AddComponent<quillon::GameApp>();
    app->gamePlay = quillon::GameChoose::Develop;
    quillon::LuaToAddonMgr::Init();
    app->gamePlay = quillon::GameChoose::Browse;
    lua_State* L = quillon::LuaToAddonMgr::m_L;
    quillon::LuaToAddonMgr::PushObject(w.world.board->drawBoard.get());
    lua_setglobal(L, "layer");
    // One run of the chunk makes the two vectors once and starts 20 flights, with i % 5 going 1,
    // 2, 3, 4, 0.
    const std::string code = "local layer, a, b = layer, Vector3(0, -0.5, 0), Vector3(0.3, 0.5, 0) for i = 1, " +
                             std::to_string(kScriptFlights) + " do layer:GO_TweenUICoinRoutee(i % 5, a, b) end";
    luaL_loadbuffer(L, code.data(), code.size(), "=flights");
    // Takes the compiled chunk off the stack and keeps it in the registry, so a frame runs it
    // without compiling again.
    const int loop = luaL_ref(L, LUA_REGISTRYINDEX);
    const auto frame = [&] {
        lua_rawgeti(L, LUA_REGISTRYINDEX, loop);
        // Either way the stack ends as it began: a successful call leaves nothing, a failed one
        // its message, which is popped after printing.
        if (lua_pcall(L, 0, 0, 0) != 0) {
            std::fprintf(stderr, "flights failed: %s\n", lua_tostring(L, -1));
            lua_pop(L, 1);
        }
    };
    // Icons fly 1 s and trails return 4 s after arrival: after 6 s the pools hold all in use.
    for (int i = 0; i < 6 * 60; ++i) {
        frame();
        w.world.Frames(1);
    }
    size_t allocations = 0;
    double seconds = 0;
    // The two figures cover different spans: seconds holds the script call alone, while
    // allocations also takes in the world's frame after it.
    for (auto _ : state) {
        const size_t before = gAllocations;
        const auto t0 = std::chrono::steady_clock::now();
        frame();
        const auto t1 = std::chrono::steady_clock::now();
        w.world.Frames(1);
        allocations += gAllocations - before;
        seconds += std::chrono::duration<double>(t1 - t0).count();
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["ns_per_flight"] =
        seconds * 1e9 / static_cast<double>(state.iterations() * kScriptFlights);
    quillon::GameAppLoad::Reset();
    // An explicit Shutdown, since the destructor of w would run only after the script state is
    // reset, and the script global layer refers to an object of this world.
    w.world.Shutdown();
    quillon::LuaToAddonMgr::Reset();
}
BENCHMARK(BM_IconFlightsFromAScript)->Unit(benchmark::kMicrosecond);

}  // namespace
