// The tab-separated readers: one grammar, the same rows through RawTable and Table.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "content/RawAsset.h"
#include "data/FieldSet.h"
#include "data/Parser.h"
#include "data/RawTable.h"
#include "data/Table.h"
#include "data/TableFixture.h"
#include "data/mb_autoname_sp.h"
#include "data/qv_table.h"
#include "engine/Object.h"

namespace {

using namespace std::string_literals;
using datatest::LoadRawText;
using quillon::Zuzud::Sheet::FieldSet;
using quillon::Zuzud::Sheet::Parser;
using quillon::Zuzud::Sheet::RawConfig;
using quillon::Zuzud::Sheet::RawTable;
using quillon::Zuzud::Sheet::Table;

using Cell = std::optional<std::string>;
using Rows = std::vector<std::vector<Cell>>;
// An empty optional marks a cell the row does not have. It differs from Cell(""), a cell that is
// there but holds no text, and the grammar cases depend on telling the two apart.
const Cell none;

// The rows of a RawTable, `width` cells each; a cell the row lacks reads as none. Every
// stored cell must be NUL-terminated in place.
Rows RowsOf(const RawTable& t, int width) {
    Rows rows;
    // Rows form a singly linked list from mHead, in the order they were loaded. An empty table has
    // a null head and gives no rows.
    for (const auto* line = t.mHead; line; line = line->mNext) {
        auto& row = rows.emplace_back();
        for (int i = 0; i < width; ++i) {
            const auto* text = line->GetText(i);
            if (text) {
                // Reads one unit past the cell, so that unit must belong to the same buffer. For
                // the last cell of a text it is the spare unit that LoadRawText allocates.
                EXPECT_EQ(text->mData[text->mSize], u'\0');
            }
            row.push_back(text ? Cell(text->ToString()) : none);
        }
    }
    // The table keeps its count beside the list, so walking the list to its end checks that the
    // two agree.
    EXPECT_EQ(t.mCount, static_cast<int>(rows.size()));
    return rows;
}

// Same shape of result as the RawTable overload, so one expected value serves both readers. Each
// line must also point back to the table that holds it.
Rows RowsOf(const Table& t, int width) {
    Rows rows;
    for (const auto& line : t.Lines) {
        EXPECT_EQ(line.Owner, &t);
        auto& row = rows.emplace_back();
        for (int i = 0; i < width; ++i) row.push_back(line[i]);
    }
    return rows;
}

// Each text goes through both readers and must give the same rows, so a change to the grammar has
// to be made for both. A cell counts once its separator or the end of the text is reached, with
// one exception: a TAB or CR as the very last character ends the text and adds no cell. Thus "a\t"
// has one cell, while "a\t\n" has two, the second one empty.
TEST(TableReaderTest, GrammarGivesTheSameRowsThroughBothReaders) {
    const struct {
        std::string text;  // after the title row "h1 TAB h2 TAB h3 LF"
        Rows rows;
    } cases[] = {
        {"a\tb\n", {{"a", "b", none}}},
        {"a\t\tc\n", {{"a", "", "c"}}},
        {"\tb\n", {{"", "b", none}}},
        {"a\tb\tc\td\n", {{"a", "b", "c"}}},  // extra cells dropped
        {"a\tb", {{"a", "b", none}}},
        {"a\t", {{"a", none, none}}},    // a final TAB ends the text
        {"a\t\n", {{"a", "", none}}},    // an empty cell before LF is a cell
        {"a\t\r", {{"a", none, none}}},  // a final CR ends the text
        {"a\tb\n\nc\n", {{"a", "b", none}, {"c", none, none}}},
        {"\t\t\nx\n", {{"x", none, none}}},  // a row of empty cells is dropped
        {"a\r\nb\rc\nd", {{"a", none, none}, {"b", none, none}, {"c", none, none}, {"d", none, none}}},
        {"a\n\r", {{"a", none, none}}},
        {"\"x\ty\"\t\"l\nm\"\t\"c\rd\"\n", {{"x\ty", "l\nm", "c\rd"}}},
        {"\"y\"\"z\"\n", {{"y\"z", none, none}}},
        {"\"x\"tail\tb\n", {{"xtail", "b", none}}},
        {"\"x\"t\"l\tb\n", {{"xt\"l", "b", none}}},
        {"\"\"\tb\n", {{"", "b", none}}},
        {"\"word\tx\n", {{"\"word\tx\n", none, none}}},
        {"\"a\"\"b", {{"\"a\"b", none, none}}},
        {"a\"b\tc\n", {{"a\"b", "c", none}}},
        {"\"a\"\0\tb\nc\td\n"s, {{"a", none, none}}},  // NUL after a closing quote ends the text
        {"\"a\"", {{"a", none, none}}},
        {"a\0b\tc\n"s, {{"a\0b"s, "c", none}}},  // NUL elsewhere is content
        {"", {}},
        {"\n\n", {}},
        // Cells longer than one scanned block, separators at every offset within one.
        {"abcdefghijklmnop\tqrstuvwxyz0123456789\rnext line here\n",
         {{"abcdefghijklmnop", "qrstuvwxyz0123456789", none}, {"next line here", none, none}}},
        {"long\vcell\fwith\0controls\tb\n"s, {{"long\vcell\fwith\0controls"s, "b", none}}},
        {"1234567\t12345678\t123456789", {{"1234567", "12345678", "123456789"}}},
        {"caf\xC3\xA9\t\xF0\x9F\x8E\x88\n", {{"caf\xC3\xA9", "\xF0\x9F\x8E\x88", none}}},
    };
    for (const auto& c : cases) {
        // The readers drop the first row of a text, so a title row goes in front of the case. It
        // also gives the table its three fields, which the last two checks look at.
        const std::string text = "h1\th2\th3\n" + c.text;
        RawTable raw;
        LoadRawText(raw, text);
        EXPECT_EQ(RowsOf(raw, 3), c.rows) << "RawTable: " << c.text;
        Table table;
        table.LoadBytes(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()));
        EXPECT_EQ(RowsOf(table, 3), c.rows) << "Table: " << c.text;
        // Fatal, because the next line indexes the third field and would read out of range if
        // there were fewer.
        ASSERT_EQ(table.Fields.Count(), 3);
        EXPECT_EQ(table.Fields.Fields[2].Index, 2);
    }
}

