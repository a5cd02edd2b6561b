// The data-table path on a 10 MB table of 20 columns (mostly ASCII, some quoted cells,
// some non-ASCII text): from UTF-8 bytes to span rows, decoding included, and the
// conversion of those rows into typed rows through MBContext. The conversion reports
// rows per second and the share of string and array reads served by the interning caches.
// Beside the UTF-16 reader, the byte scanner of the packed-column side reads the same
// bytes in place into byte-range rows.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "TableText.h"
#include "content/RawAsset.h"
#include "data/LuaToMBRawTable.h"
#include "data/MBContext.h"
#include "data/MBInfoMgr.h"
#include "data/RawTable.h"
#include "engine/Object.h"

namespace {

using quillon::MBArray;
using quillon::MBContext;
using quillon::MBString;
using quillon::Zuzud::Sheet::RawConfig;
using quillon::Zuzud::Sheet::RawTable;

constexpr size_t kTableBytes = 10 * 1024 * 1024;
using benchtable::kColumns;

struct Fixture {
    std::vector<uint8_t> bytes;
    RawConfig cfg;
    int rows = 0;

    Fixture() {
        const benchtable::TableText t = benchtable::MakeTable(kTableBytes, std::numeric_limits<int>::max());
        for (int c = 0; c < kColumns; ++c) cfg.fields.push_back({benchtable::ColumnName(c), "", 0, false});
        bytes.assign(t.text.begin(), t.text.end());
        rows = t.rows;
    }
};

const Fixture& Data() {
    static const Fixture f;
    return f;
}

// Loads the table as the pipeline does: from the bytes of a read file.
void Read(RawTable& table, quillon::RawAsset* file) {
    quillon::RawAsset* files[] = {file};
    if (!table.LoadConfig("mb/json/bench", Data().cfg, files)) std::abort();
}

void BM_ReadTable(benchmark::State& state) {
    const Fixture& f = Data();
    auto* file = engine::Object::Create<quillon::RawAsset_File>("mb/bench", f.bytes);
    for (auto _ : state) {
        RawTable table;
        Read(table, file);
        if (table.mCount != f.rows) state.SkipWithError("rows lost");
        benchmark::DoNotOptimize(table.mHead);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.bytes.size()));
    engine::Object::DestroyImmediate(file);
}
BENCHMARK(BM_ReadTable)->Unit(benchmark::kMillisecond);

// The same bytes through the byte scanner, as the pipeline hands them to a packed build:
// each pass gets a fresh content, which the raw table scans in place and disposes.
void BM_ScanTable(benchmark::State& state) {
    const Fixture& f = Data();
    for (auto _ : state) {
        state.PauseTiming();
        auto* file = engine::Object::Create<quillon::RawAsset_File>("mb/bench", f.bytes);
        file->bytep();  // the native copy is made before the scan, as a package read has it
        quillon::RawAsset* files[] = {file};
        state.ResumeTiming();
        quillon::LuaToMB::RawTable table;
        if (!table.LoadConfig("mb/json/bench", f.cfg, files)) std::abort();
        if (table.mCount != f.rows) state.SkipWithError("rows lost");
        benchmark::DoNotOptimize(table.mHead);
        table.Dispose();
        state.PauseTiming();
        engine::Object::ProcessDestroyQueue();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.bytes.size()));
}
BENCHMARK(BM_ScanTable)->Unit(benchmark::kMillisecond);

// The columns of one kind, in column order, read off the shared generator's layout, so that
// each cell is read as what the generator writes there.
constexpr int CountOf(benchtable::Kind kind) {
    int n = 0;
    for (benchtable::Kind k : benchtable::kKinds) n += k == kind ? 1 : 0;
    return n;
}

template <benchtable::Kind K>
constexpr std::array<int, CountOf(K)> ColumnsOf() {
    std::array<int, CountOf(K)> columns{};
    size_t n = 0;
    for (int c = 0; c < kColumns; ++c) {
        if (benchtable::kKinds[c] == K) columns[n++] = c;
    }
    return columns;
}

