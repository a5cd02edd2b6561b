/*
 * Checks the bookkeeping of the native allocator: each block adds its requested bytes plus an
 * 8-byte header, and a count of one, to a grand total and to the slot of its type, and Free takes
 * the same amounts away again. The tests take a snapshot of the process-wide counters before they
 * start and compare against it, so they do not need the counters to begin at zero. Every block
 * taken must be freed before the last comparison.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <thread>
#include <vector>

#include "app/NativeMemory.h"

namespace {

using quillon::Zuzud::NativeMemory;
using quillon::Zuzud::NativeMemoryType;

// Holds plain copies of the counters, read one after another rather than as one atomic step. A
// snapshot is therefore exact only while no other thread allocates or frees.
struct Snapshot {
    int32_t totalSize, totalCount;
    int32_t typeSize[NativeMemory::cInfo], typeCount[NativeMemory::cInfo];

    static Snapshot Take() {
        Snapshot s{};
        s.totalSize = NativeMemory::allocTotalInfo.size.load();
        s.totalCount = NativeMemory::allocTotalInfo.count.load();
        for (int t = 0; t < NativeMemory::cInfo; ++t) {
            s.typeSize[t] = NativeMemory::TypeInfos[t].size.load();
            s.typeCount[t] = NativeMemory::TypeInfos[t].count.load();
        }
        return s;
    }
    // Comparing raw bytes works because every member is an int32_t, which leaves no padding
    // between them. A wider or smaller member could bring in padding bytes with arbitrary
    // contents.
    bool operator==(const Snapshot& o) const { return std::memcmp(this, &o, sizeof o) == 0; }
};

TEST(NativeMemoryTest, BlocksAreCountedPerTypeWithTheirHeaderAndFreedExactly) {
    struct Case {
        int bytes;
        NativeMemoryType type;
    };
    const Case cases[] = {{100, NativeMemoryType::RawList},
                          {0, NativeMemoryType::None},
                          {1, NativeMemoryType::ChunkHeap},
                          {4096, NativeMemoryType::AssetBundle},
                          {7, NativeMemoryType::StringMerge}};
    for (const Case& c : cases) {
        const Snapshot before = Snapshot::Take();
        const int t = static_cast<int>(c.type);
        void* p = NativeMemory::Alloc(c.bytes, c.type);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
        // Writes the whole requested range, so a block that is too short would damage its
        // surroundings. For the case of 0 bytes this writes nothing, yet the block still counts as
        // 8 bytes.
        std::memset(p, 0xAB, static_cast<size_t>(c.bytes));
        const Snapshot during = Snapshot::Take();
        EXPECT_EQ(during.totalSize - before.totalSize, c.bytes + 8) << c.bytes;
        EXPECT_EQ(during.totalCount - before.totalCount, 1);
        EXPECT_EQ(during.typeSize[t] - before.typeSize[t], c.bytes + 8);
        EXPECT_EQ(during.typeCount[t] - before.typeCount[t], 1);
        NativeMemory::Free(p);
        EXPECT_TRUE(Snapshot::Take() == before) << c.bytes;
    }
}

TEST(NativeMemoryTest, TheCountMarkerIsNoTypeAndCountsOnlyInTheTotal) {
    const Snapshot before = Snapshot::Take();
    // Count is the end marker of the enum and has no slot of its own, so the 16 + 8 = 24 bytes
    // appear in the total alone. Free has to recognise this from the block as well, or it would
    // change a slot that Alloc never touched.
    const auto p = reinterpret_cast<intptr_t>(NativeMemory::Alloc(16, NativeMemoryType::Count));
    const Snapshot during = Snapshot::Take();
    EXPECT_EQ(during.totalSize - before.totalSize, 24);
    for (int t = 0; t < NativeMemory::cInfo; ++t) EXPECT_EQ(during.typeCount[t], before.typeCount[t]);
    NativeMemory::Free(p);  // the pointer-sized integer form
    EXPECT_TRUE(Snapshot::Take() == before);
}

TEST(NativeMemoryTest, AllocZeroClearsAndBadSizesThrowWithoutCounting) {
    const Snapshot before = Snapshot::Take();
    auto* p = static_cast<uint8_t*>(NativeMemory::AllocZero(257, NativeMemoryType::None));
    for (int i = 0; i < 257; ++i) ASSERT_EQ(p[i], 0) << i;
    std::memset(p, 1, 257);
    // Clears bytes 1 to 255 and leaves the ones at both ends, which shows an error of one byte on
    // either side.
    NativeMemory::FillZero(p + 1, 255);
    EXPECT_EQ(p[0], 1);
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(p[255], 0);
    EXPECT_EQ(p[256], 1);
    NativeMemory::FillZero(p, -1);  // nothing
    EXPECT_EQ(p[0], 1);
    NativeMemory::Free(p);

    EXPECT_THROW(NativeMemory::Alloc(-1, NativeMemoryType::None), std::bad_alloc);
    // The largest int leaves no room for the header: adding 8 would overflow. The request must
    // fail before any counter moves, which the last comparison confirms.
    EXPECT_THROW(NativeMemory::Alloc(0x7FFFFFFF, NativeMemoryType::None), std::bad_alloc);
    NativeMemory::Free(nullptr);
    EXPECT_TRUE(Snapshot::Take() == before);
}

TEST(NativeMemoryTest, CountersStayExactUnderConcurrentUse) {
    const Snapshot before = Snapshot::Take();
    constexpr int kThreads = 8;
    constexpr int kBlocks = 5000;
    // Sized before the threads start, so the outer vector never moves and each thread appends to
    // its own inner vector without a lock.
    std::vector<std::vector<void*>> held(kThreads);
    auto run = [&](auto&& body) {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) threads.emplace_back(body, t);
        for (auto& th : threads) th.join();
    };
    // Every thread allocates (and churns) blocks of its own type and keeps kBlocks of them.
    run([&](int t) {
        const auto type = static_cast<NativeMemoryType>(t % NativeMemory::cInfo);
        for (int i = 0; i < kBlocks; ++i) {
            NativeMemory::Free(NativeMemory::Alloc(i % 64, type));
            held[t].push_back(NativeMemory::Alloc(24, type));
        }
    });
    const Snapshot during = Snapshot::Take();
    EXPECT_EQ(during.totalCount - before.totalCount, kThreads * kBlocks);
    EXPECT_EQ(during.totalSize - before.totalSize, kThreads * kBlocks * 32);
    for (int t = 0; t < NativeMemory::cInfo; ++t) {
        // Spreads 8 threads over the types the way t % cInfo does. With 5 types, for example, 8 /
        // 5 gives one thread each and the remainder of 3 gives types 0 to 2 a second one, so those
        // would hold 10000 blocks.
        const int threadsOfType = kThreads / NativeMemory::cInfo + (t < kThreads % NativeMemory::cInfo ? 1 : 0);
        EXPECT_EQ(during.typeCount[t] - before.typeCount[t], threadsOfType * kBlocks) << t;
    }
    run([&](int t) {
        for (void* p : held[t]) NativeMemory::Free(p);
    });
    EXPECT_TRUE(Snapshot::Take() == before);
}

}  // namespace
