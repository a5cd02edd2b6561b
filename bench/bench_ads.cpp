// The ads component's status poll, run every frame: "ns_per_frame" and "allocs" for a
// frame in which no channel changed, and "ns_per_callback" and "allocs" for a frame in
// which one channel changed and the scripts' status function was called (goal: 0
// allocations once warm, for both).
#include <benchmark/benchmark.h>

#include "BenchHost.h"
#include "platform/MobileAdsComponent.h"
#include "platform/MobileAdsMgr.h"
#include "support/AllocationCounter.h"

namespace {

using quillon::MobileAdsComponent;

class Host : public benchhost::BenchHost {
public:
    Host() {
        quillon::MobileAdsMgr::Init();
        ads = MobileAdsComponent::CheckArg(quillon::MobileAdsMgr::GetGameObject());
        RunLoop(Compile("heard = 0 Quillon.AdsInstall(function(id, s, d) heard = heard + s end)"));
    }
    MobileAdsComponent* ads = nullptr;
};

Host& TheHost() {
    static Host host;
    return host;
}

void BM_StatusPollWithoutAChange(benchmark::State& state) {
    MobileAdsComponent* ads = TheHost().ads;
    ads->CheckStatus();
    const testsupport::AllocationCounter counter;
    for (auto _ : state) ads->CheckStatus();
    const size_t allocations = counter.count();
    state.counters["ns_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_StatusPollWithoutAChange);

void BM_StatusPollCallingTheScript(benchmark::State& state) {
    MobileAdsComponent* ads = TheHost().ads;
    for (int i = 0; i < 4; ++i) {  // warm: the first calls make the script side's buffers
        ads->nStatus[0] = i & 1 ? 2 : 0;
        ads->CheckStatus();
    }
    int32_t status = 0;
    const testsupport::AllocationCounter counter;
    for (auto _ : state) {
        status = 2 - status;
        ads->nStatus[0] = status;
        ads->CheckStatus();
    }
    const size_t allocations = counter.count();
    state.counters["ns_per_callback"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_StatusPollCallingTheScript);

}  // namespace