// One table takes several texts in turn. Each load appends its rows to those already there, and
// each text loses its own first row, whatever that row holds.
TEST(TableReaderTest, FirstRowOfEveryTextIsDropped) {
    testsupport::LogCapture log;
    RawTable raw;
    LoadRawText(raw, "\nA\tB\n");  // an empty title row has one piece: one field
    EXPECT_EQ(raw.Fields.Count(), 1);
    LoadRawText(raw, "title\nC\n");
    LoadRawText(raw, "only a title\n");
    LoadRawText(raw, "\xFF\tbad\nD\n");  // malformed UTF-8 reads as no text
    LoadRawText(raw, "\xEF\xBB\xBFtitle\nE\n");  // a byte-order mark goes with the title row
    // The title-only text and the malformed one add nothing: D would be here if the bad text had
    // been read in part. Only the first column is compared, so B does not appear.
    EXPECT_EQ(RowsOf(raw, 1), (Rows{{"A"}, {"C"}, {"E"}}));

    Table table;
    // The first text gives two fields, so the one-cell row C reads as none in the second column.
    // The empty text and the one that starts with a cut-off sequence add no rows.
    const std::string texts[] = {"x\ty\nA\tB\n", "title\nC\n", "", "\xC3\nD\n"};
    for (const std::string& t : texts) table.LoadBytes(reinterpret_cast<const uint8_t*>(t.data()), static_cast<int>(t.size()));
    EXPECT_EQ(RowsOf(table, 2), (Rows{{"A", "B"}, {"C", none}}));
    // Malformed text passed in directly is dropped without a log line, unlike a malformed file
    // named by a JSON description, which is logged.
    EXPECT_TRUE(log.lines().empty()) << log.Dump();
}

