// A growable list of plain values that keeps its storage: clearing sets `size` to 0 and
// the next fill reuses the buffer, so geometry rebuilt every frame allocates nothing once
// warm. `buffer` and `size` are open for reading, as the draw code reads them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <type_traits>

namespace toolkit {

template <class T>
class GrowList {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    GrowList() = default;
    ~GrowList() { delete[] buffer; }
    GrowList(const GrowList&) = delete;
    GrowList& operator=(const GrowList&) = delete;

    T* buffer = nullptr;
    int size = 0;

    int capacity() const { return mCapacity; }
    T& operator[](int i) { return buffer[i]; }
    const T& operator[](int i) const { return buffer[i]; }
    T* begin() { return buffer; }
    T* end() { return buffer + size; }
    const T* begin() const { return buffer; }
    const T* end() const { return buffer + size; }

    void Add(const T& value) {
        if (size == mCapacity) Reserve(size + 1);
        buffer[size++] = value;
    }
    void Clear() { size = 0; }
    // Room for at least `count` values; grows by doubling from 8.
    void Reserve(int count) {
        if (count <= mCapacity) return;
        int cap = std::max(8, mCapacity);
        while (cap < count) cap *= 2;
        T* grown = new T[static_cast<size_t>(cap)];
        std::copy(buffer, buffer + size, grown);
        delete[] buffer;
        buffer = grown;
        mCapacity = cap;
    }

private:
    int mCapacity = 0;
};

}  // namespace toolkit
