/*
 * Grows and resizes an owned block of equally sized values. Size and capacity count values, not
 * bytes, so the value size passed in must stay the same while a block is held. Add keeps the old
 * values when it grows, whereas Reset drops them when it needs a larger block.
 */
#include "app/RawDataList.h"

#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "app/NativeMemory.h"

namespace quillon {
namespace {

uint8_t* AllocValues(int64_t count, int valueSize) {
    // Multiplied in 64 bits so the limit check sees the true product: 300000000 values of 12 bytes
    // make 3600000000 and throw.
    const int64_t bytes = count * valueSize;
    if (count < 0 || valueSize <= 0 || bytes > std::numeric_limits<int32_t>::max()) throw std::bad_alloc();
    return static_cast<uint8_t*>(Zuzud::NativeMemory::Alloc(static_cast<int>(bytes), Zuzud::NativeMemoryType::RawList));
}

}  // namespace

RawDataList::RawDataList(RawDataList&& other) noexcept
    : data(std::exchange(other.data, nullptr)),
      size(std::exchange(other.size, 0)),
      capacity(std::exchange(other.capacity, 0)) {}

RawDataList& RawDataList::operator=(RawDataList&& other) noexcept {
    // Without this test a self-move would free the block it is meant to keep.
    if (this != &other) {
        Clear();
        data = std::exchange(other.data, nullptr);
        size = std::exchange(other.size, 0);
        capacity = std::exchange(other.capacity, 0);
    }
    return *this;
}

uint8_t* RawDataList::Add(int valueSize) {
    if (size >= capacity) {
        // Doubles, with a floor of 32: a full list of 10 grows to 32, a full list of 20 to 40.
        const int64_t grown = int64_t{size} * 2 > cMinCapacity ? int64_t{size} * 2 : cMinCapacity;
        uint8_t* block = AllocValues(grown, valueSize);
        if (data != nullptr) {
            std::memcpy(block, data, static_cast<size_t>(size) * static_cast<size_t>(valueSize));
            Zuzud::NativeMemory::Free(data);
        }
        data = block;
        capacity = static_cast<int32_t>(grown);
    }
    // The returned address holds only until the block is replaced or freed, which a later Add may
    // do.
    return data + static_cast<size_t>(size++) * static_cast<size_t>(valueSize);
}

void RawDataList::Reset(int count, int valueSize) {
    if (count <= 0) {
        // The block and its capacity stay for reuse.
        size = 0;
        return;
    }
    if (count > capacity) {
        // Allocate first: a failure leaves the list as it was.
        uint8_t* block = AllocValues(count, valueSize);
        Zuzud::NativeMemory::Free(data);
        data = block;
        capacity = count;
    }
    size = count;
}

void RawDataList::Reset(const RawDataList& source, int valueSize) {
    if (&source == this) return;
    Reset(source.size, valueSize);
    // An empty source is skipped, as its data may be null.
    if (size > 0) std::memcpy(data, source.data, static_cast<size_t>(size) * static_cast<size_t>(valueSize));
}

void RawDataList::Clear() {
    Zuzud::NativeMemory::Free(data);
    data = nullptr;
    size = 0;
    capacity = 0;
}

}  // namespace quillon
