// Untyped growable array of fixed-size values in a native block (type RawList). The
// value size is not stored: each typed list passes its own on every call. Owns its block.
#pragma once

#include <cstdint>

namespace quillon {

struct RawDataList {
    static constexpr int cMinCapacity = 32;

    RawDataList() = default;
    ~RawDataList() { Clear(); }
    RawDataList(const RawDataList&) = delete;
    RawDataList& operator=(const RawDataList&) = delete;
    RawDataList(RawDataList&& other) noexcept;
    RawDataList& operator=(RawDataList&& other) noexcept;

    // Appends one uninitialised value and returns its address.
    uint8_t* Add(int valueSize);
    // Sets the size to `count` (0 for 0 or less); a block that holds `count` values is kept
    // with its bytes, a smaller one is replaced by one of exactly `count` values.
    void Reset(int count, int valueSize);
    // Makes this list a byte copy of `source`.
    void Reset(const RawDataList& source, int valueSize);
    // Frees the block.
    void Clear();

    uint8_t* data = nullptr;
    int32_t size = 0;
    int32_t capacity = 0;
};

}  // namespace quillon
