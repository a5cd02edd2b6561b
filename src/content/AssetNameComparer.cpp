#include "content/AssetNameComparer.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace quillon {
namespace {

static_assert(std::endian::native == std::endian::little, "words are read little-endian");

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHigh = 0x8080808080808080ull;

// Up to 8 bytes of `s` from `at` (below its size), zero-padded. A short tail is put
// together from overlapping loads, which write the same byte to the same place.
uint64_t Load(std::string_view s, size_t at) {
    const char* p = s.data() + at;
    const size_t n = s.size() - at;
    uint64_t x;
    if (n >= 8) {
        std::memcpy(&x, p, 8);
    } else if (n >= 4) {
        uint32_t lo, hi;
        std::memcpy(&lo, p, 4);
        std::memcpy(&hi, p + n - 4, 4);
        x = lo | (static_cast<uint64_t>(hi) << (8 * (n - 4)));
    } else {
        x = static_cast<uint64_t>(static_cast<uint8_t>(p[0])) |
            (static_cast<uint64_t>(static_cast<uint8_t>(p[n / 2])) << (8 * (n / 2))) |
            (static_cast<uint64_t>(static_cast<uint8_t>(p[n - 1])) << (8 * (n - 1)));
    }
    return x;
}

// The 8 bytes of `x` with ASCII lower-case letters made upper case, all at once: a byte
// gets 0x80 in `lower` when its low seven bits lie in 'a'..'z' and its top bit is clear.
uint64_t UpperWord(uint64_t x) {
    const uint64_t low7 = x & ~kHigh;
    const uint64_t fromA = low7 + kOnes * (0x80 - 'a');
    const uint64_t pastZ = low7 + kOnes * (0x80 - 'z' - 1);
    const uint64_t lower = fromA & ~pastZ & ~x & kHigh;
    return x - (lower >> 2);
}

}  // namespace

int AssetNameComparer::Compare(std::string_view a, std::string_view b) {
    // Folded words read big-endian compare as integers in byte order; names hold no NUL,
    // so the zero padding of a shorter tail sorts first as a shorter name should.
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t at = 0; at < n; at += 8) {
        const uint64_t x = __builtin_bswap64(UpperWord(Load(a, at)));
        const uint64_t y = __builtin_bswap64(UpperWord(Load(b, at)));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool AssetNameComparer::Equals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t at = 0; at < a.size(); at += 8) {
        if (UpperWord(Load(a, at)) != UpperWord(Load(b, at))) return false;
    }
    return true;
}

bool AssetNameComparer::StartsWith(std::string_view name, std::string_view prefix) {
    return name.size() >= prefix.size() && Equals(name.substr(0, prefix.size()), prefix);
}

size_t AssetNameComparer::Hash(std::string_view name) {
    // Eight folded bytes at a time, each word mixed in with a multiply and a shift, then
    // a final avalanche so that every bit of the result depends on every input byte.
    uint64_t h = 0x9E3779B97F4A7C15ull ^ name.size();
    for (size_t at = 0; at < name.size(); at += 8) {
        h = (h ^ UpperWord(Load(name, at))) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 29;
    }
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return static_cast<size_t>(h);
}

void AssetNameComparer::Fold(std::string_view name, char* out) {
    size_t at = 0;
    for (; at + 8 <= name.size(); at += 8) {
        const uint64_t x = UpperWord(Load(name, at));
        std::memcpy(out + at, &x, 8);
    }
    for (; at < name.size(); ++at) out[at] = Upper(name[at]);
}

void AssetNameComparer::FoldWords(std::string_view name, uint64_t* out) {
    for (size_t at = 0; at < name.size(); at += 8) *out++ = __builtin_bswap64(UpperWord(Load(name, at)));
}

bool AssetNameComparer::IsAscii(std::string_view name) {
    for (size_t at = 0; at < name.size(); at += 8) {
        if (Load(name, at) & kHigh) return false;
    }
    return true;
}

}  // namespace quillon
