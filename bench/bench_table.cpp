// The data-table path on a 10 MB table of 20 columns (mostly ASCII, some quoted cells,
// some non-ASCII text): from UTF-8 bytes to span rows, decoding included, and the
// conversion of those rows into typed rows through MBContext. The conversion reports
// rows per second and the share of string and array reads served by the interning caches.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "content/RawAsset.h"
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
constexpr int kColumns = 20;

// Column kinds, in column order: id, 6 ints, 2 codes, 2 floats, 4 short strings, a long
// string, 2 int arrays, a string array, a quoted text.
enum Kind { Id, Int, Code, Float, Short, Long, IntArray, StringArray, Quoted };
constexpr Kind kKinds[kColumns] = {Id,    Int,   Int,   Int,  Int,  Int,      Int,      Code,        Code,  Float,
                                   Float, Short, Short, Short, Short, Long, IntArray, IntArray, StringArray, Quoted};

struct Lcg {
    uint32_t s = 12345;
    uint32_t operator()(uint32_t n) {
        s = s * 1664525u + 1013904223u;
        return (s >> 8) % n;
    }
};

std::string Cell(Kind kind, int row, Lcg& rnd) {
    static const char* const words[] = {"bubble", "star", "coin", "gold", "shop", "map", "caf\xC3\xA9", "\xE6\x98\x9F"};
    switch (kind) {
    case Id: return std::to_string(row + 1);
    case Int: return std::to_string(rnd(100000));
    case Code: return rnd(2) ? "ABCD" : "XY12";
    case Float: return std::to_string(rnd(1000)) + "." + std::to_string(rnd(100));
    case Short: return std::string(words[rnd(8)]) + std::to_string(rnd(40));
    case Long: return "a longer description of item " + std::to_string(row) + " with a line\\nbreak";
    case IntArray: return std::to_string(rnd(10)) + "#" + std::to_string(rnd(10)) + "#" + std::to_string(rnd(30));
    case StringArray: return std::string(words[rnd(8)]) + "#" + words[rnd(8)];
    case Quoted: return rnd(4) ? "plain text" : "\"quoted\ttext with \"\"marks\"\"\"";
    }
    return {};
}

struct Fixture {
    std::vector<uint8_t> bytes;
    RawConfig cfg;
    int rows = 0;

    Fixture() {
        std::string text;
        for (int c = 0; c < kColumns; ++c) text += (c ? "\tc" : "c") + std::to_string(c);
        text += '\n';
        for (int c = 0; c < kColumns; ++c) cfg.fields.push_back({c == 0 ? "id" : "c" + std::to_string(c), "", 0, false});
        Lcg rnd;
        while (text.size() < kTableBytes) {
            for (int c = 0; c < kColumns; ++c) {
                if (c) text += '\t';
                text += Cell(kKinds[c], rows, rnd);
            }
            text += '\n';
            ++rows;
        }
        bytes.assign(text.begin(), text.end());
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

class bench_row : public quillon::MBDefineInt<bench_row> {
public:
    static constexpr std::string_view kClassName = "bench_row";
    int32_t ints[8] = {};
    float floats[2] = {};
    MBString texts[5];
    MBArray<int32_t> arrays[2];
    MBArray<MBString> words;
    MBString quoted;
};

std::unique_ptr<quillon::MBLine> ReadBenchRow(MBContext& c) {
    auto row = std::make_unique<bench_row>();
    for (int i = 0; i < 8; ++i) row->ints[i] = c.GetInt32(1 + i);
    for (int i = 0; i < 2; ++i) row->floats[i] = c.GetSingle(9 + i);
    for (int i = 0; i < 5; ++i) row->texts[i] = c.GetString(11 + i);
    for (int i = 0; i < 2; ++i) row->arrays[i] = c.GetArrayInt32(16 + i);
    row->words = c.GetArrayString(18);
    row->quoted = c.GetString(19);
    row->id = c.GetInt32(0);
    return row;
}

// Share of reads that got an object another read had made.
double HitShare(size_t reads, size_t distinct) { return reads ? 1.0 - static_cast<double>(distinct) / reads : 0; }

void BM_ConvertTable(benchmark::State& state) {
    const Fixture& f = Data();
    std::vector<std::string> names;
    for (const auto& field : f.cfg.fields) names.push_back(field.name);
    quillon::MBInfoMgr::infos().emplace(
        "bench_row", quillon::MBInfo{typeid(bench_row), &bench_row::GetView(), names, ReadBenchRow});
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
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * f.rows,
                                                  benchmark::Counter::kIsRate);

    // Short strings (at most 16 units) and array cells are the interned reads.
    size_t stringReads = 0, arrayReads = 0;
    std::unordered_set<const void*> strings, arrays;
    for (int i = 0; i < bench_row::Count(); ++i) {
        const bench_row* row = bench_row::Get(i);
        for (const MBString& s : row->texts) {
            if (s.empty() || s.size() > 16) continue;  // UTF-8 bytes; the long column never qualifies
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
