// The memory of one script state. Small blocks (up to 256 bytes: strings, tables, closures,
// object handles) come from free lists per size class, carved out of 64 KiB chunks: the
// collector frees and the scripts make such blocks by the thousand every frame, and a free
// list serves them much faster than the heap. Larger blocks use the heap. The chunks go
// back when the allocator does, after the state is closed. Main thread only, like the
// state; under AddressSanitizer every block uses the heap, so that misuse still shows.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace bridge {

class ScriptAllocator {
public:
    ScriptAllocator() = default;
    ScriptAllocator(const ScriptAllocator&) = delete;
    ScriptAllocator& operator=(const ScriptAllocator&) = delete;
    ~ScriptAllocator();

    // The script runtime's allocation function; `ud` is the allocator.
    static void* Alloc(void* ud, void* block, size_t oldSize, size_t newSize);

    static constexpr size_t kGranule = 16;
    static constexpr size_t kMaxSmall = 256;
    static constexpr size_t kChunkSize = 64 * 1024;

private:
    static size_t ClassOf(size_t size) { return (size - 1) / kGranule; }
    void* Take(size_t cls);
    void Give(void* block, size_t cls);

    // Head of each class's free list; a free block holds the next one.
    std::array<void*, kMaxSmall / kGranule> mFree{};
    std::vector<void*> mChunks;
    char* mCursor = nullptr;  // the unused rest of the newest chunk
    size_t mLeft = 0;
};

}  // namespace bridge
