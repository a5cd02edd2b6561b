// Heap allocations of a benchmark program, counted by its own operator new: include this
// header in exactly one source file of the program. `ReportAllocations` sets the counter
// "allocs" to the allocations per iteration.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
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
