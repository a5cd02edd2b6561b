// Bump-heap allocation: the small requests of a data table's cells and strings, with the
// heap released once per batch as a table is; and the plain native block for scale.
#include <benchmark/benchmark.h>

#include "app/NativeMemory.h"
#include "app/TinyNativeHeap.h"

namespace {

using quillon::Zuzud::NativeMemory;
using quillon::Zuzud::NativeMemoryType;
using quillon::Zuzud::TinyNativeHeap;

// Requests of range(0) bytes until range(1) bytes are handed out, then Clear. The time per
// item includes taking and freeing the chunks; batches past the allocator's trim threshold
// also pay for fresh pages from the system.
void BM_TinyNativeHeapAllocate(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    const int count = static_cast<int>(state.range(1) / state.range(0));
    TinyNativeHeap heap;
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) benchmark::DoNotOptimize(heap.Allocate(size));
        heap.Clear();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
}
BENCHMARK(BM_TinyNativeHeapAllocate)
    ->ArgNames({"bytes", "batch"})
    ->Args({8, 64 << 10})
    ->Args({24, 64 << 10})
    ->Args({100, 64 << 10})
    ->Args({24, 4 << 20});

void BM_NativeMemoryAllocFree(benchmark::State& state) {
    for (auto _ : state) {
        void* p = NativeMemory::Alloc(24, NativeMemoryType::None);
        benchmark::DoNotOptimize(p);
        NativeMemory::Free(p);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_NativeMemoryAllocFree);

}  // namespace
