// Growable list for temporary per-frame and per-turn collections (board queries,
// match and drop waves, scroll-view children). List objects and their element
// arrays are both recycled through pools kept per element type, so a warm game
// loop allocates nothing. Main thread only: neither the pools nor the lists are guarded.
#pragma once

#include <array>
#include <functional>
#include <utility>
#include <vector>

namespace quillon {

template <class T>
struct SharedListProbe;  // test access to the pools

template <class T>
class SharedList {
public:
    // A result above 0 means `left` belongs after `right`.
    using CompareFunc = std::function<int(const T& left, const T& right)>;
    using EqualityCompareFunc = std::function<bool(const T& a, const T& b)>;

    static constexpr int BufferMiniSize = 8;

    SharedList() = default;
    ~SharedList() { Clear(); }
    SharedList(const SharedList&) = delete;
    SharedList& operator=(const SharedList&) = delete;
    SharedList(SharedList&& other) noexcept : buffer(std::move(other.buffer)), size(other.size) {
        other.buffer = std::vector<T>();
        other.size = 0;
    }
    SharedList& operator=(SharedList&& other) noexcept {
        if (this != &other) {
            Clear();
            buffer = std::move(other.buffer);
            size = other.size;
            other.buffer = std::vector<T>();
            other.size = 0;
        }
        return *this;
    }

    // An empty list: the most recently pooled one, or a new one.
    static SharedList* GetList() {
        auto& lists = Pools().lists;
        if (lists.empty()) return new SharedList();
        SharedList* p = lists.back();
        lists.pop_back();
        return p;
    }

    // Empties `p` and pools it. The caller must not touch `p` afterwards.
    static void PutList(SharedList* p) {
        if (p == nullptr) return;
        p->Clear();
        Pools().lists.push_back(p);
    }

    int Count() const { return size; }

    // The element at `index`, or T's default value outside 0 .. Count-1.
    T Item(int index) const {
        if (index < 0 || index >= size) return T{};
        return buffer[index];
    }
    T operator[](int index) const { return Item(index); }

    void Add(T item) {
        if (size == Capacity()) AllocateMore();
        buffer[size] = std::move(item);
        ++size;
    }

    // `index` = Count appends; an index outside 0 .. Count is ignored.
    void Insert(int index, T item) {
        if (index < 0 || index > size) return;
        if (size == Capacity()) AllocateMore();
        for (int i = size; i > index; --i) buffer[i] = std::move(buffer[i - 1]);
        buffer[index] = std::move(item);
        ++size;
    }

    void RemoveAt(int index) {
        if (buffer.empty() || index < 0 || index >= size) return;
        UncheckedRemoveAt(index);
    }

    // Removes the first element equal to `item`.
    bool Remove(const T& item) {
        for (int i = 0; i < size; ++i) {
            if (buffer[i] == item) {
                UncheckedRemoveAt(i);
                return true;
            }
        }
        return false;
    }

    bool Contains(const T& item) const {
        for (int i = 0; i < size; ++i) {
            if (buffer[i] == item) return true;
        }
        return false;
    }

    // Whether `comparer(element, item)` holds for some element.
    template <class Equality>
    bool ContainsComparer(const T& item, Equality&& comparer) const {
        for (int i = 0; i < size; ++i) {
            if (comparer(buffer[i], item)) return true;
        }
        return false;
    }

    // Stable in-place sort: an exchange sort that starts each pass just before the
    // first disorder. Only a result above 0 swaps, so equal elements keep their order.
    // Lists are short (neighbourhoods, waves), and this allocates nothing.
    template <class Compare>
    void Sort(Compare&& comparer) {
        const int max = size - 1;
        int start = 0;
        for (;;) {
            bool swapped = false;
            for (int i = start; i < max; ++i) {
                if (comparer(buffer[i], buffer[i + 1]) > 0) {
                    std::swap(buffer[i], buffer[i + 1]);
                    swapped = true;
                } else if (!swapped) {
                    start = i > 0 ? i - 1 : 0;
                }
            }
            if (!swapped) return;
        }
    }

    // Returns the buffer to its pool and leaves the list empty without a buffer.
    void Clear() {
        if (buffer.empty()) return;
        PutBuffer(std::move(buffer), size);
        buffer = std::vector<T>();
        size = 0;
    }

private:
    friend struct SharedListProbe<T>;

    struct BufferInfo {
        int bufferSize = 0;
        std::vector<std::vector<T>> buffers;  // idle arrays, each exactly bufferSize long, last in first out
    };

    // One set per element type, made on first use and kept (never destroyed) until the
    // process ends, so lists destroyed during static destruction still find their pools.
    struct Statics {
        std::array<BufferInfo, 7> bufferInfos;
        std::vector<SharedList*> lists;

        Statics() {
            constexpr std::array<std::pair<int, int>, 7> classes{
                {{4, 100}, {8, 100}, {16, 100}, {32, 50}, {64, 50}, {128, 20}, {256, 10}}};
            for (size_t i = 0; i < classes.size(); ++i) {
                bufferInfos[i].bufferSize = classes[i].first;
                bufferInfos[i].buffers.reserve(static_cast<size_t>(classes[i].second));
            }
            lists.reserve(100);
        }
    };

    static Statics& Pools() {
        static Statics* statics = new Statics();
        return *statics;
    }

    // An array of at least `need` elements, all holding the default value.
    static std::vector<T> GetBuffer(int need) {
        for (BufferInfo& info : Pools().bufferInfos) {
            if (info.bufferSize >= need) {
                if (info.buffers.empty()) return std::vector<T>(static_cast<size_t>(info.bufferSize));
                std::vector<T> p = std::move(info.buffers.back());
                info.buffers.pop_back();
                return p;
            }
        }
        // Larger than every class: exact size, never pooled.
        return std::vector<T>(static_cast<size_t>(need));
    }

    // Resets the first `count` slots (the rest already hold defaults) and pools `p`
    // when its length is a size class; any other array is released.
    static void PutBuffer(std::vector<T>&& p, int count) {
        if (p.empty()) return;
        for (int i = 0; i < count; ++i) p[static_cast<size_t>(i)] = T{};
        const int length = static_cast<int>(p.size());
        for (BufferInfo& info : Pools().bufferInfos) {
            if (info.bufferSize == length) {
                info.buffers.push_back(std::move(p));
                return;
            }
        }
        p = std::vector<T>();  // matches no class: released
    }

    int Capacity() const { return static_cast<int>(buffer.size()); }

    // Capacities run 8, 16, ... 256 (pooled), then 512, 1024 ... (exact, unpooled).
    void AllocateMore() {
        if (buffer.empty()) {
            buffer = GetBuffer(BufferMiniSize);
            return;
        }
        const int length = Capacity();
        std::vector<T> grown = GetBuffer(length * 2 > BufferMiniSize ? length * 2 : BufferMiniSize);
        for (int i = 0; i < size; ++i) grown[static_cast<size_t>(i)] = std::move(buffer[static_cast<size_t>(i)]);
        PutBuffer(std::move(buffer), size);
        buffer = std::move(grown);
    }

    void UncheckedRemoveAt(int index) {
        --size;
        buffer[index] = T{};
        for (int i = index; i < size; ++i) buffer[i] = std::move(buffer[i + 1]);
        buffer[size] = T{};
    }

    std::vector<T> buffer;  // its length is the capacity; empty while the list has no buffer
    int size = 0;
};

}  // namespace quillon
