// Typed rows: the row views and their search, the six registrations read from real
// tables, the curve rows, and the in-place reload.
#include "data/MBInfoMgr.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "app/GameDefine.h"
#include "data/MBContext.h"
#include "data/MBLoader.h"
#include "data/RawTable.h"
#include "data/TableFixture.h"

namespace {

using quillon::MBContext;
using quillon::mb_data_curve_list;
using quillon::mb_data_define;
using quillon::mb_data_monster_list;
using quillon::mb_data_sound_random;
using quillon::Zuzud::Sheet::RawTable;

// Reset sets how many rows the view can take, so it precedes the Adds. The ids are given in
// ascending order, which the binary search of Find relies on.
void FillDefines(std::initializer_list<int> ids) {
    auto& view = mb_data_define::GetView();
    view.Reset(static_cast<int>(ids.size()));
    for (int id : ids) {
        auto row = std::make_unique<mb_data_define>();
        row->id = id;
        view.Add(std::move(row));
    }
}

class MBInfoMgrTest : public datatest::TableFixture {
protected:
    void TearDown() override {
        // A reload flag left on would make the next test's Load update rows in place instead of
        // filling an empty view; the views and defines are process-wide as well.
        quillon::MBLoader::mIsForceDoReload = false;
        mb_data_define::GetView().Reset(0);
        mb_data_monster_list::GetView().Reset(0);
        mb_data_sound_random::GetView().Reset(0);
        mb_data_curve_list::GetView().Reset(0);
        quillon::GameDefine::Reset();
        TableFixture::TearDown();
    }

