/*
 * Serves small requests by moving a pointer through the current chunk and links every chunk into
 * one list, so that Clear can release them together. Allocate falls through to AllocateSlow when
 * the current chunk has no room.
 */
#include "app/TinyNativeHeap.h"

#include <cstdint>
#include <limits>
#include <new>
#include <utility>

#include "app/NativeMemory.h"

namespace quillon::Zuzud {

// The source is left empty but keeps its chunk size, so it can allocate again.
TinyNativeHeap::TinyNativeHeap(TinyNativeHeap&& other) noexcept
    : mChunk(std::exchange(other.mChunk, nullptr)),
      mPos(std::exchange(other.mPos, nullptr)),
      mEnd(std::exchange(other.mEnd, nullptr)),
      mChunkSize(other.mChunkSize),
      mMemorySize(std::exchange(other.mMemorySize, 0)) {}

TinyNativeHeap& TinyNativeHeap::operator=(TinyNativeHeap&& other) noexcept {
    if (this != &other) {
        Clear();
        mChunk = std::exchange(other.mChunk, nullptr);
        mPos = std::exchange(other.mPos, nullptr);
        mEnd = std::exchange(other.mEnd, nullptr);
        mChunkSize = other.mChunkSize;
        mMemorySize = std::exchange(other.mMemorySize, 0);
    }
    return *this;
}

void* TinyNativeHeap::AllocateSlow(int nSize_) {
    if (nSize_ < 0) return nullptr;
    // Checked before rounding, because adding 7 to a larger size could overflow int. Rounding
    // turns 13 into 16.
    if (nSize_ > cMaxRequest) throw std::bad_alloc();
    const int n = (nSize_ + 7) & ~7;
    // A large request gets a chunk of its own, so the current chunk's room still
    // serves the small requests that follow.
    if (n > mChunkSize / 2) return AllocateChunk(n);
    // With the default 16000, a request of 8000 starts a new current chunk and 8008 gets its own.
    // The old chunk's leftover room is not used again.
    auto* start = static_cast<uint8_t*>(AllocateChunk(mChunkSize));
    mPos = start + n;
    mEnd = start + mChunkSize;
    return start;
}

void* TinyNativeHeap::AllocateChunk(int memSize) {
    if (memSize < 0) return nullptr;
    constexpr int header = static_cast<int>(sizeof(Chunk));
    // The headers are subtracted from the limit, since adding them to memSize could overflow.
    if (memSize > std::numeric_limits<int32_t>::max() - header - NativeMemory::cHeaderSize) throw std::bad_alloc();
    // Allocate before counting, so a failed allocation leaves the heap as it was.
    auto* chunk = static_cast<Chunk*>(NativeMemory::Alloc(memSize + header, NativeMemoryType::ChunkHeap));
    chunk->mNext = mChunk;
    chunk->mSize = memSize;
    mChunk = chunk;
    mMemorySize += memSize + header;
    return reinterpret_cast<uint8_t*>(chunk) + header;
}

void TinyNativeHeap::Clear() {
    if (mChunk == nullptr) return;
    Chunk* chunk = mChunk;
    mMemorySize = 0;
    mChunk = nullptr;
    mPos = nullptr;
    mEnd = nullptr;
    while (chunk != nullptr) {
        // The link lies inside the block, so it is read before the block is freed.
        Chunk* next = chunk->mNext;
        NativeMemory::Free(chunk);
        chunk = next;
    }
}

// Clamping first keeps the rounding within int; 4001 becomes 4008.
void TinyNativeHeap::chunkSize(int value) {
    if (value < cMinChunkSize) value = cMinChunkSize;
    if (value > cMaxRequest) value = cMaxRequest;
    mChunkSize = (value + 7) & ~7;
}

}  // namespace quillon::Zuzud