// Trace of the expected string: CR LF counts as one row end after the cells a and b"c. The lone LF
// then gives a row with one empty cell, and the final TAB gives one more empty cell and row end.
// Empty rows are therefore reported at this level, though the tables leave them out.
TEST(TableReaderTest, EventReaderReportsEveryCellAndRowEnd) {
    struct Recorder final : Parser {
        std::string events;
        void AppendText(char16_t* p, int count) override {
            // The cell arrives as a pointer and a length, so it is turned into a string here and
            // nothing is kept beyond the call.
            events += '[' + quillon::Zuzud::Sheet::RawText{p, count}.ToString() + ']';
        }
        void AppendLine() override { events += '|'; }
    } r;
    std::u16string text = u"a\t\"b\"\"c\"\r\n\n\t";
    r.Parse(text.data(), static_cast<int>(text.size()));
    EXPECT_EQ(r.events, "[a][b\"c]|[]|[]|");
}

// The text is rewritten in place and the new length returned. For a\nb written with a real
// backslash, four units become three. With two backslashes before the n, only the second joins it,
// so the first stays. A backslash at the end has no partner and stays too.
TEST(TableReaderTest, MakeNewlineTurnsBackslashNIntoLineFeed) {
    const struct {
        std::u16string in, out;
    } cases[] = {{u"a\\nb", u"a\nb"}, {u"a\\\\nb", u"a\\\nb"}, {u"abc", u"abc"}, {u"a\\", u"a\\"}, {u"\\n\\n", u"\n\n"}};
    for (const auto& c : cases) {
        std::u16string s = c.in;
        const int n = Parser::MakeNewline(s.data(), static_cast<int>(s.size()));
        // Units past the returned length are left over from the longer input, so the string is cut
        // before comparing.
        EXPECT_EQ(s.substr(0, static_cast<size_t>(n)), c.out);
    }
}

// The second argument is a byte offset, not a line number: offset 2 is the line feed itself and
// gives a line of just that byte. The line feed is part of the result. An offset equal to the
// size, here 5, or below zero gives no value.
TEST(TableReaderTest, ReadLineCopiesUpToTheNextLineFeed) {
    const std::string s = "ab\ncd";
    const std::span bytes(reinterpret_cast<const uint8_t*>(s.data()), s.size());
    auto text = [](const std::optional<std::vector<uint8_t>>& v) { return std::string(v->begin(), v->end()); };
    EXPECT_EQ(text(quillon::qv_table::readLine(bytes, 0)), "ab\n");
    EXPECT_EQ(text(quillon::qv_table::readLine(bytes, 2)), "\n");
    EXPECT_EQ(text(quillon::qv_table::readLine(bytes, 3)), "cd");
    EXPECT_FALSE(quillon::qv_table::readLine(bytes, 5));
    EXPECT_FALSE(quillon::qv_table::readLine(bytes, -1));
}

// A column's Index is its position in the order of adding, so the two columns named "sounds" have
// 1 and 3. An empty name gives null while an unknown one gives an empty list, so a caller must
// check for null before using the result of a name that may be empty.
TEST(TableReaderTest, FieldSetFindsEveryColumnOfAName) {
    FieldSet set;
    for (const char* name : {"id", "sounds", "name", "sounds"}) set.Add(name);
    ASSERT_EQ(set["sounds"]->size(), 2u);
    EXPECT_EQ((*set["sounds"])[1].Index, 3);
    EXPECT_EQ(set["id"]->front().Index, 0);
    EXPECT_EQ(set[""], nullptr);
    ASSERT_NE(set["missing"], nullptr);  // an empty list, not an error
    EXPECT_TRUE(set["missing"]->empty());
}

