// The random player names: the short form's rows, an empty cell, the missing table and
// rows, the clock seed, and the long form's pattern shares over many seeded calls.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>
#include <stdexcept>
#include <string>

#include "data/TableFixture.h"
#include "engine/SystemClock.h"
#include "meta/TidyAutoNamed.h"

namespace {

using quillon::TidyAutoNamed;
using Instant = engine::SystemClock::Instant;

class TidyAutoNamedTest : public datatest::TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        TidyAutoNamed::Unload();
    }
    void TearDown() override {
        TidyAutoNamed::Unload();
        engine::SystemClock::Reset();
        TableFixture::TearDown();
    }

    // The clock of the i-th call: a different 100-nanosecond count for every call.
    static void ClockAt(int i) {
        const auto base = std::chrono::sys_days{std::chrono::year{2024} / 3 / 1};
        engine::SystemClock::SetInstant(Instant(base + std::chrono::microseconds(int64_t{7919} * i + i % 13)));
    }
};

TEST_F(TidyAutoNamedTest, WithoutATableEveryFormGivesTheEmptyText) {
    EXPECT_TRUE(TidyAutoNamed::IsNull());
    EXPECT_EQ(TidyAutoNamed::Get1(true), "");
    EXPECT_EQ(TidyAutoNamed::Get1(false), "");
    EXPECT_EQ(TidyAutoNamed::Get(true), "");
}

TEST_F(TidyAutoNamedTest, ShortNamesJoinTheGendersFirstPartAndASecondPartByAPoint) {
    // Row 0 the boys' first parts (one of them empty), row 1 the girls', row 2 the second parts.
    Put("en/player_name.txt", "a\tb\n\tBob\nAnn\tEve\nX\tY\n");
    ASSERT_FALSE(TidyAutoNamed::IsNull());
    std::set<std::string> boys, girls;
    for (int i = 0; i < 200; ++i) {
        ClockAt(i);
        boys.insert(TidyAutoNamed::Get1(true));
        girls.insert(TidyAutoNamed::Get1(false));
    }
    EXPECT_EQ(boys, (std::set<std::string>{".X", ".Y", "Bob.X", "Bob.Y"})) << "an empty cell adds nothing";
    EXPECT_EQ(girls, (std::set<std::string>{"Ann.X", "Ann.Y", "Eve.X", "Eve.Y"})) << "never row 0";

    ClockAt(5);
    const std::string once = TidyAutoNamed::Get1(true);
    EXPECT_EQ(TidyAutoNamed::Get1(true), once) << "the same clock tick, the same name";
}

TEST_F(TidyAutoNamedTest, AMissingRowOrATableWithoutColumnsIsAnError) {
    Put("en/player_name.txt", "a\tb\nBob\tTom\nAnn\tEve\n");
    EXPECT_THROW(TidyAutoNamed::Get1(true), std::out_of_range) << "no row 2";
    EXPECT_THROW(TidyAutoNamed::Get(false), std::out_of_range) << "no rows 4 to 6";

    quillon::Zuzud::Sheet::Table noColumns;
    noColumns.Lines.emplace_back();
    TidyAutoNamed::AutoNamed named(noColumns, 0);
    EXPECT_THROW(named.Draw(0), std::out_of_range);
}

TEST_F(TidyAutoNamedTest, TheSeedOrsTheHalvesOfTheTickCountSinceYearOne) {
    // 1970-01-01 is 621355968000000000 ticks after the start of year 1.
    EXPECT_EQ(TidyAutoNamed::Seed(engine::SystemClock::WallTime{}), 0xF7B58000u | 0x089F7FF5u);
    EXPECT_EQ(TidyAutoNamed::Seed(engine::SystemClock::WallTime{std::chrono::hours(8)}), 232767545u);
}

TEST_F(TidyAutoNamedTest, LongNamesFollowThePatternWeights) {
    // One cell a row, so that each pattern has a shape of its own.
    Put("en/player_name.txt", "c\nA\nB\nC\nD\nE\nF\nG\n");
    constexpr int kCalls = 10000;
    std::map<std::string, int> boys, girls;
    for (int i = 0; i < kCalls; ++i) {
        ClockAt(i);
        ++boys[TidyAutoNamed::Get(true)];
        ++girls[TidyAutoNamed::Get(false)];
    }
    ASSERT_EQ(boys.size(), 4u);
    EXPECT_NEAR(boys["AC"], 0.15 * kCalls, 0.015 * kCalls) << "nm_0";
    EXPECT_NEAR(boys["AD"], 0.05 * kCalls, 0.015 * kCalls) << "nm_1";
    EXPECT_NEAR(boys["ABC"], 0.40 * kCalls, 0.015 * kCalls) << "nm_2";
    EXPECT_NEAR(boys["ACC"], 0.40 * kCalls, 0.015 * kCalls) << "nm_3";
    ASSERT_EQ(girls.size(), 4u);
    EXPECT_NEAR(girls["AF"], 0.15 * kCalls, 0.015 * kCalls);
    EXPECT_NEAR(girls["AG"], 0.05 * kCalls, 0.015 * kCalls);
    EXPECT_NEAR(girls["AEF"], 0.40 * kCalls, 0.015 * kCalls);
    EXPECT_NEAR(girls["AFF"], 0.40 * kCalls, 0.015 * kCalls);
}

}  // namespace
