/*
 * Allocates raw blocks with malloc, puts a header in front of the address the caller gets, and
 * keeps running totals overall and per type. Free steps back to that header and subtracts what
 * Alloc added, so it accepts only addresses that came from Alloc or AllocZero.
 */
#include "app/NativeMemory.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace quillon::Zuzud {

NativeMemory::Info NativeMemory::TypeInfos[NativeMemory::cInfo];
NativeMemory::Info NativeMemory::allocTotalInfo;

namespace {

// The header is stored little-endian in two 32-bit fields; the system allocator's
// alignment (at least 8) keeps the user bytes 8-byte aligned.
struct BlockHeader {
    int32_t size;  // total bytes, header included
    int32_t type;
};
static_assert(sizeof(BlockHeader) == NativeMemory::cHeaderSize);

// Takes negative values for a free. Each counter is atomic by itself, so a reader may see the new
// size with the old count.
void Tally(int32_t type, int32_t size, int32_t blocks) {
    NativeMemory::allocTotalInfo.size.fetch_add(size, std::memory_order_relaxed);
    NativeMemory::allocTotalInfo.count.fetch_add(blocks, std::memory_order_relaxed);
    if (type >= 0 && type < NativeMemory::cInfo) {
        NativeMemory::TypeInfos[type].size.fetch_add(size, std::memory_order_relaxed);
        NativeMemory::TypeInfos[type].count.fetch_add(blocks, std::memory_order_relaxed);
    }
}

}  // namespace

void* NativeMemory::Alloc(int c, NativeMemoryType nMemType_) {
    // Keeps the sum below within int32_t: the largest accepted `c` is 2147483639. A `c` of 0 still
    // gets a block, holding just the header.
    if (c < 0 || c > std::numeric_limits<int32_t>::max() - cHeaderSize) throw std::bad_alloc();
    const int32_t total = c + cHeaderSize;
    auto* block = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(total)));
    if (block == nullptr) throw std::bad_alloc();
    const BlockHeader header{total, static_cast<int32_t>(nMemType_)};
    std::memcpy(block, &header, sizeof header);
    Tally(header.type, total, 1);
    return block + cHeaderSize;
}

void* NativeMemory::AllocZero(int c, NativeMemoryType t) {
    void* p = Alloc(c, t);
    std::memset(p, 0, static_cast<size_t>(c));
    return p;
}

void NativeMemory::FillZero(uint8_t* p, int c) {
    if (p == nullptr || c <= 0) return;
    std::memset(p, 0, static_cast<size_t>(c));
}

void NativeMemory::Free(void* p) {
    if (p == nullptr) return;
    uint8_t* block = static_cast<uint8_t*>(p) - cHeaderSize;
    BlockHeader header;
    // Copied out before the block is freed, because the tally still needs size and type.
    std::memcpy(&header, block, sizeof header);
    std::free(block);
    Tally(header.type, -header.size, -1);
}

}  // namespace quillon::Zuzud
