// Replaces the global operator new of every test program that uses the counter, counting per thread.
#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {
thread_local size_t tAllocations = 0;
}

void* operator new(std::size_t n) {
    ++tAllocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    ++tAllocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// The nothrow forms too (std::stable_sort's buffer uses them), so no block is freed by a
// deallocator other than the one that made it.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    ++tAllocations;
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    ++tAllocations;
    return std::malloc(n ? n : 1);
}
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace testsupport {
AllocationCounter::AllocationCounter() : mStart(tAllocations) {}
AllocationCounter::~AllocationCounter() = default;
size_t AllocationCounter::count() const { return tAllocations - mStart; }
}  // namespace testsupport
