// Counts heap allocations made on the calling thread while a scope is open. The test
// program that includes AllocationCounter.cpp replaces the global operator new.
#pragma once

#include <cstddef>

namespace testsupport {

class AllocationCounter {
public:
    AllocationCounter();
    ~AllocationCounter();
    size_t count() const;

private:
    size_t mStart;
};

}  // namespace testsupport
