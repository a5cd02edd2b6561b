/*
 * Serves the script runtime's allocate, resize and free requests through Alloc, which picks free
 * lists or the heap by block size. Take reuses a freed block of the class or cuts a new one from
 * the chunk, and Give puts one back. Blocks carry no header, so oldSize must be exact: it alone
 * tells where a block came from.
 */
#include "bridge/ScriptAllocator.h"

#include <cstdlib>
#include <cstring>

namespace bridge {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUseFreeLists = false;
#else
constexpr bool kUseFreeLists = true;
#endif

// Zero must stay out, as ClassOf subtracts one from the size.
bool IsSmall(size_t size) { return kUseFreeLists && size != 0 && size <= ScriptAllocator::kMaxSmall; }

}  // namespace

ScriptAllocator::~ScriptAllocator() {
    for (void* chunk : mChunks) std::free(chunk);
}

void* ScriptAllocator::Take(size_t cls) {
    if (void* block = mFree[cls]) {
        // The block's first bytes hold the next free block, which becomes the head.
        mFree[cls] = *static_cast<void**>(block);
        return block;
    }
    const size_t size = (cls + 1) * kGranule;
    if (mLeft < size) {
        // The rest of the old chunk (less than a block of this class) is given up.
        void* chunk = std::malloc(kChunkSize);
        if (!chunk) return nullptr;
        mChunks.push_back(chunk);
        mCursor = static_cast<char*>(chunk);
        mLeft = kChunkSize;
    }
    void* block = mCursor;
    mCursor += size;
    mLeft -= size;
    return block;
}

void ScriptAllocator::Give(void* block, size_t cls) {
    *static_cast<void**>(block) = mFree[cls];
    mFree[cls] = block;
}

void* ScriptAllocator::Alloc(void* ud, void* block, size_t oldSize, size_t newSize) {
    auto& self = *static_cast<ScriptAllocator*>(ud);
    const bool wasSmall = block && IsSmall(oldSize);
    if (newSize == 0) {
        if (wasSmall) {
            self.Give(block, ClassOf(oldSize));
        } else {
            std::free(block);
        }
        return nullptr;
    }
    if (!IsSmall(newSize)) {
        // A small block lies inside a chunk, so realloc cannot take it; it is copied out by hand.
        if (!wasSmall) return std::realloc(block, newSize);
        void* grown = std::malloc(newSize);
        if (!grown) return nullptr;
        std::memcpy(grown, block, oldSize);
        self.Give(block, ClassOf(oldSize));
        return grown;
    }
    // Sizes 17 to 32 share class 1, so resizing among them moves nothing.
    if (wasSmall && ClassOf(oldSize) == ClassOf(newSize)) return block;
    void* moved = self.Take(ClassOf(newSize));
    if (!moved) {
        // The runtime counts on a block that shrinks staying where it is.
        return newSize <= oldSize ? block : nullptr;
    }
    if (block) {
        std::memcpy(moved, block, oldSize < newSize ? oldSize : newSize);
        if (wasSmall) {
            self.Give(block, ClassOf(oldSize));
        } else {
            std::free(block);
        }
    }
    return moved;
}

}  // namespace bridge
