// Compares and hashes table cells by content, for the interning caches of the typed-row
// runtime. The hash runs two accumulators (seeded 5381, each step x33 XOR unit) over the
// units at even and at odd positions, combined as first + second * 1566083941.
#pragma once

#include <cstdint>
#include <cstring>

#include "data/RawTable.h"

namespace quillon {

struct RawTextComparer {
    bool operator()(const Zuzud::Sheet::RawText& a, const Zuzud::Sheet::RawText& b) const {
        return a.mSize == b.mSize &&
               (a.mSize == 0 || std::memcmp(a.mData, b.mData, static_cast<size_t>(a.mSize) * sizeof(char16_t)) == 0);
    }
    size_t operator()(const Zuzud::Sheet::RawText& t) const {
        uint32_t h1 = 5381, h2 = 5381;
        const char16_t* p = t.mData;
        int i = 0;
        for (; i + 1 < t.mSize; i += 2) {
            h1 = (h1 * 33u) ^ p[i];
            h2 = (h2 * 33u) ^ p[i + 1];
        }
        if (i < t.mSize) h1 = (h1 * 33u) ^ p[i];
        return h1 + h2 * 1566083941u;
    }
};

}  // namespace quillon
