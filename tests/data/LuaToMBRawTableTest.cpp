// The byte-level reader: the scan into cells and rows, title rows per text, and the loads
// by name, from the pipeline's contents and from JSON and bytes, with their failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/RawAsset.h"
#include "data/LuaToMBRawTable.h"
#include "data/TableFixture.h"
#include "engine/Object.h"

namespace {

using namespace std::string_literals;
using quillon::LuaToMB;
using quillon::RawAsset;
using quillon::RawAsset_File;
using quillon::Zuzud::Sheet::RawConfig;
using RawTable = LuaToMB::RawTable;

using Rows = std::vector<std::vector<std::string>>;

Rows RowsOf(const RawTable& t) {
    Rows rows;
    for (const auto* line = t.mHead; line; line = line->mNext) {
        auto& row = rows.emplace_back();
        for (int i = 0; i < line->mCount; ++i) {
            const auto* cell = line->GetText(i);
            row.emplace_back(reinterpret_cast<const char*>(cell->mData), static_cast<size_t>(cell->mSize));
        }
        EXPECT_EQ(line->GetText(line->mCount), nullptr);
    }
    EXPECT_EQ(t.mCount, static_cast<int>(rows.size()));
    return rows;
}

// A description of `fields` columns named f1, f2 ... with `titles` title rows.
std::string Json(int fields, int titles = 0, const std::string& files = "") {
    std::string json = R"({"ignoreTitle":)" + std::to_string(titles) + R"(,"fields":[)";
    for (int i = 1; i <= fields; ++i)
        json += (i > 1 ? "," : "") + R"({"name":"f)"s + std::to_string(i) + R"(","type":"string"})";
    return json + "]" + (files.empty() ? "" : R"(,"files":[)" + files + "]") + "}";
}

TEST(LuaToMBRawTableTest, ScanCutsBytesIntoRowsOfCells) {
    const struct {
        std::string text;
        Rows rows;
    } cases[] = {
        {"a\tb\r\nc\n", {{"a", "b"}, {"c"}}},
        {"a\rb\rc", {{"a"}, {"b"}, {"c"}}},  // a lone CR ends a row
        {"\"x\ty\"\t\"l\nm\"\n", {{"x\ty", "l\nm"}}},
        {"\"y\"\"z\"\tb\n", {{"y\"z", "b"}}},
        {"\"ab\"cd\tx\n", {{"abcd", "x"}}},
        {"\"ab\"c\"d\n", {{"abc\"d"}}},  // quotes after the closing one are content
        {"a\t\"open\tcell\nmore", {{"a", "\"open\tcell\nmore"}}},
        {"a\n\0b\tc\n"s, {{"a"}}},     // a NUL at a cell start ends the text
        {"ab\0c\td\ne\n"s, {{"ab"}}},  // and so does one inside an unquoted cell
        {"\"a\"\0b\tc\n"s, {{"a\0b"s, "c"}}},
        {"\"a\0b\"\tc\n"s, {{"a\0b"s, "c"}}},  // NUL inside quotes is content
        {"\t\t\nx\n", {{"x"}}},                // a row of only TABs is dropped
        {"a\tb\tc\td\n", {{"a", "b", "c"}}},   // cells beyond the fields are dropped
        {"\tb\n", {{"", "b"}}},
        {"a\t\n", {{"a", ""}}},  // an empty cell before LF is a cell
        {"a\t", {{"a"}}},
        {"a\r", {{"a"}}},
        {"a\r\0b\n"s, {{"a"}}},  // CR before NUL ends the text
        {"\r\0b\n"s, {}},
        {"\"\"\tb\n", {{"", "b"}}},
        {"\"\"", {}},
        {"\"ab\"", {{"ab"}}},
        {"\"a\"\r", {{"a"}}},
        {"\n\r\n\r", {}},
        {"", {}},
        {"\v\f\tx y\n", {{"\v\f", "x y"}}},
        {"abcdefghijklmnopqrstuvwxyz0123\tABCDEFGHIJKLMNOPQRSTUVWXYZ\r\n1234567890123456\n",
         {{"abcdefghijklmnopqrstuvwxyz0123", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"}, {"1234567890123456"}}},
        {"caf\xC3\xA9\t\xFF\xFE\n", {{"caf\xC3\xA9", "\xFF\xFE"}}},  // bytes, never decoded
    };
    for (const auto& c : cases) {
        std::string bytes = c.text;
        RawTable raw;
        ASSERT_TRUE(raw.LoadData(Json(3), reinterpret_cast<uint8_t*>(bytes.data()), static_cast<int>(bytes.size())));
        EXPECT_EQ(RowsOf(raw), c.rows) << testing::PrintToString(c.text);
    }
}

TEST(LuaToMBRawTableTest, ARowTakesRoomOnlyForTheCellsItHas) {
    // 2000 one-cell rows of a 4000-field description: room for every field would be
    // 128 MB; the rows themselves need a few tens of kB.
    std::string bytes;
    for (int i = 0; i < 2000; ++i) bytes += "x\n";
    bytes += "a\tb\t\tc\n";
    RawTable raw;
    ASSERT_TRUE(raw.LoadData(Json(4000), reinterpret_cast<uint8_t*>(bytes.data()), static_cast<int>(bytes.size())));
    const Rows rows = RowsOf(raw);
    ASSERT_EQ(rows.size(), 2001u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"x"}));
    EXPECT_EQ(rows[2000], (std::vector<std::string>{"a", "b", "", "c"}));
    EXPECT_LT(raw.mHeap.memorySize(), 1 << 20);
}

TEST(LuaToMBRawTableTest, ParserReportsEveryCellAndRowEnd) {
    struct Recorder final : LuaToMB::Parser {
        std::string events;
        void AppendText(uint8_t* p, uint8_t* e) override {
            events += "[" + std::string(reinterpret_cast<char*>(p), static_cast<size_t>(e - p)) + "]";
        }
        void AppendLine() override { events += "/"; }
    };
    const struct {
        std::string text, events;
    } cases[] = {
        {"a\t\tb\n\n", "[a][][b]/[]//"},
        {"\t", "[]/"},
        {"\r\nx", "[]/[x]/"},
        {"x\r", "[x]/"},
        {"\"\"\r", "[]/"},  // a separator after a closing quote always reports the cell
        {"\"q", "[\"q]/"},
        {"", "/"},
    };
    for (const auto& c : cases) {
        std::string bytes = c.text;
        Recorder r;
        EXPECT_TRUE(
            r.Parse(reinterpret_cast<uint8_t*>(bytes.data()), reinterpret_cast<uint8_t*>(bytes.data() + bytes.size())));
        EXPECT_EQ(r.events, c.events) << testing::PrintToString(c.text);
    }

    std::string folded = "a\\nb\\\\n\\x\\";
    const int n =
        LuaToMB::Parser::MakeNewline(reinterpret_cast<uint8_t*>(folded.data()), static_cast<int>(folded.size()));
    EXPECT_EQ(folded.substr(0, static_cast<size_t>(n)), "a\nb\\\n\\x\\");
}

class LuaToMBRawTableLoadTest : public datatest::TableFixture {
protected:
    RawAsset* File(const std::string& name, const std::string& text) {
        auto* file = engine::Object::Create<RawAsset_File>(name, std::vector<uint8_t>(text.begin(), text.end()));
        made.push_back(file);
        return file;
    }
    void TearDown() override {
        // Disposed contents wait in the destroy queue; the others go at once.
        for (RawAsset* f : made) {
            if (!f->destroyPending()) engine::Object::DestroyImmediate(f);
        }
        engine::Object::ProcessDestroyQueue();
        TableFixture::TearDown();
    }
    std::vector<RawAsset*> made;
};

TEST_F(LuaToMBRawTableLoadTest, TitleRowsAreDroppedInEveryText) {
    for (const int titles : {1, 2}) {
        RawConfig cfg = *RawConfig::FromJson(Json(1, titles));
        RawAsset* files[] = {File("mb/a", "t1\nt2\na\nb\n"), File("mb/b", "t1\r\nt2\r\nc\r\n")};
        RawTable raw;
        ASSERT_TRUE(raw.LoadConfig("mb/json/t", cfg, files));
        EXPECT_EQ(RowsOf(raw), titles == 1 ? (Rows{{"t2"}, {"a"}, {"b"}, {"t2"}, {"c"}}) : (Rows{{"a"}, {"b"}, {"c"}}));
        // The contents are the table's: disposing it disposes them, and a second use finds no bytes.
        raw.Dispose();
        EXPECT_TRUE(files[0]->destroyPending());
        EXPECT_FALSE(raw.LoadConfig("mb/json/t", cfg, files));
        EXPECT_EQ(log.Count("LuaToMB file data is null, may be multiple used : mb/a"), titles) << log.Dump();
        EXPECT_EQ(raw.mCount, 0);
    }
    // An empty content is a text without rows; a content never read is no content.
    RawConfig cfg = *RawConfig::FromJson(Json(1));
    RawAsset* empty[] = {File("mb/e", ""), File("mb/f", "x\n")};
    RawTable raw;
    EXPECT_TRUE(raw.LoadConfig("mb/json/t", cfg, empty));
    EXPECT_EQ(RowsOf(raw), (Rows{{"x"}}));
    RawAsset* gap[] = {nullptr};
    EXPECT_FALSE(RawTable().LoadConfig("mb/json/t", cfg, gap));
    EXPECT_EQ(log.Count("LuaToMB file data is null, may be multiple used : "), 3) << log.Dump();
}

TEST_F(LuaToMBRawTableLoadTest, LoadsByNameAndTheirFailures) {
    Put("mb/json/t.json", Json(2, 1, R"("t1","t2")"));
    Put("mb/t1.txt", "id\tv\n1\t\"a\"\"b\"\n");
    Put("mb/t2.txt", "id\tv\n2\tc\n");
    RawTable raw;
    ASSERT_TRUE(raw.LoadConfig("mb/json/t"));
    EXPECT_EQ(RowsOf(raw), (Rows{{"1", "a\"b"}, {"2", "c"}}));
    EXPECT_EQ(raw.mFieldCount, 2);
    raw.Dispose();
    EXPECT_EQ(raw.mHead, nullptr);
    ASSERT_TRUE(raw.LoadConfig("mb/json/t"));  // loadable again, from fresh bytes
    EXPECT_EQ(RowsOf(raw), (Rows{{"1", "a\"b"}, {"2", "c"}}));
    EXPECT_TRUE(log.lines().empty()) << log.Dump();

    Put("mb/json/gap.json", Json(1, 1, R"("t1","absent")"));
    Put("mb/json/bad.json", R"({"fields":{"name":"id"}})");
    EXPECT_FALSE(RawTable().LoadConfig("mb/json/gap"));
    EXPECT_EQ(log.Count("LuaToMB failed load table text : mb/absent"), 1) << log.Dump();
    EXPECT_FALSE(RawTable().LoadConfig("mb/json/bad"));
    EXPECT_FALSE(RawTable().LoadConfig("mb/json/missing"));
    EXPECT_EQ(log.Count("LuaToMB.RawTable failed LoadJson : mb/json/bad\n"), 1) << log.Dump();
    EXPECT_EQ(log.Count("LuaToMB.RawTable failed LoadJson : mb/json/missing\n"), 1) << log.Dump();

    std::string text = "a\n";
    for (const char* json : {"[1]", "{", "null"}) {
        EXPECT_FALSE(RawTable().LoadData(json, reinterpret_cast<uint8_t*>(text.data()), 2));
        EXPECT_EQ(log.Count("LuaToMB.RawTable failed LoadConfig : "s + json + "\n"), 1) << log.Dump();
    }
}

}  // namespace
