#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bridge/ScriptAllocator.h"

namespace bridgetest {
namespace {

using bridge::ScriptAllocator;

// The runtime's contract: a block grown or shrunk keeps its bytes up to the smaller size,
// within a size class and across classes and the heap alike.
TEST(ScriptAllocatorTest, ResizedBlocksKeepTheirBytes) {
    struct Case {
        size_t from;
        size_t to;
    };
    const Case cases[] = {{16, 10}, {10, 16}, {24, 200}, {200, 24}, {100, 1000}, {1000, 50}, {1000, 5000}, {5000, 300}};
    ScriptAllocator allocator;
    for (const Case& c : cases) {
        auto* block = static_cast<uint8_t*>(ScriptAllocator::Alloc(&allocator, nullptr, 0, c.from));
        ASSERT_NE(block, nullptr);
        for (size_t i = 0; i < c.from; ++i) block[i] = static_cast<uint8_t>(i * 7 + 1);
        auto* resized = static_cast<uint8_t*>(ScriptAllocator::Alloc(&allocator, block, c.from, c.to));
        ASSERT_NE(resized, nullptr);
        for (size_t i = 0; i < std::min(c.from, c.to); ++i) {
            ASSERT_EQ(resized[i], static_cast<uint8_t>(i * 7 + 1)) << c.from << " -> " << c.to << " at " << i;
        }
        std::memset(resized, 0xAB, c.to);  // the whole new size is usable
        EXPECT_EQ(ScriptAllocator::Alloc(&allocator, resized, c.to, 0), nullptr);
    }
}

// Blocks of every small size live side by side without overlapping, over many chunks.
TEST(ScriptAllocatorTest, LiveBlocksNeverOverlap) {
    ScriptAllocator allocator;
    std::vector<std::pair<uint8_t*, size_t>> blocks;
    for (size_t n = 0; n < 20000; ++n) {
        const size_t size = 1 + n % ScriptAllocator::kMaxSmall;
        auto* block = static_cast<uint8_t*>(ScriptAllocator::Alloc(&allocator, nullptr, 0, size));
        ASSERT_NE(block, nullptr);
        std::memset(block, static_cast<int>(n & 0xFF), size);
        blocks.emplace_back(block, size);
        if (n % 3 == 0) {  // free some, so that later blocks reuse them
            auto [old, oldSize] = blocks[blocks.size() / 2];
            ScriptAllocator::Alloc(&allocator, old, oldSize, 0);
            blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(blocks.size() / 2));
        }
    }
    for (size_t i = 0; i < blocks.size(); ++i) {
        const auto [block, size] = blocks[i];
        const uint8_t first = block[0];
        for (size_t j = 1; j < size; ++j) ASSERT_EQ(block[j], first) << "block " << i;
    }
    for (auto [block, size] : blocks) ScriptAllocator::Alloc(&allocator, block, size, 0);
}

}  // namespace
}  // namespace bridgetest
