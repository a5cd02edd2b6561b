/*
 * Fills the define table with text rows and checks how they are read back as numbers, texts and
 * arrays, and how a set of cached constants is filled from fixed ids at game start. Table and
 * cache are both static: rows must be in place before OnGameStart copies them, and teardown
 * empties both.
 */
#include "app/GameDefine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/MBInfoMgr.h"

namespace {

using quillon::GameDefine;
using quillon::mb_data_define;

// The define rows, in ascending id order as the data files hold them.
void SetRows(std::initializer_list<std::pair<int, const char*>> rows) {
    // Replaces the whole table, so a second call within a test drops the earlier rows. Values are
    // stored as text even when they are numbers.
    auto& view = mb_data_define::GetView();
    view.Reset(static_cast<int>(rows.size()));
    for (const auto& [id, value] : rows) {
        auto row = std::make_unique<mb_data_define>();
        row->id = id;
        row->value = quillon::MBString(value);
        view.Add(std::move(row));
    }
}

class GameDefineTest : public ::testing::Test {
protected:
    void SetUp() override { GameDefine::Reset(); }
    void TearDown() override {
        mb_data_define::GetView().Reset(0);
        GameDefine::Reset();
    }
};

// Each constant has its own row id, and a second start refills all of them from whatever the table
// then holds.
TEST_F(GameDefineTest, OnGameStartFillsTheCachedConstants) {
    SetRows({{502, "1000"}, {503, "50"}, {504, "25"}, {506, "12"}, {528, "3"}, {529, "30"}, {530, "7"}});
    GameDefine::set_radishSpin(1);
    GameDefine::OnGameStart();
    EXPECT_EQ(GameDefine::CoinsInit(), 1000);
    EXPECT_EQ(GameDefine::CoinsDaily(), 50);
    EXPECT_EQ(GameDefine::CoinsAds(), 25);
    EXPECT_EQ(GameDefine::dragForce(), 12);
    EXPECT_EQ(GameDefine::LuckySpin(), 3);
    EXPECT_EQ(GameDefine::radishSpin(), 30000);  // seconds to milliseconds
    EXPECT_EQ(GameDefine::attackSpin(), 7);

    // Values set by scripts before the tables load are overwritten; missing rows give 0.
    SetRows({{529, "3000000"}});  // past the int range in milliseconds
    GameDefine::set_dragForce(9);
    GameDefine::OnGameStart();
    EXPECT_EQ(GameDefine::dragForce(), 0);
    EXPECT_EQ(GameDefine::CoinsInit(), 0);
    // 3,000,000 seconds would be 3,000,000,000 milliseconds, above the int limit of 2,147,483,647,
    // so the result stops at that limit instead of wrapping round.
    EXPECT_EQ(GameDefine::radishSpin(), std::numeric_limits<int32_t>::max());
}

// The whole text must be a number, apart from spaces around it: "12abc" gives 0, not 12. A value
// too large for an int also gives 0 rather than the limit, and so does a missing row.
TEST_F(GameDefineTest, ScalarReadsParseOrGiveZero) {
    SetRows({{1, "42"}, {2, " -7 "}, {3, "abc"}, {4, "12abc"}, {5, ""}, {6, "99999999999"}, {7, "1.5"},
                      {8, "+3"}});
    const std::pair<int, int> ints[] = {{1, 42}, {2, -7}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 3}, {99, 0}};
    for (const auto& [id, expected] : ints) EXPECT_EQ(GameDefine::GetInt(id), expected) << id;
    // Row 7 holds "1.5", which is a valid float here but gave 0 as an int above.
    const std::pair<int, float> floats[] = {{1, 42.0f}, {2, -7.0f}, {3, 0.0f}, {5, 0.0f}, {7, 1.5f}, {99, 0.0f}};
    for (const auto& [id, expected] : floats) EXPECT_EQ(GameDefine::GetFloat(id), expected) << id;
    EXPECT_EQ(GameDefine::GetString(3), "abc");
    EXPECT_EQ(GameDefine::GetString(99), "");
}

TEST_F(GameDefineTest, ArrayReadsSplitAtEveryStar) {
    SetRows({{10, "5*x*7"}, {11, "0.5*2*y"}, {12, "a*b**c"}, {13, ""}});
    // A part that is not a number becomes 0 and keeps its place, so later positions do not shift.
    EXPECT_EQ(GameDefine::GetIntArray(10), (std::vector<int>{5, 0, 7}));
    EXPECT_EQ(GameDefine::GetFloatArray(11), (std::vector<float>{0.5f, 2.0f, 0.0f}));
    // Two stars in a row enclose an empty part, which is kept.
    EXPECT_EQ(GameDefine::GetStringArray(12), (std::vector<std::string>{"a", "b", "", "c"}));
    EXPECT_EQ(GameDefine::GetIntArray(13), (std::vector<int>{0}));  // one empty part
    // A missing row gives no elements, unlike the empty row above, which gives one.
    EXPECT_TRUE(GameDefine::GetIntArray(99).empty());
    EXPECT_TRUE(GameDefine::GetFloatArray(99).empty());
    EXPECT_TRUE(GameDefine::GetStringArray(99).empty());
}

// True means equal, the opposite sense to strcmp. Case and length both count.
TEST_F(GameDefineTest, StringCompareIsPlainEquality) {
    const struct {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {{"abc", "abc", true}, {"abc", "abd", false}, {"abc", "ab", false},
                 {"ab", "abc", false}, {"", "", true},        {"a", "", false},
                 {"", "a", false},     {"Abc", "abc", false}};
    for (const auto& c : cases) EXPECT_EQ(GameDefine::StringCompare(c.a, c.b), c.equal) << c.a << " / " << c.b;
}

}  // namespace
