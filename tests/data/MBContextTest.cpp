// The typed-row runtime: cell parsing, interning during a load run, arrays, the name
// mapping, and the conversion of whole tables with its failures.
#include "data/MBContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/MBInfoMgr.h"
#include "data/RawTable.h"
#include "data/TableFixture.h"
#include "support/LogCapture.h"

namespace {

using datatest::LoadRawText;
using quillon::MBArray;
using quillon::MBContext;
using quillon::MBString;
using quillon::Zuzud::Sheet::RawTable;

int32_t Int(std::u16string s) { return MBContext::ParseInt(s.data(), static_cast<int>(s.size())); }
float Float(std::u16string s) { return MBContext::ParseFloatFull(s.data(), static_cast<int>(s.size())); }

// A cell of four units that starts with a letter is a code, its units shifted into one number:
// "ABCD" is 0x41424344, which is 1094861636. "1ABC" starts with a digit and "abc" has three units,
// so both are read as numbers and give 1 and 0.
TEST(MBContextTest, CellsParseAsCodesNumbersAndFloats) {
    const struct {
        std::u16string cell;
        int32_t value;
    } ints[] = {
        {u"ABCD", 1094861636},
        {u"AB12", 1094857010},
        {u"\u00E9bcd", static_cast<int32_t>(3915539300u)},  // any letter starts a code
        {u"\u03A9abc", static_cast<int32_t>(2841731683u)},  // units past a byte overlap, as shifted
        {u"1ABC", 1},
        {u"1234", 1234},
        {u"abc", 0},
        {u"-12", -12},
        {u"+7", 7},
        {u"12x", 12},
        {u" 5", 0},
        {u"-", 0},
        {u"", 0},
        {u"123456789012345678901234567890123456789012345678901234567890", -834729262},  // wraps in 32 bits
    };
    for (const auto& c : ints) EXPECT_EQ(Int(c.cell), c.value) << std::string(c.cell.begin(), c.cell.end());

    // The unsigned parser takes no sign, so "-5" is 0, and it obeys the length: "42x" with length
    // 0 is 0 although digits are there. 18446744073709551617 is 2^64 + 1 and leaves 1.
    std::u16string minus = u"-5", digits = u"42x", big = u"18446744073709551617";
    EXPECT_EQ(MBContext::ParseUInt(minus.data(), 2), 0u);
    EXPECT_EQ(MBContext::ParseUInt(digits.data(), 3), 42u);
    EXPECT_EQ(MBContext::ParseUInt(digits.data(), 0), 0u);
    EXPECT_EQ(MBContext::ParseUlong(big.data(), static_cast<int>(big.size())), 1u);  // wraps in 64 bits

    // Stricter than the script-side parser: hexadecimal gives 0 here, and so does a number too
    // large for a float, such as "1e999", instead of infinity.
    const struct {
        std::u16string cell;
        float value;
    } floats[] = {
        {u"1.5", 1.5f}, {u" 2.5\t", 2.5f}, {u"-3e2", -300.0f}, {u"+.5", 0.5f}, {u"7.", 7.0f}, {u"1E-2", 0.01f},
        {u"1,5", 0},    {u"abc", 0},       {u"inf", 0},        {u"nan", 0},    {u"0x10", 0},  {u"1e", 0},
        {u".", 0},      {u"", 0},          {u"1.5x", 0},       {u"1 5", 0},    {u"1e999", 0}, {u"\uFF11", 0},
    };
    for (const auto& c : floats) EXPECT_FLOAT_EQ(Float(c.cell), c.value) << std::string(c.cell.begin(), c.cell.end());
}

// Fields named by the title row, as a description would name them.
void LoadNamed(RawTable& table, std::string_view text) {
    const std::string_view title = text.substr(0, text.find('\n'));
    for (size_t start = 0;;) {
        const size_t tab = title.find('\t', start);
        // For the last name `tab` is npos and the subtraction gives a huge count, which substr
        // cuts at the end of the title; so the last name is added before the loop breaks.
        table.Fields.Add(title.substr(start, tab - start));
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    LoadRawText(table, text);
}

// A table with the given title row and data, read through the getters row by row.
class ContextTest : public ::testing::Test {
protected:
    // The context keeps a pointer to `table`, so the table is a member declared before it and
    // destroyed after it. Mapping resolves the names against the loaded table, so it comes last.
    void Read(std::string_view text, std::vector<std::string> names) {
        LoadNamed(table, text);
        names_ = std::move(names);
        context.table = &table;
        context.Mapping(names_);
    }
    // The context on row `index`.
    MBContext& At(int index) {
        // One context serves the rows in turn: each call moves it, so a value must be read before
        // the next At. The walk starts at the head and has no bounds check, so `index` must be
        // below the number of kept rows.
        context.mRawLine = table.mHead;
        for (int i = 0; i < index; ++i) context.mRawLine = context.mRawLine->mNext;
        return context;
    }
    void TearDown() override {
        // A test that stops at a failed assertion would otherwise leave the process-wide load run
        // open for the next test.
        if (inRun) MBContext::LoadLeave();
    }
    void Enter() {
        MBContext::LoadEnter();
        inRun = true;
    }

    RawTable table;
    MBContext context;
    std::vector<std::string> names_;
    bool inRun = false;
};

TEST_F(ContextTest, ShortStringsAreSharedDuringARun) {
    Enter();
    Read("s\tlong\tarr\n"
         "a\\nb\t0123456789abcdefg\ta\\nb#x\n"
         "0123456789\t0123456789abcdefg\t\n"
         "0123456789\t\t\n",
         {"s", "long", "arr"});
    EXPECT_EQ(At(0).GetString(0), "a\nb");
    EXPECT_EQ(At(0).GetString(0), "a\nb");  // the converted cell reads the same again
    const MBArray<MBString> parts = At(0).GetArrayString(2);
    ASSERT_EQ(parts->size(), 2u);
    EXPECT_EQ((*parts)[0], "a\\nb");  // no conversion inside string arrays
    EXPECT_EQ((*parts)[1], "x");

    // Equal addresses show one shared string for the ten-character text. The seventeen-character
    // text is equal in content but has its own string in each row.
    const MBString ten1 = At(1).GetString(0), ten2 = At(2).GetString(0);
    EXPECT_EQ(&ten1.str(), &ten2.str());
    const MBString long1 = At(0).GetString(1), long2 = At(1).GetString(1);
    EXPECT_EQ(long1, "0123456789abcdefg");
    EXPECT_NE(&long1.str(), &long2.str());
    EXPECT_EQ(&At(2).GetString(1).str(), &MBString().str());  // the empty text is one string
}

TEST_F(ContextTest, ArrayCellsSplitAtHashAndAreShared) {
    Enter();
    Read("a\tn\tn\tn\tf\n"
         "1#2#3\t7\t1#2\t\t0.5#x\n"
         "1##3\n"
         "#\n"
         "\n"  // dropped
         "x\n"
         "4#5\n"
         "4#5\n",
         {"a", "n", "f", "missing"});
    // The blank line gives no row, so index 3 is the row "x" and indexes 4 and 5 are the two "4#5"
    // rows. The array is returned by value, so moving the context afterwards cannot change it.
    auto ints = [&](int row, int m) { return *At(row).GetArrayInt32(m); };
    EXPECT_EQ(ints(0, 0), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(ints(1, 0), (std::vector<int32_t>{1, 0, 3}));
    EXPECT_EQ(ints(2, 0), (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(ints(3, 0), (std::vector<int32_t>{0}));
    EXPECT_EQ(At(4).GetArrayInt32(0), At(5).GetArrayInt32(0));  // one array object
    const auto& parser = quillon::ParserArrayX<int32_t>::parser();
    EXPECT_EQ(At(1).GetArraySingle(2), quillon::ParserArrayX<float>::parser().emptyArray);  // the row lacks the cell
    EXPECT_EQ(At(0).GetArrayInt32(3), parser.emptyArray);  // no such column
    EXPECT_EQ(*At(0).GetArraySingle(2), (std::vector<float>{0.5f, 0}));

    // A name on three columns: one element per column, each from its whole cell.
    EXPECT_EQ(ints(0, 1), (std::vector<int32_t>{7, 1, 0}));
    EXPECT_EQ(At(0).GetInt32(1), 0);  // and no single cell
    // Row 0 holds "7", "1#2" and an empty cell under `n`. Read whole, "1#2" stopped at the hash
    // and gave 1; the multi-array read splits it into 1 and 2.
    const auto multi = At(0).GetMultiArrayInt32(1);
    ASSERT_EQ(multi->size(), 3u);
    EXPECT_EQ(*(*multi)[1], (std::vector<int32_t>{1, 2}));
    EXPECT_EQ((*multi)[2], parser.emptyArray);
    EXPECT_EQ(At(0).GetMultiArrayInt32(3), parser.emptyMulti);

    testsupport::LogCapture log;
    // `a` names a single column, which is no group, so the multi-array read gives null and logs,
    // while a name without a column gave the shared empty value.
    EXPECT_EQ(At(0).GetMultiArrayInt32(0), nullptr);
    EXPECT_EQ(log.Count("bad field config of multi array"), 1) << log.Dump();
}

TEST_F(ContextTest, MappingResolvesNamesToColumns) {
    Read("one\ts1\ts1\ts2\tx\ts2\n1\t2\t3\t4\t5\t6\n", {"missing", "one", "s1", "s2", "x"});
    // A single column maps to its index and an absent name to -1. A name on several columns maps
    // to 1000 plus the place of its column list in mappingValue: "s2" is 1001, so columns 3 and 5,
    // which read 4 and 6.
    EXPECT_EQ(context.mapping, (std::vector<int>{-1, 0, 1000, 1001, 4}));
    EXPECT_EQ(context.mappingValue, (std::vector<std::vector<int>>{{1, 2}, {3, 5}}));
    EXPECT_EQ(At(0).GetInt32(4), 5);
    EXPECT_EQ(At(0).GetInt32(0), 0);
    EXPECT_EQ(*At(0).GetArrayInt32(3), (std::vector<int32_t>{4, 6}));
}

// Mapping values from 1000 on name shared groups, so a single column that far out cannot
// be mapped: it reads as missing instead of as a group that does not exist.
TEST_F(ContextTest, AColumnPastTheMappingRangeReadsAsMissing) {
    std::string title, row;
    for (int i = 0; i < 1001; ++i) {
        title += (i ? "\t" : "") + (i == 0 ? std::string("id") : i == 1000 ? std::string("far") : "c" + std::to_string(i));
        // Cell i holds "i#1", so column 0 reads {0, 1}, while "far" sits at index 1000, the first
        // value that would be taken for a group.
        row += (i ? "\t" : "") + std::to_string(i) + "#1";
    }
    testsupport::LogCapture log;
    Read(title + "\n" + row + "\n", {"id", "far"});
    EXPECT_EQ(context.mapping, (std::vector<int>{0, -1}));
    EXPECT_EQ(log.Count("MB : column 1000 of far is out of reach"), 1) << log.Dump();
    EXPECT_EQ(*At(0).GetArrayInt32(0), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(At(0).GetArrayInt32(1), quillon::ParserArrayX<int32_t>::parser().emptyArray);
    EXPECT_EQ(At(0).GetInt32(1), 0);
}

TEST_F(ContextTest, CacheOverflowIsLoggedAtTheEndOfTheRun) {
    std::string text = "s\ta\n";
    // The loop runs to 15000 inclusive, so there are 15001 different strings and 15001 different
    // arrays: one string over its limit and 3001 arrays over theirs.
    for (int i = 0; i <= 15000; ++i) text += "s" + std::to_string(i) + "\t" + std::to_string(i) + "#1\n";
    Enter();
    Read(text, {"s", "a"});
    std::vector<MBString> strings;
    for (auto* line = table.mHead; line; line = line->mNext) {
        context.mRawLine = line;
        strings.push_back(context.GetString(0));
        context.GetArrayInt32(1);
    }
    EXPECT_EQ(strings.size(), 15001u);
    EXPECT_EQ(strings.back(), "s15000");
    testsupport::LogCapture log;
    MBContext::LoadLeave();
    inRun = false;
    EXPECT_EQ(log.Count("MB的string缓存不够用了，修改：String, 15001 > 15000"), 1) << log.Dump();
    EXPECT_EQ(log.Count("MB数组缓存不够用了，修改：Int32, 15001 > 12000"), 1) << log.Dump();
    EXPECT_EQ(strings[7], "s7");  // rows keep their strings after the run
}

// A row class of the tests whose reader fails on id 3.
class test_fragile : public quillon::MBDefineInt<test_fragile> {
public:
    static constexpr std::string_view kClassName = "test_fragile";
};

std::unique_ptr<quillon::MBLine> ReadFragile(MBContext& c) {
    const int32_t id = c.GetInt32(0);
    if (id == 3) throw std::runtime_error("row 3 is broken");
    auto row = std::make_unique<test_fragile>();
    row->id = id;
    return row;
}

TEST(MBContextLoadTest, AFailingRowEndsOnlyItsTable) {
    auto& infos = quillon::MBInfoMgr::infos();
    infos.emplace("test_fragile", quillon::MBInfo{typeid(test_fragile), &test_fragile::GetView(), {"id"}, ReadFragile});
    testsupport::LogCapture log;
    MBContext::LoadEnter();
    MBContext context;
    RawTable fragile, defines;
    LoadNamed(fragile, "id\n1\n2\n3\n4\n");
    LoadNamed(defines, "id\tvalue\n7\tseven\n");
    // Load still reports success: rows 1 and 2 stay, row 3 is logged, and row 4 is not read, hence
    // the count of 2. False is for a name with no registration.
    EXPECT_TRUE(context.Load("test_fragile", fragile));
    EXPECT_TRUE(context.Load("define", defines));
    EXPECT_FALSE(context.Load("no_such_table", defines));
    MBContext::LoadLeave();

    EXPECT_EQ(test_fragile::Count(), 2);
    EXPECT_NE(test_fragile::Find(2), nullptr);
    EXPECT_EQ(log.Count("MB err : "), 1) << log.Dump();
    EXPECT_EQ(log.Count("row 3 is broken"), 1) << log.Dump();
    EXPECT_EQ(quillon::mb_data_define::Find(7)->value, "seven");
    EXPECT_EQ(log.Count("MB : bad class name no_such_table"), 1) << log.Dump();

    // The registry and the views outlive the test, so the entry is erased and the rows dropped
    // before other tests see them.
    infos.erase("test_fragile");
    test_fragile::GetView().Reset(0);
    quillon::mb_data_define::GetView().Reset(0);
}

}  // namespace
