// The waves of a match area, wave 0 holding the start bubble. The wave lists live in a
// store taken from a pool of its own and given back with the object, emptied but keeping
// their capacity, so a resolution allocates nothing once the stores are warm. Main thread
// only.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace quillon {

class BubbleWidget;

class MatchWaves {
public:
    using Wave = std::vector<BubbleWidget*>;

    explicit MatchWaves(size_t count = 0) { resize(count); }
    ~MatchWaves() { PutStore(mStore); }
    MatchWaves(MatchWaves&& other) noexcept : mStore(std::exchange(other.mStore, nullptr)) {}
    MatchWaves& operator=(MatchWaves&& other) noexcept {
        std::swap(mStore, other.mStore);
        return *this;
    }
    MatchWaves(const MatchWaves&) = delete;
    MatchWaves& operator=(const MatchWaves&) = delete;

    size_t size() const { return mStore ? mStore->count : 0; }
    bool empty() const { return size() == 0; }
    Wave& operator[](size_t i) { return mStore->waves[i]; }
    const Wave& operator[](size_t i) const { return mStore->waves[i]; }
    // Grows to `count` waves, the new ones empty; never shrinks.
    void resize(size_t count);
    // Appends a copy of each of `other`'s waves.
    void Append(const MatchWaves& other);

    Wave* begin() { return mStore ? mStore->waves.data() : nullptr; }
    Wave* end() { return begin() + size(); }
    const Wave* begin() const { return mStore ? mStore->waves.data() : nullptr; }
    const Wave* end() const { return begin() + size(); }

private:
    struct Store {
        std::vector<Wave> waves;  // the first `count` in use, the rest empty
        size_t count = 0;
    };
    static Store* GetStore();
    static void PutStore(Store* store);

    Store* mStore = nullptr;
};

}  // namespace quillon
