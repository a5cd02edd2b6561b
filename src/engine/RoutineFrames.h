// The storage of routine frames: each thread keeps the frames its routines gave back in
// free lists by size class, so starting a routine, and every nested routine it yields,
// allocates nothing once a frame of its class has been used. Frames larger than the
// largest class come from the heap and go back to it. Internal to Routine.
#pragma once

#include <array>
#include <cstddef>

namespace engine {

class RoutineFrames {
public:
    // Frame sizes of the classes, doubling; a frame takes the smallest class that holds it.
    static constexpr std::array<size_t, 6> kClassSizes = {128, 256, 512, 1024, 2048, 4096};
    // Frames kept per class and thread; more are given back to the heap.
    static constexpr size_t kMaxFreePerClass = 512;

    static void* Take(size_t size);
    // `size` is the size the frame was taken with.
    static void Give(void* frame, size_t size) noexcept;
    // Frames of the calling thread's free lists, all classes.
    static size_t FreeCount();
};

}  // namespace engine
