// The one place where raw native blocks are allocated and freed (decoded texts, table
// rows, raw content, merged script strings, geometry lists). Each block carries an
// 8-byte header {total size, type}, so it can be freed from its user address alone and
// the per-type statistics stay exact. Safe to call from any thread.
#pragma once

#include <atomic>
#include <cstdint>

namespace quillon::Zuzud {

enum class NativeMemoryType : uint8_t {
    None = 0,       // decoded UTF-16 texts, raw text and file buffers
    ChunkHeap = 1,  // chunks of TinyNativeHeap
    RawList = 2,    // storage of the raw lists
    RawArray = 3,
    Stream = 4,
    AssetBundle = 5,  // character data of the content load API
    StringMerge = 6,  // pages of the script string merger
    Count = 7,        // number of types; not a block type
};

class NativeMemory {
public:
    // Outstanding blocks: total bytes (headers included) and number of blocks.
    struct Info {
        std::atomic<int32_t> size{0};
        std::atomic<int32_t> count{0};
    };

    static constexpr int cInfo = 7;
    static constexpr int cHeaderSize = 8;

    static Info TypeInfos[cInfo];
    static Info allocTotalInfo;

    // `c` new bytes, not cleared. Throws std::bad_alloc when the block cannot be had
    // (a negative or oversized request included); nothing is counted then.
    static void* Alloc(int c, NativeMemoryType nMemType_);
    static void* AllocZero(int c, NativeMemoryType t);
    static void FillZero(uint8_t* p, int c);

    // Frees a block from the address Alloc returned. Null is ignored.
    static void Free(void* p);
    static void Free(intptr_t p) { Free(reinterpret_cast<void*>(p)); }
};

}  // namespace quillon::Zuzud
