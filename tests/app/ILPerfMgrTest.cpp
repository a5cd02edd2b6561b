/*
 * Checks counters that record how often a numbered slot is entered, how deep the entries nest and
 * how long the outermost one lasts. GetILPerfNoneSymbol enters a slot and PostMark leaves it,
 * while OnUpdate opens a new frame and OnDump writes the slots entered in it. The manager is a
 * single static instance, so each test releases it at the end.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/ILPerfMgr.h"
#include "engine/Time.h"

namespace {

using quillon::Zuzud::ILPerf;
using quillon::Zuzud::ILPerfMgr;

class ILPerfMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Time moves only through AtMs, so the expected durations are exact.
        engine::Time::UseSteppedClock(true);
        AtMs(0);
    }
    void TearDown() override {
        ILPerfMgr::OnRelease();
        engine::Time::Reset();
    }
    // Takes milliseconds, while the counters report nanoseconds: 3 ms shows as 3000000.
    static void AtMs(double ms) { engine::Time::BeginFrame(ms / 1000.0, ms / 1000.0, 0, 0, 0); }
};

// Slot 0 is within the table, so the null comes from the missing manager. Leaving a counter then
// changes nothing, and its level stays at 1.
TEST_F(ILPerfMgrTest, WithoutAManagerNothingIsCounted) {
    EXPECT_EQ(ILPerfMgr::instance, nullptr);
    EXPECT_EQ(ILPerfMgr::GetILPerfNoneSymbol(0), nullptr);
    ILPerf counter("x");
    counter.Mark();
    ILPerfMgr::PostMark(&counter);
    EXPECT_EQ(counter.perf_level, 1);
    ILPerfMgr::PostMark(nullptr);
}

// The slots run from 0 to 262143. A counter is made at the first request for its slot, so the
// refused numbers add nothing to the count of 1.
TEST_F(ILPerfMgrTest, SlotsOutsideTheTableGiveNull) {
    ILPerfMgr* mgr = ILPerfMgr::Create();
    EXPECT_EQ(ILPerfMgr::Create(), mgr);
    EXPECT_EQ(ILPerfMgr::GetILPerfNoneSymbol(262144), nullptr);
    EXPECT_EQ(ILPerfMgr::GetILPerfNoneSymbol(-1), nullptr);
    ILPerf* last = ILPerfMgr::GetILPerfNoneSymbol(262143);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->perf_name, "262143");
    EXPECT_EQ(ILPerfMgr::GetILPerfNoneSymbol(262143), last);
    EXPECT_EQ(mgr->ilPerfCount(), 1);
}

// Entered at 0 ms, again at 1 ms, left at 2 ms and at 3 ms: only the last leave brings the level
// to 0 and books 3 ms.
TEST_F(ILPerfMgrTest, NestedEntriesCountAndOnlyTheOutermostIsTimed) {
    ILPerfMgr* mgr = ILPerfMgr::Create();
    ILPerf* p = ILPerfMgr::GetILPerfNoneSymbol(5);
    AtMs(1);
    EXPECT_EQ(ILPerfMgr::GetILPerfNoneSymbol(5), p);  // nested
    AtMs(2);
    ILPerfMgr::PostMark(p);
    AtMs(3);
    ILPerfMgr::PostMark(p);
    EXPECT_EQ(p->perf_count, 2);
    EXPECT_EQ(p->perf_maxlevel, 2);
    EXPECT_EQ(p->perf_level, 0);
    EXPECT_EQ(p->perf_totaltime, 3000000);
    EXPECT_EQ(p->perf_currenttime, 3000000);

    ILPerfMgr::PostMark(p);  // one leave too many: ignored
    EXPECT_EQ(p->perf_level, 0);

    AtMs(5);
    ILPerfMgr::GetILPerfNoneSymbol(5);
    AtMs(6);
    ILPerfMgr::PostMark(p);
    EXPECT_EQ(p->perf_count, 3);
    EXPECT_EQ(p->perf_maxlevel, 2);
    EXPECT_EQ(p->perf_currenttime, 1000000);
    EXPECT_EQ(p->perf_totaltime, 4000000);

    std::string dump;
    // 4000000 of a frame of 8000000 gives the 50%.
    mgr->OnDump(dump, 8000000);
    EXPECT_EQ(dump, "5\t50.0000%\t3\t2\t1000000\t4000000\r\n");
}

TEST_F(ILPerfMgrTest, ANewFrameResetsACounterAtItsFirstEntry) {
    ILPerfMgr* mgr = ILPerfMgr::Create();
    ILPerf* a = ILPerfMgr::GetILPerfNoneSymbol(1);
    ILPerfMgr::GetILPerfNoneSymbol(1);
    AtMs(2);
    ILPerfMgr::PostMark(a);
    ILPerfMgr::PostMark(a);
    ILPerf* b = ILPerfMgr::GetILPerfNoneSymbol(2);
    ILPerfMgr::PostMark(b);

    // Opens a new frame but leaves the old numbers in the counters; they are cleared when a slot
    // is next entered.
    mgr->OnUpdate();
    std::string dump;
    mgr->OnDump(dump, 1000);
    EXPECT_EQ(dump, "");  // the new frame has entered nothing yet

    AtMs(10);
    ILPerfMgr::GetILPerfNoneSymbol(1);
    EXPECT_EQ(a->perf_count, 1);
    EXPECT_EQ(a->perf_level, 1);
    EXPECT_EQ(a->perf_maxlevel, 1);
    EXPECT_EQ(a->perf_totaltime, 0);
    EXPECT_EQ(a->perf_currenttime, 0);
    AtMs(11);
    ILPerfMgr::PostMark(a);
    // Entered but never left, so it is listed with a count of 1 and no time.
    ILPerfMgr::GetILPerfNoneSymbol(3);

    // Newest first; a zero frame length divides by 1; dumping empties the list.
    mgr->OnDump(dump, 0);
    EXPECT_EQ(dump, "3\t0.0000%\t1\t1\t0\t0\r\n1\t100000000.0000%\t1\t1\t1000000\t1000000\r\n");
    dump.clear();
    mgr->OnDump(dump, 0);
    EXPECT_EQ(dump, "");
}

// A counter pointer stays valid after the release, and a later manager still accepts its leave,
// though it does not count it among its own.
TEST_F(ILPerfMgrTest, CountersHeldByCallersOutliveARelease) {
    ILPerfMgr::Create();
    ILPerf* held = ILPerfMgr::GetILPerfNoneSymbol(7);
    ILPerfMgr::OnRelease();
    ILPerfMgr::PostMark(held);  // no manager: nothing
    EXPECT_EQ(held->perf_level, 1);

    ILPerfMgr* next = ILPerfMgr::Create();
    ILPerfMgr::PostMark(held);
    EXPECT_EQ(held->perf_level, 0);
    EXPECT_EQ(held->perf_name, "7");
    ILPerf* fresh = ILPerfMgr::GetILPerfNoneSymbol(7);
    EXPECT_NE(fresh, held) << "a new manager makes its own counters";
    EXPECT_EQ(next->ilPerfCount(), 1);
    ILPerfMgr::PostMark(fresh);
}

}  // namespace