class TableLoadTest : public datatest::TableFixture {};

// The description is named without its extension, and the second argument goes in front of the
// names under "files". The fields come from the description, yet the title row of each file is
// still dropped.
TEST_F(TableLoadTest, JsonDescriptionListsFilesReadInOrder) {
    Put("mb/json/t.json", R"({"fields":[{"name":"id"},{"name":"v"}],"files":["t1","t2"]})");
    Put("mb/t1.txt", "id\tv\n1\ta\n");
    Put("mb/t2.txt", "id\tv\n2\tb\n");
    RawTable raw;
    ASSERT_TRUE(raw.LoadJson("mb/json/t", "mb/"));
    EXPECT_EQ(RowsOf(raw, 2), (Rows{{"1", "a"}, {"2", "b"}}));
    EXPECT_EQ(raw.Fields["v"]->front().Index, 1);
    Table table;
    ASSERT_TRUE(table.LoadJson("mb/json/t", "mb/"));
    EXPECT_EQ(RowsOf(table, 2), (Rows{{"1", "a"}, {"2", "b"}}));

    // A missing data file fails the load without a log line.
    Put("mb/json/gap.json", R"({"fields":[{"name":"id"}],"files":["t1","absent"]})");
    RawTable gap;
    EXPECT_FALSE(gap.LoadJson("mb/json/gap", "mb/"));
    EXPECT_FALSE(Table().LoadJson("mb/json/gap", "mb/"));
    // Checked before the damaged file is loaded below, since that load does write to the log.
    EXPECT_TRUE(log.lines().empty()) << log.Dump();

    // One byte that is not UTF-8 fails the load, naming the file and the byte.
    Put("mb/t2.txt", "id\tv\n2\tb\xC3\n");
    EXPECT_FALSE(RawTable().LoadJson("mb/json/t", "mb/"));
    EXPECT_EQ(log.Count("failed load table : mb/json/t\n"), 1) << log.Dump();
    // The title row takes bytes 0 to 4, then come "2", TAB and "b" at 5 to 7, so the stray lead
    // byte is at 8. It is malformed because the line feed after it is no continuation byte.
    EXPECT_EQ(log.Count("mb/t2 is not UTF-8 at byte 8"), 1) << log.Dump();
}

// The two readers differ in what they log: RawTable reports a missing description by name, while
// Table returns false without a word and logs a description that parses but has the wrong shape.
TEST_F(TableLoadTest, BadDescriptionsAreLogged) {
    Put("mb/json/bad.json", "{\"fields\": [");
    Put("mb/json/wrong.json", R"({"fields":{"name":"id"}})");
    Put("mb/json/empty.json", "");
    EXPECT_FALSE(RawTable().LoadJson("mb/json/bad", "mb/"));
    EXPECT_EQ(log.Count("failed load table : mb/json/bad\n"), 1) << log.Dump();
    EXPECT_FALSE(RawTable().LoadJson("mb/json/missing", "mb/"));
    EXPECT_EQ(log.Count("failed load table : mb/json/missing\n"), 1) << log.Dump();

    // Starts the log afresh so that the total at the end counts only the lines of the Table loads.
    log.Clear();
    EXPECT_FALSE(Table().LoadJson("mb/json/wrong", "mb/"));
    EXPECT_EQ(log.Count("MB: json to object error"), 1) << log.Dump();
    // A missing or empty description is false at once.
    EXPECT_FALSE(Table().LoadJson("mb/json/missing", "mb/"));
    EXPECT_FALSE(Table().LoadJson("mb/json/empty", "mb/"));
    // Still the one line from the wrong-shaped description, so the missing and the empty one added
    // none.
    EXPECT_EQ(log.lines().size(), 1u) << log.Dump();
}

