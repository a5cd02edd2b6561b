// The table index and the table descriptions of the start-up load, and the index rule
// of the developer-tool reload.
#include "data/MBLoadAssistor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/MBLoader.h"
#include "data/Table.h"
#include "data/TableFixture.h"

namespace {

using quillon::MBLoadAssistor;

class MBLoadAssistorTest : public datatest::TableFixture {};

TEST_F(MBLoadAssistorTest, IndexUseChoosesTheConsumers) {
    Put("mb/json/index_list.json", R"({"fields":[{"name":"file"},{"name":"note"},{"name":"use"}],"files":["index"]})");
    Put("mb/index.txt",
        "file\tnote\tuse\n"
        "a\t\tu\nb\t\tc\nc\t\tx\nd\t\tcu\ne\t\t\nf\t\t-\ng\n\t\tc\nh\t\tzuq\n");
    MBLoadAssistor loader;
    ASSERT_TRUE(loader.LoadTableInfos());
    struct Expected {
        std::string name;
        bool lua, cs;
    };
    const std::vector<Expected> expected = {
        {"a", true, false}, {"b", false, true}, {"c", true, true}, {"d", true, true}, {"", false, true}, {"h", true, false},
    };
    ASSERT_EQ(loader.mTableInfos.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const auto& info = loader.mTableInfos[i];
        EXPECT_EQ(info.name, expected[i].name);
        EXPECT_EQ(info.uri, "mb/json/" + expected[i].name);
        EXPECT_EQ(info.useLua, expected[i].lua) << info.name;
        EXPECT_EQ(info.useCS, expected[i].cs) << info.name;
        EXPECT_FALSE(info.config);
    }
}

TEST_F(MBLoadAssistorTest, IndexWithoutItsColumnsOrFilesLoadsNothing) {
    // No "use" column: every row lacks the cell and is skipped.
    Put("mb/json/index_list.json", R"({"fields":[{"name":"file"}],"files":["index"]})");
    Put("mb/index.txt", "file\nshop\n");
    MBLoadAssistor loader;
    EXPECT_TRUE(loader.LoadTableInfos());
    EXPECT_TRUE(loader.mTableInfos.empty());
    EXPECT_FALSE(log.Has("[MBLoadAssistor]")) << log.Dump();

    Put("mb/json/index_list.json", R"({"fields":[{"name":"file"},{"name":"use"}],"files":["gone"]})");
    EXPECT_FALSE(loader.LoadTableInfos());
    EXPECT_EQ(log.Count("[MBLoadAssistor] failed load index_list"), 1) << log.Dump();
}

TEST_F(MBLoadAssistorTest, DescriptionsAreCheckedBeforeUse) {
    Put("mb/json/shop.json",
        R"({"fields":[{"name":"id","type":"int"},{"name":"price","type":"int[]","index":2,"ignore":true},{}],)"
        R"("files":["shop","shop2"],"extra":1})");
    const auto cfg = MBLoadAssistor::LoadTableConfig("mb/json/shop");
    ASSERT_TRUE(cfg);
    EXPECT_EQ(cfg->ignoreTitle, 1);
    EXPECT_EQ(cfg->files, (std::vector<std::string>{"shop", "shop2"}));
    ASSERT_EQ(cfg->fields.size(), 3u);
    EXPECT_EQ(cfg->fields[1].name, "price");
    EXPECT_EQ(cfg->fields[1].type, "int[]");
    EXPECT_EQ(cfg->fields[1].index, 2);
    EXPECT_TRUE(cfg->fields[1].ignore);
    EXPECT_EQ(cfg->fields[2].name, "");
    EXPECT_FALSE(cfg->fields[2].ignore);
    EXPECT_TRUE(log.lines().empty()) << log.Dump();

    Put("mb/json/titled.json", R"({"files":["t"],"ignoreTitle":2})");
    EXPECT_EQ(MBLoadAssistor::LoadTableConfig("mb/json/titled")->ignoreTitle, 2);

    const struct {
        const char* name;
        const char* text;  // null: no file
        const char* line;
    } bad[] = {
        {"missing", nullptr, "MBLoadVer: failed load config : mb/json/missing"},
        {"nofiles", R"({"fields":[],"files":[]})", "MBLoadVer: json empty files : mb/json/nofiles"},
        {"absent", R"({"fields":[]})", "MBLoadVer: json empty files : mb/json/absent"},
        {"null", "null", "MBLoadVer: bad json format : mb/json/null"},
        {"type", R"({"files":"shop"})", "bad config file mb/json/type \ntext{\"files\":\"shop\"},Exception "},
        {"index", R"({"files":["a"],"fields":[{"index":1.5}]})", "bad config file mb/json/index \ntext"},
        {"broken", R"({"files":[)", "bad config file mb/json/broken \ntext{\"files\":[,Exception "},
    };
    for (const auto& c : bad) {
        if (c.text) Put("mb/json/" + std::string(c.name) + ".json", c.text);
        log.Clear();
        EXPECT_FALSE(MBLoadAssistor::LoadTableConfig("mb/json/" + std::string(c.name))) << c.name;
        EXPECT_EQ(log.Count(c.line), 1) << log.Dump();
    }
}

TEST(MBLoaderTest, ReloadTakesIndexRowsMarkedForTypedRows) {
    quillon::Zuzud::Sheet::Table index;
    const std::string text = "file\tuse\nshop\tc\nsounds\tux\nlevels\tu\nnone\t\nbare\n";
    index.LoadBytes(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()));
    std::vector<std::string> taken;
    for (const auto& line : index.Lines) {
        if (auto file = quillon::MBLoader::GetTableFile(line, 1, 0)) taken.push_back(*file);
    }
    EXPECT_EQ(taken, (std::vector<std::string>{"shop", "sounds"}));
    EXPECT_FALSE(quillon::MBLoader::GetTableFile(index.Lines[0], -1, 0));
}

}  // namespace
