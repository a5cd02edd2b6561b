// Bump allocator over chunks taken from NativeMemory, for many small allocations that
// are all released together (the cells and strings of one data table). Not guarded:
// a heap belongs to one thread at a time.
#pragma once

#include <cstdint>

namespace quillon::Zuzud {

class TinyNativeHeap {
public:
    static constexpr int cDefaultChunkSize = 16000;
    static constexpr int cMinChunkSize = 4000;

    TinyNativeHeap() = default;
    ~TinyNativeHeap() { Clear(); }
    TinyNativeHeap(const TinyNativeHeap&) = delete;
    TinyNativeHeap& operator=(const TinyNativeHeap&) = delete;
    TinyNativeHeap(TinyNativeHeap&& other) noexcept;
    TinyNativeHeap& operator=(TinyNativeHeap&& other) noexcept;

    // `nSize_` bytes rounded up to a multiple of 8, 8-byte aligned, valid until Clear.
    // Null for a negative size.
    void* Allocate(int nSize_) {
        if (nSize_ >= 0 && nSize_ <= cMaxRequest) {
            const int n = (nSize_ + 7) & ~7;
            if (mPos != nullptr && mEnd - mPos >= n) {
                uint8_t* p = mPos;
                mPos += n;
                return p;
            }
        }
        return AllocateSlow(nSize_);
    }

    // Links a chunk of exactly `memSize` usable bytes; the current chunk stays current.
    void* AllocateChunk(int memSize);

    // Frees every chunk; every address handed out becomes invalid.
    void Clear();
    void Dispose() { Clear(); }

    int chunkSize() const { return mChunkSize; }
    // At least 4000, rounded up to a multiple of 8; applies to chunks made afterwards.
    void chunkSize(int value);
    // Bytes taken by all chunks, chunk headers included.
    int memorySize() const { return mMemorySize; }

private:
    // Chunk header at the start of a ChunkHeap block; the usable bytes follow it.
    // On a 64-bit target it is 16 bytes, which keeps the usable bytes 8-byte aligned.
    struct Chunk {
        Chunk* mNext;   // next older chunk
        int32_t mSize;  // usable bytes
    };
    static_assert(sizeof(Chunk) % 8 == 0);

    static constexpr int cMaxRequest = 0x7FFFFFF0;

    void* AllocateSlow(int nSize_);

    Chunk* mChunk = nullptr;  // newest chunk, head of the list
    uint8_t* mPos = nullptr;  // next free byte of the current chunk
    uint8_t* mEnd = nullptr;  // end of the current chunk's usable bytes
    int32_t mChunkSize = cDefaultChunkSize;
    int32_t mMemorySize = 0;
};

}  // namespace quillon::Zuzud
