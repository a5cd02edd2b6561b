/*
 * Checks the untyped growing array whose block comes from the native allocator under the RawList
 * type. The element size is passed with each call, so capacity and size count elements while data
 * is a byte pointer. The allocator's counters serve as a second witness that old blocks are freed
 * on growth and the last one on destruction.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "app/NativeMemory.h"
#include "app/RawDataList.h"

namespace {

using quillon::RawDataList;
using quillon::Zuzud::NativeMemory;
using quillon::Zuzud::NativeMemoryType;

auto& RawListInfo() { return NativeMemory::TypeInfos[static_cast<int>(NativeMemoryType::RawList)]; }

void AddInt(RawDataList& l, int32_t v) { std::memcpy(l.Add(4), &v, 4); }
// Copies the bytes out instead of casting the pointer, as AddInt copies them in, so the untyped
// block is never read through an int pointer.
int32_t IntAt(const RawDataList& l, int i) {
    int32_t v;
    std::memcpy(&v, l.data + i * 4, 4);
    return v;
}

TEST(RawDataListTest, GrowsFrom32ByDoublingAndKeepsItsValues) {
    const int32_t bytes = RawListInfo().size.load();
    const int32_t blocks = RawListInfo().count.load();
    {
        RawDataList l;
        AddInt(l, 0);
        EXPECT_EQ(l.capacity, 32);
        // 32 elements of 4 bytes plus the allocator's header of 8 make 136 bytes; after doubling
        // it is 264.
        EXPECT_EQ(RawListInfo().size.load() - bytes, 32 * 4 + 8);
        for (int i = 1; i < 32; ++i) AddInt(l, i);
        EXPECT_EQ(l.capacity, 32);
        AddInt(l, 32);
        EXPECT_EQ(l.capacity, 64);
        EXPECT_EQ(l.size, 33);
        EXPECT_EQ(RawListInfo().count.load() - blocks, 1);  // the old block was freed
        EXPECT_EQ(RawListInfo().size.load() - bytes, 64 * 4 + 8);
        for (int i = 0; i < 33; ++i) ASSERT_EQ(IntAt(l, i), i);
    }
    EXPECT_EQ(RawListInfo().size.load(), bytes);
    EXPECT_EQ(RawListInfo().count.load(), blocks);
}

TEST(RawDataListTest, ResetKeepsABlockThatIsLargeEnough) {
    RawDataList l;
    for (int i = 0; i < 20; ++i) AddInt(l, i + 100);
    uint8_t* block = l.data;

    l.Reset(10, 4);
    EXPECT_EQ(l.size, 10);
    EXPECT_EQ(l.data, block);
    EXPECT_EQ(IntAt(l, 9), 109);
    // 32 is the full capacity, so this still fits the block. Growing the size again uncovers the
    // old values 110 to 119.
    l.Reset(32, 4);
    EXPECT_EQ(l.data, block);
    EXPECT_EQ(IntAt(l, 19), 119);  // not cleared
    l.Reset(0, 4);
    EXPECT_EQ(l.size, 0);
    EXPECT_EQ(l.data, block);
    l.Reset(-3, 4);
    EXPECT_EQ(l.size, 0);

    l.Reset(40, 4);
    EXPECT_EQ(l.size, 40);
    // A Reset beyond the capacity allocates exactly what is asked for, unlike Add, which would
    // have doubled 32 to 64. The 160 bytes written next are 40 * 4.
    EXPECT_EQ(l.capacity, 40);
    std::memset(l.data, 0, 160);

    l.Clear();
    EXPECT_EQ(l.data, nullptr);
    EXPECT_EQ(l.size, 0);
    EXPECT_EQ(l.capacity, 0);
}

TEST(RawDataListTest, ResetFromAnotherListCopiesItsBytes) {
    RawDataList source;
    for (int i = 0; i < 5; ++i) AddInt(source, i * 3);
    RawDataList copy;
    copy.Reset(source, 4);
    ASSERT_EQ(copy.size, 5);
    EXPECT_NE(copy.data, source.data);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(IntAt(copy, i), i * 3);

    // Source and target share one block here, so it must not be released or resized before it is
    // read.
    copy.Reset(copy, 4);  // onto itself: unchanged
    EXPECT_EQ(copy.size, 5);
    EXPECT_EQ(IntAt(copy, 4), 12);

    RawDataList empty;
    copy.Reset(empty, 4);
    EXPECT_EQ(copy.size, 0);
}

}  // namespace
