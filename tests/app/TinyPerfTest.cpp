/*
 * Checks the log line a scoped timer writes, using a clock that moves only when a test calls At.
 * Each timer starts when it is constructed and reports when its block closes or Dispose runs, and
 * the captured log holds the result for Lines to compare. The clock is state of the engine, not of
 * the fixture, so it is switched to stepped mode before a test and reset after it.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/TinyPerf.h"
#include "engine/Time.h"
#include "support/LogCapture.h"

namespace {

using quillon::Zuzud::TinyPerf;

// Drives the high-resolution clock by hand through the stepped engine clock.
class TinyPerfTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Time::UseSteppedClock(true);
        At(0);
    }
    void TearDown() override { engine::Time::Reset(); }
    static void At(double seconds) { engine::Time::BeginFrame(seconds, seconds, 0, 0, 0); }

    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        for (const auto& l : log.lines()) out.push_back(l.text);
        return out;
    }

    testsupport::LogCapture log;
};

TEST_F(TinyPerfTest, ReportsTheElapsedTimeInMillisecondsMicrosecondsAndNanoseconds) {
    {
        TinyPerf perf("MBLoader.Init", true);
        // 0.0015 s is 1.5 ms: milliseconds are cut to 1, not rounded to 2, while the finer units
        // keep the rest.
        At(0.0015);
    }
    At(2.0);
    {
        TinyPerf perf("TrafficScene.CreateInstance", true);
        // The timer started at 2.0, so 12.3456789 s have passed, not 14.3456789.
        At(14.3456789);
    }
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{"Perf [MBLoader.Init] : 1ms(1500us,1500000ns)",
                                        "Perf [TrafficScene.CreateInstance] : 12345ms(12345678us,12345678900ns)"}));
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0].type, engine::LogType::Log);
}

TEST_F(TinyPerfTest, ReportsOnceAndOnlyWhenEnabled) {
    {
        TinyPerf off("never", false);
        At(1);
        off.Dispose();
    }
    EXPECT_TRUE(log.lines().empty());
    {
        TinyPerf perf("once", true);
        perf.Dispose();
        // The second Dispose and the destructor after it must add no line, so "once" shows up a
        // single time below.
        perf.Dispose();
    }
    { TinyPerf joined("Scene.", "Load", true); }
    {
        TinyPerf braces("{0} {1}", true);  // a label is never taken as a format
    }
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Perf [once] : 0ms(0us,0ns)", "Perf [Scene.Load] : 0ms(0us,0ns)",
                                                 "Perf [{0} {1}] : 0ms(0us,0ns)"}));
}

TEST_F(TinyPerfTest, ALabelLongerThanTheBufferCutsTheLine) {
    const std::string ascii(300, 'a');
    EXPECT_NO_THROW({ TinyPerf perf(ascii, true); });
    ASSERT_EQ(log.lines().size(), 1u);
    // "Perf [" takes 6 of the 256 units, which leaves 250 for the label.
    EXPECT_EQ(log.lines()[0].text, ("Perf [" + ascii).substr(0, 256));

    // 256 UTF-16 units: whole characters only, never half a UTF-8 sequence or half a pair.
    log.Clear();
    std::string accents;
    for (int i = 0; i < 300; ++i) accents += "\xC3\xA9";
    { TinyPerf perf(accents, true); }
    ASSERT_EQ(log.lines().size(), 1u);
    // Each accented letter is one UTF-16 unit but two UTF-8 bytes, so the 250 that fit make 500
    // bytes.
    EXPECT_EQ(log.lines()[0].text, "Perf [" + accents.substr(0, 250 * 2));

    log.Clear();
    const std::string pairCut = std::string(249, 'b') + "\xF0\x9F\x98\x80" + "tail";
    { TinyPerf perf(pairCut, true); }
    ASSERT_EQ(log.lines().size(), 1u);
    // 6 + 249 units leave room for one, but the emoji needs two, so it is dropped and nothing of
    // "tail" follows.
    EXPECT_EQ(log.lines()[0].text, "Perf [" + std::string(249, 'b'));

    // A line of exactly 256 units is whole: 6 + 234 + 4 + 12.
    log.Clear();
    { TinyPerf perf(std::string(234, 'c'), true); }
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text, "Perf [" + std::string(234, 'c') + "] : 0ms(0us,0ns)");
}

TEST_F(TinyPerfTest, GetTickIsTheHighResolutionClock) {
    At(3.25);
    // 3.25 s at 1000000000 ticks per second, so one tick is one nanosecond.
    EXPECT_EQ(TinyPerf::GetTick(), 3250000000);
    EXPECT_EQ(TinyPerf::freq, 1000000000);
    EXPECT_DOUBLE_EQ(TinyPerf::cpu_factor, 1.0);
}

}  // namespace
