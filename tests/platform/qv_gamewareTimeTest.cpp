/*
 * Checks a wall-clock seconds counter, its zone arithmetic, its date texts and its int32 limits.
 * Tests pin the engine clock to a chosen instant and zone offset, then compare what the static
 * qv_gameware calls return. The server and local time differences are static fields too, so a
 * value set for one check carries into the next until it is set again.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>

#include "ToolkitFixture.h"

namespace platformtest {
namespace {

using namespace std::chrono;
using engine::SystemClock;
using quillon::qv_gameware;

constexpr int64_t kNow = 1700000000;

// Sets both halves of the simulated clock, since the readings depend on the instant and on the
// zone offset in seconds east of UTC.
void At(int64_t unixSeconds, int32_t zoneOffset) {
    SystemClock::SetInstant(SystemClock::Instant(seconds(unixSeconds)));
    SystemClock::SetZoneOffset(zoneOffset);
}

using ClockTest = ToolkitTest;

// The count is zero at 1970-01-01 08:00 local wall time. In a UTC+8 zone it therefore equals Unix
// time, and at UTC it runs 28800 seconds behind.
TEST_F(ClockTest, TheSecondsClockCountsFromEightOClockOnTheWallClock) {
    At(kNow, 8 * 3600);
    EXPECT_EQ(qv_gameware::GetCurTime(), kNow);
    At(kNow, 0);
    EXPECT_EQ(qv_gameware::GetCurTime(), kNow - 28800);
    // The test setter moves the instant and keeps the zone.
    qv_gameware::SetDeviceClock(kNow + 10);
    EXPECT_EQ(qv_gameware::GetCurTime(), kNow + 10 - 28800);
    SystemClock::SetZoneOffset(8 * 3600);
    EXPECT_EQ(qv_gameware::GetCurTime(), kNow + 10);
    // The server difference is added on top of the clock reading: kNow + 10 becomes kNow + 15.
    qv_gameware::nSvrTimeDiff = 5;
    EXPECT_EQ(qv_gameware::GetCurTime(), kNow + 15);
    qv_gameware::nSvrTimeDiff = 0;
    qv_gameware::SetDeviceClock(std::nullopt);
    const int64_t real = duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
    // The margin of 5 seconds absorbs the time that passes between the two clock reads.
    EXPECT_NEAR(qv_gameware::GetCurTime(), real, 5) << "the system clock again, on the GMT+8 stand-in device";
}

TEST_F(ClockTest, ZoneDifferenceAndDailyResetTick) {
    struct Case {
        int32_t zone;
        int32_t diff;
        int32_t h, m;
    };
    // The difference is the zone offset minus 28800. A negative one wraps the hour by a day while
    // the minutes keep their sign: UTC+5:30 gives -9000, so -2 hours wrap to 22 and -1800 seconds
    // stay as -30 minutes, meaning 21:30.
    const Case cases[] = {{0, -28800, 16, 0},
                          {8 * 3600, 0, 0, 0},
                          {9 * 3600, 3600, 1, 0},
                          {5 * 3600 + 1800, -9000, 22, -30},
                          {-10 * 3600, -64800, 6, 0}};
    for (const Case& c : cases) {
        At(kNow, c.zone);
        EXPECT_EQ(qv_gameware::GetTimeZoneDiffFromGMT8(), c.diff) << c.zone;
        // Asking for the difference also stores it in nLocalTimeDiff.
        EXPECT_EQ(qv_gameware::nLocalTimeDiff, c.diff);
        int32_t h = -1, m = -1;
        qv_gameware::GetDailyResetTick(h, m);
        EXPECT_EQ(h, c.h) << c.zone;
        EXPECT_EQ(m, c.m) << c.zone;
    }
    // The zone is still UTC-10 from the last case, so a result of 0:00 shows that the reset tick
    // follows the stored field and not the current zone.
    qv_gameware::nLocalTimeDiff = 0;
    int32_t h = -1, m = -1;
    qv_gameware::GetDailyResetTick(h, m);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(m, 0);
}

TEST_F(ClockTest, DateTexts) {
    qv_gameware::nLocalTimeDiff = 0;
    EXPECT_EQ(qv_gameware::TimeIntToStr(0), "01-01 08:00");
    EXPECT_EQ(qv_gameware::HM_TimeIntToStr(0), "08:00");
    EXPECT_EQ(qv_gameware::HMS_TimeIntToStr(0), "1970-01-01 08:00");
    EXPECT_EQ(qv_gameware::YMD_TimeIntToStr(0), "1970-01-01");
    EXPECT_EQ(qv_gameware::HMS_TimeIntToStr(kNow), "2023-11-15 06:13");
    // One second before the base rounds down to the previous minute, not toward zero.
    EXPECT_EQ(qv_gameware::HMS_TimeIntToStr(-1), "1970-01-01 07:59");
    qv_gameware::nLocalTimeDiff = -28800;
    EXPECT_EQ(qv_gameware::TimeIntToStr(0), "01-01 00:00");
    EXPECT_EQ(qv_gameware::HMS_TimeIntToStr(std::numeric_limits<int32_t>::max()), "2038-01-19 03:14");
    EXPECT_EQ(qv_gameware::YMD_TimeIntToStr(std::numeric_limits<int32_t>::min()), "1901-12-13");
}

TEST_F(ClockTest, ReadingsPast2038HoldAtTheLimit) {
    const auto wall = [](local_days day, seconds time) { return SystemClock::WallTime(day + time); };
    const local_days jan19{year{2038} / January / 19};
    // 11:14:07 is 2147483647 seconds after the 08:00 base, so it reaches the limit exactly. One
    // second earlier still reads one less, which separates a true value from a clamped one.
    EXPECT_EQ(qv_gameware::DateTimeToInt(wall(jan19, hours{11} + minutes{14} + seconds{7})),
              std::numeric_limits<int32_t>::max());
    EXPECT_EQ(qv_gameware::DateTimeToInt(wall(jan19, hours{11} + minutes{14} + seconds{6})),
              std::numeric_limits<int32_t>::max() - 1);
    EXPECT_EQ(qv_gameware::DateTimeToInt(wall(local_days{year{2040} / January / 1}, {})),
              std::numeric_limits<int32_t>::max());
    EXPECT_EQ(qv_gameware::DateTimeToInt(wall(local_days{year{1800} / January / 1}, {})),
              std::numeric_limits<int32_t>::min());
    // Truncated toward zero on both sides of the base.
    const auto base = wall(local_days{year{1970} / January / 1}, hours{8});
    EXPECT_EQ(qv_gameware::DateTimeToInt(base + milliseconds(1500)), 1);
    // Rounding down would give -2 here.
    EXPECT_EQ(qv_gameware::DateTimeToInt(base - milliseconds(1500)), -1);

    At(sys_days{year{2040} / June / 1}.time_since_epoch().count() * 86400, 8 * 3600);
    EXPECT_EQ(qv_gameware::GetCurTime(), std::numeric_limits<int32_t>::max());
}

}  // namespace
}  // namespace platformtest
