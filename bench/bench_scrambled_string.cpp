// `Quillon.Game_EncryptString` of a 1 KiB text from a script loop: "ns_per_call",
// "allocs_per_call" (heap allocations by the game code; the result string is the script
// state's own) and "buffer_growth", the bytes the result buffer gained after the first
// call (goal: 0).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "BenchHost.h"
#include "script/library/LuaToGameFunc.h"
#include "support/AllocationCounter.h"

namespace {

using quillon::LuaToGameFunc;

constexpr int kCallsPerRun = 1000;

class Host : public benchhost::BenchHost {
public:
    Host() {
        loop = Compile("local f, t = Quillon.Game_EncryptString, string.rep('abcdefgh', 128) for i = 1, " +
                       std::to_string(kCallsPerRun) + " do f(t) end");
    }
    int loop = LUA_NOREF;
};

void BM_EncryptString1KiB(benchmark::State& state) {
    static Host host;
    host.RunLoop(host.loop);
    const size_t room = LuaToGameFunc::GxEncryptStringByteBuf.capacity();
    size_t allocations = 0;
    std::chrono::steady_clock::duration total{};
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        {
            const testsupport::AllocationCounter counter;
            host.RunLoop(host.loop);
            allocations += counter.count();
        }
        total += std::chrono::steady_clock::now() - t0;
    }
    const double calls = static_cast<double>(state.iterations()) * kCallsPerRun;
    state.counters["ns_per_call"] = std::chrono::duration<double, std::nano>(total).count() / calls;
    state.counters["allocs_per_call"] = static_cast<double>(allocations) / calls;
    state.counters["buffer_growth"] = static_cast<double>(LuaToGameFunc::GxEncryptStringByteBuf.capacity() - room);
}
BENCHMARK(BM_EncryptString1KiB);

}  // namespace
