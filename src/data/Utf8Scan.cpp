/*
 * Finds bytes that are not well-formed UTF-8 in one forward pass. Scan alternates between
 * AsciiRun, which jumps over plain text, and SequenceAt, which judges the multi-byte sequence
 * where the run stopped. FirstMalformed and MalformedBytes differ only in whether Scan stops at
 * the first bad byte or goes on counting to the end.
 */
#include "data/Utf8Scan.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "app/UTF8.h"

namespace quillon {

using Zuzud::UTF8;

size_t Utf8Scan::AsciiRun(const uint8_t* p, size_t n) {
    size_t i = 0;
#if defined(__SSE2__)
    for (; n - i >= 16; i += 16) {
        const int high = _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)));
        // Bit k of the mask belongs to byte k, so the lowest set bit marks the first byte of 0x80
        // or more: mask 4 at i = 16 returns 18.
        if (high != 0) return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(high)));
    }
#else
    for (; n - i >= 8; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, sizeof w);
        if (w & 0x8080808080808080ull) break;
    }
#endif
    while (i < n && p[i] < 0x80) ++i;
    return i;
}

int Utf8Scan::SequenceAt(const uint8_t* p, size_t n) {
    const uint8_t b = p[0];
    if (b < 0x80) return 0;
    const int trailing = UTF8::s_Trailing_Table_Data[b - 0x80];
    // Five- and six-byte forms and leads past F4 only reach beyond U+10FFFF.
    if (trailing == 0 || trailing > 3 || b > 0xF4 || static_cast<size_t>(trailing) >= n) return 0;
    for (int k = 1; k <= trailing; ++k) {
        if (!UTF8::checkTrailing(p[k])) return 0;
    }
    const uint8_t b2 = p[1];
    if ((b == 0xE0 && b2 < 0xA0) || (b == 0xF0 && b2 < 0x90)) return 0;  // overlong
    if (b == 0xED && b2 > 0x9F) return 0;                                 // surrogate
    if (b == 0xF4 && b2 > 0x8F) return 0;                                 // past U+10FFFF
    return trailing + 1;
}

int64_t Utf8Scan::Scan(const uint8_t* p, size_t n, bool all, size_t& bad) {
    int64_t first = -1;
    bad = 0;
    size_t i = 0;
    while (i < n) {
        i += AsciiRun(p + i, n - i);
        if (i == n) break;
        const int length = SequenceAt(p + i, n - i);
        if (length > 0) {
            i += static_cast<size_t>(length);
            continue;
        }
        if (first < 0) first = static_cast<int64_t>(i);
        ++bad;
        if (!all) break;
        // Moves on by a single byte, so that what follows a bad lead is judged on its own: in E2
        // 41 42 only the E2 counts.
        ++i;
    }
    return first;
}

int64_t Utf8Scan::FirstMalformed(std::span<const uint8_t> bytes) {
    size_t bad = 0;
    return Scan(bytes.data(), bytes.size(), false, bad);
}

size_t Utf8Scan::MalformedBytes(std::string_view bytes) {
    size_t bad = 0;
    Scan(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), true, bad);
    return bad;
}

std::string Utf8Scan::Describe(std::string_view file, int64_t offset) {
    return std::string(file) + " is not UTF-8 at byte " + std::to_string(offset);
}

}  // namespace quillon
