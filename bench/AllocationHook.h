// Counts the heap allocations of a benchmark program: include it in the program's one
// source file, which then replaces the global operator new. `ReportAllocations` puts the
// allocations per iteration into the counter `allocs`.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>

namespace benchalloc {
inline size_t gAllocations = 0;

inline void ReportAllocations(benchmark::State& state, size_t allocations) {
    state.counters["allocs"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
}  // namespace benchalloc

// The replacements below pair malloc with free throughout; seen in one file with their
// callers, GCC takes the pairs for mismatched ones.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t n) {
    ++benchalloc::gAllocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    ++benchalloc::gAllocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
