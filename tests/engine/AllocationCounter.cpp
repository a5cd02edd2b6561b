// Global operator new replacement for this test program, counting per thread.
#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {
// One count for each thread, so allocations made by other threads don't disturb a measurement.
thread_local size_t tAllocations = 0;
}

void* operator new(std::size_t n) {
    ++tAllocations;
    // malloc may return null for a size of 0, which would look like a failure, so at least one
    // byte is requested.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    ++tAllocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace testsupport {
AllocationCounter::AllocationCounter() : mStart(tAllocations) {}
AllocationCounter::~AllocationCounter() = default;
// The difference from the count at construction. Frees don't lower it, and it must be read on the
// constructing thread.
size_t AllocationCounter::count() const { return tAllocations - mStart; }
}  // namespace testsupport
