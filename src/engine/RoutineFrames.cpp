#include "engine/RoutineFrames.h"

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define ENGINE_FRAMES_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ENGINE_FRAMES_ASAN 1
#endif
#endif

#ifdef ENGINE_FRAMES_ASAN
#include <sanitizer/asan_interface.h>
// A kept frame stays poisoned, so a routine used after its end is still reported.
#define FRAME_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define FRAME_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define FRAME_POISON(p, n) ((void)(p), (void)(n))
#define FRAME_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace engine {
namespace {

constexpr size_t kClasses = RoutineFrames::kClassSizes.size();

struct FreeFrame {
    FreeFrame* next;
};

// Trivially destructible, so frames given back while the thread ends (routines held by
// statics) still find it; they go to the heap once the lists are closed.
struct FreeLists {
    std::array<FreeFrame*, kClasses> heads{};
    std::array<size_t, kClasses> counts{};
    bool closed = false;
};
thread_local FreeLists tLists;

// Gives every kept frame back to the heap when its thread ends; armed by the first frame
// a thread keeps.
struct Release {
    bool armed = false;
    ~Release() {
        for (size_t c = 0; c < kClasses; ++c) {
            while (FreeFrame* f = tLists.heads[c]) {
                FRAME_UNPOISON(f, RoutineFrames::kClassSizes[c]);
                tLists.heads[c] = f->next;
                ::operator delete(f);
            }
            tLists.counts[c] = 0;
        }
        tLists.closed = true;
    }
};
thread_local Release tRelease;

size_t ClassOf(size_t size) {
    for (size_t c = 0; c < kClasses; ++c) {
        if (size <= RoutineFrames::kClassSizes[c]) return c;
    }
    return kClasses;
}

}  // namespace

void* RoutineFrames::Take(size_t size) {
    const size_t c = ClassOf(size);
    if (c == kClasses || tLists.closed) return ::operator new(size);
    if (FreeFrame* f = tLists.heads[c]) {
        FRAME_UNPOISON(f, sizeof(FreeFrame));
        tLists.heads[c] = f->next;
        --tLists.counts[c];
        FRAME_UNPOISON(f, kClassSizes[c]);
        return f;
    }
    return ::operator new(kClassSizes[c]);
}

void RoutineFrames::Give(void* frame, size_t size) noexcept {
    if (!frame) return;
    const size_t c = ClassOf(size);
    if (c == kClasses || tLists.closed || tLists.counts[c] >= kMaxFreePerClass) {
        ::operator delete(frame);
        return;
    }
    tRelease.armed = true;
    auto* f = static_cast<FreeFrame*>(frame);
    f->next = tLists.heads[c];
    tLists.heads[c] = f;
    ++tLists.counts[c];
    FRAME_POISON(f, kClassSizes[c]);
}

size_t RoutineFrames::FreeCount() {
    size_t n = 0;
    for (size_t count : tLists.counts) n += count;
    return n;
}

}  // namespace engine
