// Cost of the game library `Quillon` from a script loop: `Quillon.Check(x)` through the
// entry point beside the same function called as a plain native function (goal: at most
// 1.2 times), with the heap allocations per call; and one formatted log line,
// `Quillon.Log("{0} {1}", 7, "x")`, written to a log nobody reads (no developer tool
// connected), with the growth of the logger's shared builder after the first line.
#include <benchmark/benchmark.h>

#include <chrono>
#include <lua.hpp>
#include <string>

#include "BenchHost.h"
#include "app/FWDebugUtil.h"
#include "script/library/LuaToGameFunc.h"
#include "script/library/LuaToLogger.h"
#include "support/AllocationCounter.h"

namespace {

using quillon::LuaToGameFunc;
using quillon::LuaToLogger;

constexpr int kCallsPerRun = 1000;

class Host : public benchhost::BenchHost {
public:
    Host() {
        lua_pushcfunction(L, LuaToGameFunc::Check);
        lua_setglobal(L, "plainCheck");
        checkLoop = Compile(LoopOver("Quillon.Check", "c(x)"));
        plainLoop = Compile(LoopOver("plainCheck", "c(x)"));
        logLoop = Compile(LoopOver("Quillon.Log", "c('{0} {1}', 7, 'x')"));
    }

    int checkLoop = LUA_NOREF;
    int plainLoop = LUA_NOREF;
    int logLoop = LUA_NOREF;

private:
    static std::string LoopOver(const std::string& function, const std::string& call) {
        return "local c, x = " + function + ", {} for i = 1, " + std::to_string(kCallsPerRun) + " do " + call + " end";
    }
};

Host& TheHost() {
    static Host host;
    return host;
}

using Clock = std::chrono::steady_clock;

double Nanoseconds(Clock::duration d) { return std::chrono::duration<double, std::nano>(d).count(); }

// The two loops in turn, timed alike: "entry_ns" and "plain_ns" per call, "ratio" the one
// over the other, "allocs_per_call" of the library loop once warm.
void BM_CheckRatio(benchmark::State& state) {
    Host& host = TheHost();
    host.RunLoop(host.checkLoop);
    Clock::duration entry{};
    Clock::duration plain{};
    size_t allocations = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        {
            const testsupport::AllocationCounter counter;
            host.RunLoop(host.checkLoop);
            allocations += counter.count();
        }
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
    state.counters["allocs_per_call"] = static_cast<double>(allocations) / calls;
}
BENCHMARK(BM_CheckRatio);

// "ns_per_line" per log call; "builder_growth" the bytes the shared builder gained after
// the first line (goal: 0).
void BM_LogLine(benchmark::State& state) {
    Host& host = TheHost();
    quillon::FWDebugUtil::EnableLog = false;
    host.RunLoop(host.logLoop);
    const size_t room = LuaToLogger::BuilderCapacity();
    Clock::duration total{};
    size_t allocations = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const testsupport::AllocationCounter counter;
        host.RunLoop(host.logLoop);
        allocations += counter.count();
        total += Clock::now() - t0;
    }
    const double lines = static_cast<double>(state.iterations()) * kCallsPerRun;
    state.counters["ns_per_line"] = Nanoseconds(total) / lines;
    state.counters["allocs_per_line"] = static_cast<double>(allocations) / lines;
    state.counters["builder_growth"] = static_cast<double>(LuaToLogger::BuilderCapacity() - room);
}
BENCHMARK(BM_LogLine);

}  // namespace