// Four-character codes are read as numbers, as the packed build types them.
constexpr auto kIntColumns = ColumnsOf<benchtable::Int>();
constexpr auto kCodeColumns = ColumnsOf<benchtable::Code>();
constexpr auto kFloatColumns = ColumnsOf<benchtable::Float>();
constexpr auto kShortColumns = ColumnsOf<benchtable::Short>();
constexpr auto kIntArrayColumns = ColumnsOf<benchtable::IntArray>();
static_assert(CountOf(benchtable::Id) == 1 && benchtable::kKinds[0] == benchtable::Id);
static_assert(CountOf(benchtable::Long) == 1 && CountOf(benchtable::StringArray) == 1 &&
              CountOf(benchtable::Quoted) == 1);
constexpr int kLongColumn = ColumnsOf<benchtable::Long>()[0];
constexpr int kWordsColumn = ColumnsOf<benchtable::StringArray>()[0];
constexpr int kQuotedColumn = ColumnsOf<benchtable::Quoted>()[0];

class bench_row : public quillon::MBDefineInt<bench_row> {
public:
    static constexpr std::string_view kClassName = "bench_row";
    int32_t ints[kIntColumns.size()] = {};
    int32_t codes[kCodeColumns.size()] = {};
    float floats[kFloatColumns.size()] = {};
    MBString shorts[kShortColumns.size()];
    MBString longText;
    MBArray<int32_t> arrays[kIntArrayColumns.size()];
    MBArray<MBString> words;
    MBString quoted;
};

std::unique_ptr<quillon::MBLine> ReadBenchRow(MBContext& c) {
    auto row = std::make_unique<bench_row>();
    for (size_t i = 0; i < kIntColumns.size(); ++i) row->ints[i] = c.GetInt32(kIntColumns[i]);
    for (size_t i = 0; i < kCodeColumns.size(); ++i) row->codes[i] = c.GetInt32(kCodeColumns[i]);
    for (size_t i = 0; i < kFloatColumns.size(); ++i) row->floats[i] = c.GetSingle(kFloatColumns[i]);
    for (size_t i = 0; i < kShortColumns.size(); ++i) row->shorts[i] = c.GetString(kShortColumns[i]);
    row->longText = c.GetString(kLongColumn);
    for (size_t i = 0; i < kIntArrayColumns.size(); ++i) row->arrays[i] = c.GetArrayInt32(kIntArrayColumns[i]);
    row->words = c.GetArrayString(kWordsColumn);
    row->quoted = c.GetString(kQuotedColumn);
    row->id = c.GetInt32(0);
    return row;
}

// Share of reads that got an object another read had made.
double HitShare(size_t reads, size_t distinct) { return reads ? 1.0 - static_cast<double>(distinct) / reads : 0; }

void BM_ConvertTable(benchmark::State& state) {
    const Fixture& f = Data();
    std::vector<std::string> names;
    for (const auto& field : f.cfg.fields) names.push_back(field.name);
    quillon::MBInfoMgr::infos().emplace("bench_row",
                                        quillon::MBInfo{typeid(bench_row), &bench_row::GetView(), names, ReadBenchRow});
    auto* file = engine::Object::Create<quillon::RawAsset_File>("mb/bench", f.bytes);
    for (auto _ : state) {
        state.PauseTiming();
        RawTable table;
        Read(table, file);
        state.ResumeTiming();
        MBContext::LoadEnter();
        MBContext context;
        context.Load("bench_row", table);
        MBContext::LoadLeave();
        if (bench_row::Count() != f.rows) state.SkipWithError("rows lost");
    }
    state.counters["rows/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * f.rows, benchmark::Counter::kIsRate);

    // The short-string columns (at most 16 units) and array cells are the interned reads.
    size_t stringReads = 0, arrayReads = 0;
    std::unordered_set<const void*> strings, arrays;
    for (int i = 0; i < bench_row::Count(); ++i) {
        const bench_row* row = bench_row::Get(i);
        for (const MBString& s : row->shorts) {
            if (s.empty() || s.size() > 16) continue;  // UTF-8 bytes, never more than the units
            ++stringReads;
            strings.insert(&s.str());
        }
        for (const auto& a : row->arrays) {
            ++arrayReads;
            arrays.insert(a.get());
        }
        ++arrayReads;
        arrays.insert(row->words.get());
    }
    state.counters["string_hits"] = HitShare(stringReads, strings.size());
    state.counters["array_hits"] = HitShare(arrayReads, arrays.size());
    bench_row::GetView().Reset(0);
    quillon::MBInfoMgr::infos().erase("bench_row");
    engine::Object::DestroyImmediate(file);
}
BENCHMARK(BM_ConvertTable)->Unit(benchmark::kMillisecond);

}  // namespace
