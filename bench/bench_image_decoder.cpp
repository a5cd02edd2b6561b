// Decoding PNG and JPEG files made in memory: ordinary files, and files that are cheap
// to make and were once costly to decode (PNGs of many compressed text chunks,
// progressive JPEGs of many empty scans). The goal: no file costs more than a small
// multiple of an ordinary file of its size.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/ImageDecoder.h"
#include "support/ImageBytes.h"

namespace {

using testsupport::Bytes;

engine::Color32 Photo(int x, int y) {
    return {static_cast<uint8_t>(x * 7 + y), static_cast<uint8_t>(y * 3 ^ x), static_cast<uint8_t>((x * y) >> 4), 255};
}

// Decodes `bytes` once per iteration; "decoded" is 1 for a picture, 0 for a refusal.
void Decode(benchmark::State& state, const Bytes& bytes) {
    bool decoded = false;
    for (auto _ : state) {
        engine::ImageDecoder::Image image;
        std::string error;
        decoded = engine::ImageDecoder::Decode(bytes, image, error);
        benchmark::DoNotOptimize(image.pixels.data());
    }
    state.counters["decoded"] = decoded;
    state.counters["file_kB"] = static_cast<double>(bytes.size()) / 1024;
}

const Bytes& SmallPng() {
    static const Bytes png = [] {
        std::vector<Bytes> rows(64, Bytes(64 * 4));
        for (size_t y = 0; y < rows.size(); ++y) {
            for (size_t i = 0; i < rows[y].size(); ++i) rows[y][i] = static_cast<uint8_t>(i * 5 + y);
        }
        return testsupport::Png(64, 64, 6, 8, rows);
    }();
    return png;
}

// The same picture behind 1,000 zTXt chunks, each inflating to 7.9 MB: a 7.7 MB file.
const Bytes& TextChunkPng() {
    static const Bytes png = [] {
        const Bytes text = testsupport::CompressedText(7'900'000);
        Bytes out(SmallPng().begin(), SmallPng().begin() + 33);  // signature and header
        for (int i = 0; i < 1000; ++i) testsupport::Chunk(out, "zTXt", text);
        out.insert(out.end(), SmallPng().begin() + 33, SmallPng().end());
        return out;
    }();
    return png;
}

void BM_DecodePng(benchmark::State& state) { Decode(state, SmallPng()); }
void BM_DecodePngBehindThousandTextChunks(benchmark::State& state) { Decode(state, TextChunkPng()); }

// 4096x4096, the largest square the decoder takes.
constexpr int kSide = 4096;

// An ordinary progressive file: the library's own scans over a busy picture.
Bytes OrdinaryProgressive(J_COLOR_SPACE space) {
    testsupport::JpegSetup setup;
    setup.space = space;
    setup.progressive = true;
    setup.subsample = true;
    setup.quality = 85;
    return testsupport::Jpeg(kSide, kSide, Photo, setup);
}

void BM_DecodeJpegProgressiveGrey(benchmark::State& state) {
    static const Bytes jpeg = OrdinaryProgressive(JCS_GRAYSCALE);
    Decode(state, jpeg);
}

void BM_DecodeJpegProgressiveColour(benchmark::State& state) {
    static const Bytes jpeg = OrdinaryProgressive(JCS_YCbCr);
    Decode(state, jpeg);
}

// Flat grey pictures of `scans` scans: all but the first empty.
void BM_DecodeJpegManyEmptyScans(benchmark::State& state) {
    const int scans = static_cast<int>(state.range(0));
    static std::vector<std::pair<int, Bytes>> made;
    const Bytes* jpeg = nullptr;
    for (const auto& [n, bytes] : made) {
        if (n == scans) jpeg = &bytes;
    }
    if (!jpeg) jpeg = &made.emplace_back(scans, testsupport::ManyScanJpeg(kSide, kSide, scans)).second;
    Decode(state, *jpeg);
}

BENCHMARK(BM_DecodePng)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodePngBehindThousandTextChunks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeJpegProgressiveGrey)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeJpegProgressiveColour)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeJpegManyEmptyScans)->Arg(24)->Arg(32)->Arg(64)->Arg(497)->Arg(501)->Unit(benchmark::kMillisecond);

}  // namespace
