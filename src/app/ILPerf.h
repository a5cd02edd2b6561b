// One per-frame call counter of instrumented code: how often a marked region was
// entered this frame, how deeply it nested and how long its outermost entries took.
// Counters belong to ILPerfMgr and are not guarded themselves.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace quillon::Zuzud {

class ILPerf {
public:
    explicit ILPerf(std::string name) : perf_name(std::move(name)) {}

    void Mark();        // enters the region
    void OnPostMark();  // leaves it; only the outermost entry is timed
    // Appends "name\ttotal%\tcount\tmaxlevel\tcurrent\ttotal\r\n"; the share is of `mDeltaTick`.
    void Dump(std::string& builder, int64_t mDeltaTick) const;
    void Clear() { perf_level = 0; }

    std::string perf_name;
    int64_t perf_timenow = 0;      // clock when the outermost active entry began
    int64_t perf_totaltime = 0;    // ticks in the region this frame
    int64_t perf_currenttime = 0;  // ticks of the last completed outermost entry
    int32_t perf_count = 0;
    int32_t perf_calltick = 0;  // manager frame of the last reset; 0 = never entered
    int32_t perf_maxlevel = 0;
    int32_t perf_level = 0;
    ILPerf* perf_next = nullptr;  // next counter entered this frame
};

}  // namespace quillon::Zuzud