// Here the fields and the bytes are handed over already read, and the table opens no files itself.
// The first name passed serves to identify the table in log lines.
TEST_F(TableLoadTest, ConfigReadsFilesThePipelineHasRead) {
    RawConfig cfg;
    cfg.fields = {{"id", "int", 0, false}, {"v", "string", 0, false}};
    const std::string a = "id\tv\n1\ta\n", b = "id\tv\n2\t\"b\tc\"\n";
    auto* fa = engine::Object::Create<quillon::RawAsset_File>("mb/a", std::vector<uint8_t>(a.begin(), a.end()));
    auto* fb = engine::Object::Create<quillon::RawAsset_File>("mb/b", std::vector<uint8_t>(b.begin(), b.end()));
    quillon::RawAsset* files[] = {fa, fb};
    RawTable raw;
    ASSERT_TRUE(raw.LoadConfig("mb/json/t", cfg, files));
    // The TAB inside quotes stays part of the cell, so the second file's row still has two cells.
    EXPECT_EQ(RowsOf(raw, 2), (Rows{{"1", "a"}, {"2", "b\tc"}}));

    // A file that was not read fails the table; the rows read so far stay.
    quillon::RawAsset* gap[] = {fa, nullptr};
    RawTable partial;
    EXPECT_FALSE(partial.LoadConfig("mb/json/t", cfg, gap));
    // Rows are added file by file with no rollback. A caller that goes on after a failed load
    // finds the row of the first file in the table.
    EXPECT_EQ(partial.mCount, 1);
    EXPECT_EQ(log.Count("failed load table : mb/json/t, "), 1) << log.Dump();

    const std::string bad = "id\tv\n1\t\xED\xA0\x80\n";  // an encoded surrogate
    auto* fc = engine::Object::Create<quillon::RawAsset_File>("mb/c", std::vector<uint8_t>(bad.begin(), bad.end()));
    quillon::RawAsset* damaged[] = {fc};
    EXPECT_FALSE(RawTable().LoadConfig("mb/json/t", cfg, damaged));
    // The log is not cleared in between, so this is the failure above plus this one.
    EXPECT_EQ(log.Count("failed load table : mb/json/t, "), 2) << log.Dump();
    // Five bytes of title row, then "1" and TAB at 5 and 6, which puts the first byte of the
    // surrogate at 7.
    EXPECT_EQ(log.Count("mb/c is not UTF-8 at byte 7"), 1) << log.Dump();
    // The test created these assets itself and destroys them once the last load has used them.
    for (auto* f : {fa, fb, fc}) engine::Object::DestroyImmediate(f);
}

// The language and the table are static, so the test empties the language first, and init fills in
// "en". With no file in either folder the table stays null.
TEST_F(TableLoadTest, PlayerNameTableFallsBackToTheMbFolder) {
    quillon::mb_autoname_sp::k_autoname_local.clear();
    quillon::mb_autoname_sp::init();
    EXPECT_EQ(quillon::mb_autoname_sp::k_autoname_local, "en");
    EXPECT_EQ(quillon::mb_autoname_sp::m_na, nullptr);

    Put("mb/en/player_name.txt", "first\tlast\nAda\tLovelace\nAlan\tTuring\n");
    quillon::mb_autoname_sp::init();
    ASSERT_NE(quillon::mb_autoname_sp::m_na, nullptr);
    EXPECT_EQ(RowsOf(*quillon::mb_autoname_sp::m_na, 2), (Rows{{"Ada", "Lovelace"}, {"Alan", "Turing"}}));

    // The language folder itself comes first.
    Put("en/player_name.txt", "name\nBea\n");
    // The file under mb/en is still there, so getting Bea shows that the language folder wins and
    // that init replaces the earlier table instead of adding to it.
    quillon::mb_autoname_sp::init();
    EXPECT_EQ(RowsOf(*quillon::mb_autoname_sp::m_na, 1), (Rows{{"Bea"}}));
    // The static table would otherwise outlive this test and be seen by later ones.
    quillon::mb_autoname_sp::m_na.reset();
}

}  // namespace
