#include "host/Lumo3Layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PackageFixture.h"

namespace hosttest {
namespace {

using host::Lumo3Entry;
using host::Lumo3Header;
using host::Lumo3Layout;
using host::Lumo3Record;

struct Row {
    int32_t id;
    std::string name;
};

// A file table for `rows`, each entry one data byte, and the size of the file it implies.
std::vector<uint8_t> Table(const std::vector<Row>& rows, Lumo3Header& header, uint64_t& fileSize) {
    uint32_t tableSize = 0;
    for (const Row& r : rows) tableSize += Lumo3Layout::kRecordFixedSize + static_cast<uint32_t>(r.name.size());
    std::vector<uint8_t> table;
    uint32_t offset = Lumo3Layout::kHeaderSize + tableSize;
    for (const Row& r : rows) {
        Lumo3Entry e;
        e.id = r.id;
        e.name = r.name;
        e.offset = offset++;
        e.size = 1;
        Lumo3Layout::AppendRecord(e, table);
    }
    header.count = static_cast<uint32_t>(rows.size());
    header.tableSize = tableSize;
    fileSize = offset;
    return table;
}

std::string ParseError(const std::vector<Row>& rows) {
    Lumo3Header header;
    uint64_t fileSize = 0;
    const std::vector<uint8_t> table = Table(rows, header, fileSize);
    std::vector<Lumo3Record> records;
    std::vector<uint32_t> idOrder;
    std::string error;
    EXPECT_FALSE(Lumo3Layout::ParseTable(table, header, fileSize, records, idOrder, error));
    EXPECT_TRUE(records.empty());
    return error;
}

TEST(Lumo3LayoutTest, RecordsKeepTableOrderAndIdsAreIndexedInAnyOrder) {
    const std::vector<Row> rows = {{40, "b/z"}, {-7, "a/UPPER"}, {3, "c"}, {12, "a/\xC3\xA9t\xC3\xA9"}};
    Lumo3Header header;
    uint64_t fileSize = 0;
    const std::vector<uint8_t> table = Table(rows, header, fileSize);
    std::vector<Lumo3Record> records;
    std::vector<uint32_t> idOrder;
    std::string error;
    ASSERT_TRUE(Lumo3Layout::ParseTable(table, header, fileSize, records, idOrder, error)) << error;
    ASSERT_EQ(records.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(records[i].id, rows[i].id);
        EXPECT_EQ(Lumo3Layout::Name(table, records[i]), rows[i].name);
    }
    EXPECT_EQ(idOrder, (std::vector<uint32_t>{1, 2, 3, 0}));

    // Ascending ids need no index; the entry form copies the same records.
    const std::vector<Row> sorted = {{1, "x"}, {2, "y"}, {9, "z"}};
    const std::vector<uint8_t> plain = Table(sorted, header, fileSize);
    ASSERT_TRUE(Lumo3Layout::ParseTable(plain, header, fileSize, records, idOrder, error)) << error;
    EXPECT_TRUE(idOrder.empty());
    std::vector<Lumo3Entry> entries;
    ASSERT_TRUE(Lumo3Layout::ParseTable(plain, header, fileSize, entries, error)) << error;
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[2].id, 9);
    EXPECT_EQ(entries[2].name, "z");
    EXPECT_EQ(entries[2].offset, records[2].offset);
}

// The first fault in table order is the one reported, whichever check finds it.
TEST(Lumo3LayoutTest, TheFirstFaultInTableOrderIsReported) {
    const struct {
        const char* what;
        std::vector<Row> rows;
        std::string error;
    } cases[] = {
        {"repeated id before a bad name", {{5, "a"}, {2, "b"}, {5, "c"}, {9, ""}}, "record 2: duplicate file id 5"},
        {"bad name before a repeated id", {{5, "a"}, {9, "\xFF"}, {5, "c"}}, "record 1: bad name"},
        {"earliest of two repeats", {{8, "a"}, {1, "b"}, {1, "c"}, {8, "d"}}, "record 2: duplicate file id 1"},
        {"third use of an id", {{4, "a"}, {6, "b"}, {4, "c"}, {4, "d"}}, "record 2: duplicate file id 4"},
        {"exact name twice", {{1, "x/A"}, {2, "x/a"}, {3, "x/b"}, {4, "x/a"}}, "duplicate name x/a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ParseError(c.rows), c.error);
    }
}

// Thousands of names, ids shuffled, one name repeated far apart: found all the same.
TEST(Lumo3LayoutTest, LargeTablesAreCheckedWhole) {
    std::vector<Row> rows;
    for (int32_t i = 0; i < 5000; ++i) rows.push_back({(i * 7919) % 5003, "dir/" + std::to_string(i / 50) + "/n" + std::to_string(i)});
    Lumo3Header header;
    uint64_t fileSize = 0;
    std::vector<uint8_t> table = Table(rows, header, fileSize);
    std::vector<Lumo3Record> records;
    std::vector<uint32_t> idOrder;
    std::string error;
    ASSERT_TRUE(Lumo3Layout::ParseTable(table, header, fileSize, records, idOrder, error)) << error;
    ASSERT_EQ(idOrder.size(), rows.size());
    EXPECT_TRUE(std::is_sorted(idOrder.begin(), idOrder.end(),
                               [&](uint32_t a, uint32_t b) { return records[a].id < records[b].id; }));

    rows[4321].name = rows[17].name;
    EXPECT_EQ(ParseError(rows), "duplicate name " + rows[17].name);
}

// A package whose table lists ids out of order reads every entry by its id.
TEST(Lumo3LayoutTest, TheLibraryReadsTablesWithUnsortedIds) {
    TempDir dir;
    const std::string path = dir / "unsorted.lumo3";
    ASSERT_TRUE(MakePackage(path, {{30, 0, "c", Bytes("third")},
                                   {-4, 0, "a", Bytes("first")},
                                   {7, 0, "b", Bytes("second")}}));
    Lib lib;
    void* pkg = lib.openPkg(path.c_str(), nullptr);
    ASSERT_NE(pkg, nullptr);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(lib.Read(pkg, -4, bytes));
    EXPECT_EQ(bytes, Bytes("first"));
    ASSERT_TRUE(lib.Read(pkg, 30, bytes));
    EXPECT_EQ(bytes, Bytes("third"));
    ASSERT_TRUE(lib.Read(pkg, 7, bytes));
    EXPECT_EQ(bytes, Bytes("second"));
    {
        ErrorLog log;
        EXPECT_FALSE(lib.Read(pkg, 8, bytes));
        engine::Debug::DeliverQueued();
        EXPECT_TRUE(log.Has("no file id 8"));
    }
    const std::vector<Lib::Info> expected = {{30, 0, "c"}, {-4, 0, "a"}, {7, 0, "b"}};
    EXPECT_EQ(lib.AllFileInfo(pkg), expected);
    lib.closePkg(pkg);
}

}  // namespace
}  // namespace hosttest
