/*
 * Counts how often a region is entered in a frame and times its outermost entries. Mark raises a
 * nesting level and OnPostMark lowers it; the clock is read only at the outermost entry and exit,
 * so nested entries add to the count but not to the time.
 */
#include "app/ILPerf.h"

#include <array>

#include "app/FWFormat.h"
#include "app/ILPerfMgr.h"
#include "app/TinyPerf.h"

namespace quillon::Zuzud {

void ILPerf::Mark() {
    const int32_t tick = ILPerfMgr::Tick.load(std::memory_order_relaxed);
    if (perf_calltick != tick) {
        // First entry this frame: counters reset themselves lazily.
        perf_calltick = tick;
        perf_level = 1;
        perf_maxlevel = 1;
        perf_count = 1;
        perf_totaltime = 0;
        perf_currenttime = 0;
        perf_next = nullptr;
        // Linked only at the frame's first entry, as linking a counter twice would turn the list
        // into a loop.
        if (ILPerfMgr* mgr = ILPerfMgr::instance) mgr->Link(this);
        perf_timenow = TinyPerf::GetTick();
        return;
    }
    ++perf_count;
    const bool active = perf_level > 0;
    ++perf_level;
    if (active) {
        if (perf_level > perf_maxlevel) perf_maxlevel = perf_level;
    } else {
        perf_timenow = TinyPerf::GetTick();
    }
}

void ILPerf::OnPostMark() {
    // An exit at level 0, as after Clear, is ignored, so the level does not go negative.
    if (perf_level <= 0) return;
    if (--perf_level == 0) {
        perf_currenttime = TinyPerf::GetTick() - perf_timenow;
        perf_totaltime += perf_currenttime;
    }
}

void ILPerf::Dump(std::string& builder, int64_t mDeltaTick) const {
    // A delta of 0 divides by 1 instead; 25 ticks out of 200 give 12.5.
    const double share =
        static_cast<double>(perf_totaltime) / static_cast<double>(mDeltaTick == 0 ? 1 : mDeltaTick) * 100.0;
    const std::array<FWArg, 6> args{FWArg(perf_name),        FWArg(share),
                                    FWArg(perf_count),       FWArg(perf_maxlevel),
                                    FWArg(perf_currenttime), FWArg(perf_totaltime)};
    FWFormat::Append(builder, "{0}\t{1:F4}%\t{2}\t{3}\t{4}\t{5}\r\n", args);
}

}  // namespace quillon::Zuzud
