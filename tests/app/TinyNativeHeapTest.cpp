#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "app/NativeMemory.h"
#include "app/TinyNativeHeap.h"

namespace {

using quillon::Zuzud::NativeMemory;
using quillon::Zuzud::NativeMemoryType;
using quillon::Zuzud::TinyNativeHeap;

uint8_t* Bytes(void* p) { return static_cast<uint8_t*>(p); }

int32_t Chunks() { return NativeMemory::TypeInfos[static_cast<int>(NativeMemoryType::ChunkHeap)].count.load(); }
int32_t ChunkBytes() { return NativeMemory::TypeInfos[static_cast<int>(NativeMemoryType::ChunkHeap)].size.load(); }

class TinyNativeHeapTest : public ::testing::Test {
protected:
    void SetUp() override {
        chunks = Chunks();
        chunkBytes = ChunkBytes();
    }
    int32_t chunks = 0;
    int32_t chunkBytes = 0;
};

TEST_F(TinyNativeHeapTest, SmallRequestsBumpThroughOneStandardChunk) {
    TinyNativeHeap heap;
    EXPECT_EQ(heap.chunkSize(), 16000);
    EXPECT_EQ(heap.memorySize(), 0);

    uint8_t* first = Bytes(heap.Allocate(1));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 8, 0u);
    EXPECT_EQ(Chunks() - chunks, 1);
    EXPECT_GE(heap.memorySize(), 16000);
    EXPECT_EQ(Bytes(heap.Allocate(1)), first + 8);
    EXPECT_EQ(Bytes(heap.Allocate(13)), first + 16);  // rounded up to 16
    EXPECT_EQ(Bytes(heap.Allocate(8)), first + 32);

    // The whole 16000 usable bytes serve requests before a second chunk is made.
    uint8_t* p = first + 40;
    EXPECT_EQ(Bytes(heap.Allocate(8000 - 40)), p);
    EXPECT_EQ(Bytes(heap.Allocate(8000)), first + 8000);
    std::memset(first, 0x5A, 16000);
    EXPECT_EQ(Chunks() - chunks, 1);
    uint8_t* second = Bytes(heap.Allocate(8));
    EXPECT_EQ(Chunks() - chunks, 2);
    EXPECT_EQ(Bytes(heap.Allocate(8)), second + 8);
}

TEST_F(TinyNativeHeapTest, ALargeRequestGetsItsOwnChunkAndTheCurrentChunkStays) {
    TinyNativeHeap heap;
    uint8_t* first = Bytes(heap.Allocate(8000));
    heap.Allocate(7896);  // 104 usable bytes left in the current chunk
    const int before = heap.memorySize();

    uint8_t* large = Bytes(heap.Allocate(8001));
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(Chunks() - chunks, 2);
    const int ownChunk = heap.memorySize() - before;
    EXPECT_GE(ownChunk, 8008);  // 8001 rounded up, in a chunk of its own size
    EXPECT_LT(ownChunk, 16000);
    std::memset(large, 0x11, 8008);

    // The remaining 104 bytes still serve small requests, then a new standard chunk follows.
    EXPECT_EQ(Bytes(heap.Allocate(16)), first + 15896);
    EXPECT_EQ(Bytes(heap.Allocate(88)), first + 15912);
    EXPECT_EQ(Chunks() - chunks, 2);
    uint8_t* next = Bytes(heap.Allocate(8));
    EXPECT_EQ(Chunks() - chunks, 3);
    EXPECT_EQ(Bytes(heap.Allocate(8)), next + 8);
}

TEST_F(TinyNativeHeapTest, HalfAChunkIsStillASmallRequest) {
    TinyNativeHeap heap;
    uint8_t* first = Bytes(heap.Allocate(8000));
    EXPECT_EQ(Bytes(heap.Allocate(8000)), first + 8000);  // exactly 8000 left: served from the chunk
    EXPECT_EQ(Chunks() - chunks, 1);

    TinyNativeHeap other;
    other.Allocate(8008);  // own chunk: no current chunk yet
    EXPECT_EQ(Chunks() - chunks, 2);
    uint8_t* a = Bytes(other.Allocate(8));
    other.Allocate(8000);
    // 7992 bytes left: 8000 makes a new standard chunk that becomes current.
    uint8_t* b = Bytes(other.Allocate(8000));
    EXPECT_EQ(Chunks() - chunks, 4);
    EXPECT_NE(b, a + 8008);
    EXPECT_EQ(Bytes(other.Allocate(8)), b + 8000);
}

TEST_F(TinyNativeHeapTest, ClearAndDestructionFreeEveryChunk) {
    {
        TinyNativeHeap heap;
        heap.Allocate(100);
        heap.Allocate(9000);
        heap.AllocateChunk(64);
        for (int i = 0; i < 3000; ++i) heap.Allocate(24);
        EXPECT_GT(Chunks() - chunks, 3);
        heap.Clear();
        EXPECT_EQ(heap.memorySize(), 0);
        EXPECT_EQ(Chunks(), chunks);
        EXPECT_EQ(ChunkBytes(), chunkBytes);
        heap.Clear();  // nothing left to free

        // Usable again after Clear.
        EXPECT_NE(heap.Allocate(8), nullptr);
        TinyNativeHeap moved = std::move(heap);
        EXPECT_EQ(heap.memorySize(), 0);
        EXPECT_GT(moved.memorySize(), 0);
    }
    EXPECT_EQ(Chunks(), chunks);
    EXPECT_EQ(ChunkBytes(), chunkBytes);
}

TEST_F(TinyNativeHeapTest, AllocateChunkLeavesTheCurrentChunkAlone) {
    TinyNativeHeap heap;
    uint8_t* first = Bytes(heap.Allocate(8));
    const int before = heap.memorySize();
    uint8_t* buffer = Bytes(heap.AllocateChunk(100));
    ASSERT_NE(buffer, nullptr);
    std::memset(buffer, 0x22, 100);
    EXPECT_GE(heap.memorySize() - before, 100);
    EXPECT_EQ(Bytes(heap.Allocate(8)), first + 8);
}

TEST_F(TinyNativeHeapTest, ChunkSizeIsAtLeast4000AndAMultipleOf8) {
    TinyNativeHeap heap;
    heap.chunkSize(100);
    EXPECT_EQ(heap.chunkSize(), 4000);
    heap.chunkSize(4001);
    EXPECT_EQ(heap.chunkSize(), 4008);

    // Half of the new size separates small from large requests.
    uint8_t* first = Bytes(heap.Allocate(2000));
    EXPECT_EQ(Bytes(heap.Allocate(2000)), first + 2000);
    EXPECT_EQ(Chunks() - chunks, 1);
    heap.Allocate(2005);  // 2008 > 2004: own chunk
    EXPECT_EQ(Chunks() - chunks, 2);
    EXPECT_EQ(Bytes(heap.Allocate(8)), first + 4000);
}

TEST_F(TinyNativeHeapTest, ZeroAndNegativeSizes) {
    TinyNativeHeap heap;
    EXPECT_EQ(heap.Allocate(-1), nullptr);
    EXPECT_EQ(Chunks(), chunks);
    // A zero-byte request on an empty heap still gives a real address.
    void* p = heap.Allocate(0);
    EXPECT_NE(p, nullptr);
    EXPECT_EQ(heap.Allocate(8), p);
    EXPECT_EQ(heap.AllocateChunk(-5), nullptr);
}

}  // namespace