    // Table `name` from its description and one data file, converted in a run of its own.
    void Load(const std::string& name, const std::string& fields, const std::string& data) {
        Put("mb/json/" + name + ".json", R"({"fields":)" + fields + R"(,"files":[")" + name + R"("]})");
        Put("mb/" + name + ".txt", data);
        RawTable table;
        // An ASSERT in a helper returns from the helper alone, so after a failed description the
        // calling test runs on with no rows.
        ASSERT_TRUE(table.LoadJson("mb/json/" + name, "mb/"));
        MBContext::LoadEnter();
        MBContext context;
        EXPECT_TRUE(context.Load(name, table));
        MBContext::LoadLeave();
    }
};

TEST_F(MBInfoMgrTest, ViewFindsRowsByBinarySearch) {
    EXPECT_EQ(mb_data_define::Find(1), nullptr);
    EXPECT_EQ(mb_data_define::Count(), 0);
    EXPECT_EQ(mb_data_define::Get(0), nullptr);

    FillDefines({1, 3, 5});
    EXPECT_EQ(mb_data_define::Find(3), mb_data_define::Get(1));
    EXPECT_EQ(mb_data_define::Find(5)->id, 5);
    for (int missing : {0, 2, 4, 6}) EXPECT_EQ(mb_data_define::Find(missing), nullptr) << missing;
    EXPECT_EQ(mb_data_define::Get(3), nullptr);
    EXPECT_EQ(mb_data_define::Get(-1), nullptr);
    EXPECT_EQ(mb_data_define::Count(), 3);
    EXPECT_EQ((*quillon::MBInfoMgr::Find("define")->mTable)[1], mb_data_define::Get(0));

    // A full view logs the row it cannot take and keeps its rows.
    auto extra = std::make_unique<mb_data_define>();
    // Id 7 would fit the order; it is refused because FillDefines sized the view for three rows.
    extra->id = 7;
    mb_data_define::GetView().Add(std::move(extra));
    EXPECT_EQ(mb_data_define::Count(), 3);
    EXPECT_EQ(log.Count("表格[mb_data_define] id:7\n error:"), 1) << log.Dump();
}

TEST_F(MBInfoMgrTest, DefineRowsFeedTheGlobalDefines) {
    Load("define", R"([{"name":"id"},{"name":"value"}])",
         "id\tvalue\n502\t1000\n503\t50\n528\t3\n529\t30\n530\t7\n600\tline\\ntwo\n");
    quillon::GameDefine::OnGameStart();
    EXPECT_EQ(quillon::GameDefine::CoinsInit(), 1000);
    // No row holds 30000, so this getter scales what it reads, while the 7 of row 530 comes
    // through unchanged.
    EXPECT_EQ(quillon::GameDefine::radishSpin(), 30000);
    EXPECT_EQ(quillon::GameDefine::attackSpin(), 7);
    EXPECT_EQ(quillon::GameDefine::GetString(600), "line\ntwo");
}

TEST_F(MBInfoMgrTest, RowReadersFillEveryFieldByName) {
    // Columns in another order than the reader's slots, and no "CoverCount".
    Load("monster_list", R"([{"name":"id"},{"name":"health"},{"name":"name"},{"name":"CastRound"},{"name":"JumpRound"}])",
         "title\n1\t30\tdog\t2\t3\n2\t45\towl\t4\t1\n");
    ASSERT_EQ(mb_data_monster_list::Count(), 2);
    const mb_data_monster_list* owl = mb_data_monster_list::Find(2);
    ASSERT_NE(owl, nullptr);
    EXPECT_EQ(owl->name, "owl");
    EXPECT_EQ(owl->health, 45);
    EXPECT_EQ(owl->CastRound, 4);
    EXPECT_EQ(owl->JumpRound, 1);
    // The reader asks for this field too, but its name has no column, so it reads 0.
    EXPECT_EQ(owl->CoverCount, 0);

    // Two columns named "sounds" give one two-element array.
    Load("sound_random", R"([{"name":"id"},{"name":"sounds"},{"name":"sounds"}])", "title\n9\t5\t1201\n");
    EXPECT_EQ(*mb_data_sound_random::Find(9)->sounds, (std::vector<int32_t>{5, 1201}));
}

TEST_F(MBInfoMgrTest, CurveRowsMakeTheirCurveOnce) {
    // A cell holds keyframes split at the hash, each of four comma-separated numbers, so row 1
    // gives two keys. Row 2 loads although one number is "x"; the curve is parsed on the first
    // GetCurve, so the error comes there.
    Load("curve_list", R"([{"name":"id"},{"name":"Values"}])", "title\n1\t0,0,0,1#1,1,1,0\n2\t0,0#1,1,x,0\n");
    mb_data_curve_list* row = mb_data_curve_list::Find(1);
    ASSERT_NE(row, nullptr);
    const auto curve = row->GetCurve();
    ASSERT_EQ(curve->length(), 2);
    EXPECT_EQ((*curve)[0], (engine::Keyframe{0, 0, 0, 1}));
    EXPECT_EQ((*curve)[1], (engine::Keyframe{1, 1, 1, 0}));
    EXPECT_EQ(row->GetCurve(), curve);
    EXPECT_THROW(mb_data_curve_list::Find(2)->GetCurve(), std::invalid_argument);
}

TEST_F(MBInfoMgrTest, ReloadUpdatesRowsInPlace) {
    const std::string fields = R"([{"name":"id"},{"name":"value"}])";
    Load("define", fields, "title\n1\tone\n3\tthree\n5\tfive\n");
    // Held across the reload to prove that the row object survives; a reload that rebuilt the view
    // would leave such pointers dangling.
    mb_data_define* three = mb_data_define::Find(3);
    ASSERT_NE(three, nullptr);

    // The developer-tool reload: the description and data read again, rows updated in place.
    Put("mb/define.txt", "title\n1\tone\n2\ttwo\n3\tTHREE\n5\tfive\n");
    quillon::MBLoader::mIsForceDoReload = true;
    MBContext::LoadEnter();
    MBContext context;
    ASSERT_TRUE(context.Init("define"));
    context.Load();
    MBContext::LoadLeave();

    EXPECT_EQ(mb_data_define::Find(3), three);
    EXPECT_EQ(three->value, "THREE");
    ASSERT_NE(mb_data_define::Find(2), nullptr);  // a new id goes in at its place in id order
    EXPECT_EQ(mb_data_define::Find(2)->value, "two");
    EXPECT_EQ(mb_data_define::Get(1)->id, 2);
    // The view was sized for three rows by the first load, so the in-place update has to make room
    // for the fourth.
    EXPECT_EQ(mb_data_define::Count(), 4);

    // The class name is the last part of the path, so this fails on the name "no_such_table". The
    // next path ends in a registered name and fails for want of a description.
    EXPECT_FALSE(context.Init("tables/no_such_table"));
    EXPECT_EQ(log.Count("MB : bad class name, no_such_table"), 1) << log.Dump();
    EXPECT_FALSE(context.Init("sub/monster_list"));  // no description
    EXPECT_EQ(log.Count("MB : failed load table, sub/monster_list"), 1) << log.Dump();
}

}  // namespace
