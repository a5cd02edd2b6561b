// UTF-8 decode and encode throughput on mostly-ASCII text (scripts, tables, JSON saves)
// and on CJK text (localised strings). Buffers are made once: the calls allocate nothing.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/UTF8.h"

namespace {

using quillon::Zuzud::UTF8;

constexpr size_t kTextBytes = 64 * 1024;

// English-like lines with an accented letter now and then.
std::vector<uint8_t> MostlyAscii() {
    const std::string line = "local item = { id = 1042, name = \"Caf\xC3\xA9 Bubble\", price = 250, stars = 3 }\n";
    std::vector<uint8_t> out;
    while (out.size() + line.size() <= kTextBytes) out.insert(out.end(), line.begin(), line.end());
    return out;
}

// Chinese text (three bytes per character) with a little ASCII punctuation.
std::vector<uint8_t> Cjk() {
    const std::string line =
        "\xE6\xB6\x88\xE9\x99\xA4\xE4\xB8\x89\xE4\xB8\xAA\xE5\x90\x8C\xE8\x89\xB2\xE6\xB3\xA1"
        "\xE6\xB3\xA1\xEF\xBC\x8C\xE8\x8E\xB7\xE5\xBE\x97\xE6\x98\x9F\xE6\x98\x9F 3\n";
    std::vector<uint8_t> out;
    while (out.size() + line.size() <= kTextBytes) out.insert(out.end(), line.begin(), line.end());
    return out;
}

void Decode(benchmark::State& state, const std::vector<uint8_t>& bytes) {
    std::vector<char16_t> units(bytes.size());
    const int n = static_cast<int>(bytes.size());
    for (auto _ : state) {
        const int written = UTF8::Decode(units.data(), n, bytes.data(), n);
        benchmark::DoNotOptimize(written);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * n);
}

void Encode(benchmark::State& state, const std::vector<uint8_t>& bytes) {
    const std::u16string text = UTF8::Utf8ToString(bytes);
    std::vector<uint8_t> out(text.size() * 3);
    for (auto _ : state) {
        const int written =
            UTF8::Convert(out.data(), static_cast<int>(out.size()), text.data(), static_cast<int>(text.size()));
        benchmark::DoNotOptimize(written);
        benchmark::ClobberMemory();
    }
    // Counted in UTF-8 bytes, as the decode figures are.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

void BM_DecodeMostlyAscii(benchmark::State& state) {
    static const auto bytes = MostlyAscii();
    Decode(state, bytes);
}
void BM_DecodeCjk(benchmark::State& state) {
    static const auto bytes = Cjk();
    Decode(state, bytes);
}
void BM_EncodeMostlyAscii(benchmark::State& state) {
    static const auto bytes = MostlyAscii();
    Encode(state, bytes);
}
void BM_EncodeCjk(benchmark::State& state) {
    static const auto bytes = Cjk();
    Encode(state, bytes);
}

BENCHMARK(BM_DecodeMostlyAscii);
BENCHMARK(BM_DecodeCjk);
BENCHMARK(BM_EncodeMostlyAscii);
BENCHMARK(BM_EncodeCjk);

}  // namespace
