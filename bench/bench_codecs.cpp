// Checksum and digest throughput of the platform codecs beside the libraries they wrap,
// called directly on the same buffers (the wrappers should keep at least 0.9 of the
// direct rate), and the cost of one draw of the script random generator.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/qv_crc.h"
#include "platform/qv_md5.h"
#include "platform/qv_rand.h"

namespace {

std::vector<uint8_t> Buffer(size_t n) {
    std::mt19937 rng(9);
    std::vector<uint8_t> b(n);
    for (auto& v : b) v = static_cast<uint8_t>(rng());
    return b;
}

void Sized(benchmark::internal::Benchmark* b) { b->Arg(64)->Arg(64 * 1024); }

void BM_QvCrc32(benchmark::State& state) {
    const auto bytes = Buffer(static_cast<size_t>(state.range(0)));
    const auto n = static_cast<int32_t>(bytes.size());
    for (auto _ : state) benchmark::DoNotOptimize(quillon::qv_crc::crc32(bytes, 0, n));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * n);
}
BENCHMARK(BM_QvCrc32)->Apply(Sized);

void BM_ZlibCrc32(benchmark::State& state) {
    const auto bytes = Buffer(static_cast<size_t>(state.range(0)));
    const auto n = static_cast<uInt>(bytes.size());
    for (auto _ : state) benchmark::DoNotOptimize(::crc32(0L, bytes.data(), n));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * n);
}
BENCHMARK(BM_ZlibCrc32)->Apply(Sized);

void BM_QvCalcMD5(benchmark::State& state) {
    const auto bytes = Buffer(static_cast<size_t>(state.range(0)));
    quillon::qv_md5 md5;
    for (auto _ : state) {
        benchmark::DoNotOptimize(md5.CalcMD5(bytes).data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_QvCalcMD5)->Apply(Sized);

// The EVP calls as an application writes them: one context, reused, and the library's MD5.
void BM_EvpMD5(benchmark::State& state) {
    const auto bytes = Buffer(static_cast<size_t>(state.range(0)));
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    for (auto _ : state) {
        EVP_DigestInit_ex(ctx, EVP_md5(), nullptr);
        EVP_DigestUpdate(ctx, bytes.data(), bytes.size());
        EVP_DigestFinal_ex(ctx, out, &size);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    EVP_MD_CTX_free(ctx);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_EvpMD5)->Apply(Sized);

void BM_QvRandDraw(benchmark::State& state) {
    quillon::qv_rand::g_srand(1);
    for (auto _ : state) benchmark::DoNotOptimize(quillon::qv_rand::g_rand(0, 100));
}
BENCHMARK(BM_QvRandDraw);

}  // namespace
