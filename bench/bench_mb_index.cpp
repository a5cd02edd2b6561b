// A script loop summing one integer field over 100000 rows, `s = s + rows[i].hp`: over the
// row handles of a packed table whose field table has `Quillon.MB.Index` as `__index`, and
// over the same rows as plain script tables of the same five fields. The goal: the packed
// loop takes at most twice the plain one (counter "x_plain" of the packed benchmark).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

#include "BenchHost.h"
#include "data/LuaToMBContext.h"

namespace {

using quillon::LuaToMB;

constexpr int kRows = 100000;

// The rows: id, hp, atk, speed and name.
std::string TableText() {
    std::string text;
    for (int i = 1; i <= kRows; ++i) {
        text += std::to_string(i) + '\t' + std::to_string(100 + i % 900) + '\t' + std::to_string(i % 77) + '\t' +
                std::to_string(i % 5) + ".5\tname" + std::to_string(i % 100) + '\n';
    }
    return text;
}

constexpr const char* kJson =
    R"({"ignoreTitle":0,"fields":[{"name":"id","type":"int"},{"name":"hp","type":"int"},)"
    R"({"name":"atk","type":"int"},{"name":"speed","type":"float"},{"name":"name","type":"string"}]})";

struct Host {
    benchhost::BenchHost host;
    int packedLoop = 0;
    int plainLoop = 0;
    double expected = 0;

    Host() {
        lua_State* L = host.L;
        std::string text = TableText();
        {
            LuaToMB::Context context;
            if (!context.LoadData(kJson, reinterpret_cast<uint8_t*>(text.data()), static_cast<int>(text.size()))) {
                std::abort();
            }
            lua_setglobal(L, "n");
            lua_setglobal(L, "rows");
            lua_setglobal(L, "ft");
        }
        const std::string setup = R"(
            ft.__index = Quillon.MB.Index
            plain = {}
            for i = 1, n do
                local r = rows[i]
                plain[i] = {id = r.id, hp = r.hp, atk = r.atk, speed = r.speed, name = r.name}
            end)";
        if (luaL_dostring(L, setup.c_str()) != 0) std::abort();
        packedLoop = host.Compile("local s = 0 for i = 1, n do s = s + rows[i].hp end sum = s");
        plainLoop = host.Compile("local s = 0 for i = 1, n do s = s + plain[i].hp end sum = s");
        for (int i = 1; i <= kRows; ++i) expected += 100 + i % 900;
    }

    bool Check() {
        lua_getglobal(host.L, "sum");
        const bool ok = lua_tonumber(host.L, -1) == expected;
        lua_pop(host.L, 1);
        return ok;
    }
};

Host& Get() {
    static Host h;
    return h;
}

// Seconds per run of a loop, the best of `runs`.
double Best(Host& h, int loop, int runs) {
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        h.host.RunLoop(loop);
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

void BM_PlainTableLoop(benchmark::State& state) {
    Host& h = Get();
    for (auto _ : state) h.host.RunLoop(h.plainLoop);
    if (!h.Check()) state.SkipWithError("wrong sum");
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_PlainTableLoop)->Unit(benchmark::kMicrosecond);

void BM_PackedRowLoop(benchmark::State& state) {
    Host& h = Get();
    for (auto _ : state) h.host.RunLoop(h.packedLoop);
    if (!h.Check()) state.SkipWithError("wrong sum");
    state.SetItemsProcessed(state.iterations() * kRows);
    // The two loops side by side, best of a few runs each.
    constexpr int kRuns = 15;
    state.counters["x_plain"] = Best(h, h.packedLoop, kRuns) / Best(h, h.plainLoop, kRuns);
}
BENCHMARK(BM_PackedRowLoop)->Unit(benchmark::kMicrosecond);

}  // namespace
