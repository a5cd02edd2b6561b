// Typed growable arrays of fixed-size values in native memory, reused from frame to
// frame for widget geometry (positions, texture coordinates, colours): a Reset to the
// same or a smaller size allocates nothing. The block is freed with the list.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <span>
#include <type_traits>

#include "app/RawDataList.h"

namespace quillon {

class RawListBase {
public:
    int size() const { return info.size; }
    void Clear() { info.Clear(); }

protected:
    RawDataList info;
};

// The typed list over RawListBase. Out-of-range reads give all-zero values and
// out-of-range writes do nothing.
template <class T, int ValueSize>
class RawListOf : public RawListBase {
    static_assert(sizeof(T) == ValueSize && std::is_trivially_copyable_v<T>);

public:
    static constexpr int valueSize = ValueSize;

    void Reset(int count) { info.Reset(count, valueSize); }
    void Reset(const RawListOf& source) { info.Reset(source.info, valueSize); }
    // Copies the elements in use of another growable list, given as a span.
    void Reset(std::span<const T> source) {
        if (source.size() > static_cast<size_t>(std::numeric_limits<int>::max())) throw std::bad_alloc();
        info.Reset(static_cast<int>(source.size()), valueSize);
        if (!source.empty()) std::memcpy(info.data, source.data(), source.size() * sizeof(T));
    }

    void Add(const T& v) { std::memcpy(info.Add(valueSize), &v, sizeof(T)); }

    T Item(int i) const {
        T v;
        if (i < 0 || i >= info.size) {
            std::memset(static_cast<void*>(&v), 0, sizeof(T));
        } else {
            std::memcpy(static_cast<void*>(&v), At(i), sizeof(T));
        }
        return v;
    }
    void Item(int i, const T& v) {
        if (i < 0 || i >= info.size) return;
        std::memcpy(At(i), &v, sizeof(T));
    }
    T operator[](int i) const { return Item(i); }

protected:
    uint8_t* At(int i) const { return info.data + static_cast<size_t>(i) * sizeof(T); }
};

// Raw list of float vectors whose first component is x.
template <class T, int ValueSize>
class RawListVectorOf : public RawListOf<T, ValueSize> {
public:
    // Adds `x` to the x component of element `i`; nothing outside 0 .. size-1.
    void AddX(int i, float x) {
        if (i < 0 || i >= this->info.size) return;
        float value;
        std::memcpy(&value, this->At(i), sizeof value);
        value += x;
        std::memcpy(this->At(i), &value, sizeof value);
    }
};

}  // namespace quillon
