/*
 * Converts text between UTF-8 and UTF-16 and wraps the two conversion loops for strings, native
 * buffers, a reusable byte array and file saving. Decode and Convert hold the conversion rules;
 * their callers size the room for the worst case, run one of them and use only the count it
 * returns. Both loops hand each ASCII stretch to a block copier and treat other characters one at
 * a time. Apart from the constant trailing table, the one thing kept between calls is the array
 * behind GetUtf8Cache, which a later short conversion overwrites.
 */
#include "app/UTF8.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <system_error>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "app/NativeMemory.h"

namespace quillon::Zuzud {
namespace {

constexpr std::array<uint8_t, 128> MakeTrailingTable() {
    struct Range {
        int first, last;
        uint8_t trailing;
    };
    // C0 and C1 are left out because they could only begin overlong forms of ASCII; their 0 sends
    // them to Decode's rejecting default. F8 to FD are rejected there too, but their lengths still
    // count first: a lone F8 at the very end is dropped as incomplete, while F8 with four bytes
    // after it rejects the text.
    constexpr Range ranges[] = {{0xC2, 0xDF, 1}, {0xE0, 0xEF, 2}, {0xF0, 0xF7, 3}, {0xF8, 0xFB, 4}, {0xFC, 0xFD, 5}};
    std::array<uint8_t, 128> table{};  // 0x80..0xC1 and 0xFE..0xFF: 0
    for (const Range& r : ranges) {
        for (int b = r.first; b <= r.last; ++b) table[static_cast<size_t>(b - 0x80)] = r.trailing;
    }
    return table;
}

// A decoded code point above U+10FFFF after this many units ends the text there instead
// of rejecting it.
constexpr int cBeyondRangeKeep = 32;

// Copies the ASCII run at `src` (at most `n` bytes) as units; returns the bytes copied.
inline size_t WidenAscii(char16_t* dst, const uint8_t* src, size_t n) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    // The caller caps n by both the bytes left and the units of room, so a full block can be read
    // and stored without passing either end.
    while (n - i >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        // Widening the whole block is harmless: the room holds 16 more units, and slots
        // past the run are overwritten by what follows or lie beyond the result.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 8), _mm_unpackhi_epi8(v, zero));
        // Bit k is set when byte k is 0x80 or more, so the lowest set bit is the length of the
        // ASCII run in this block: for 61 62 C3 it is bit 2, and two more units count as copied.
        const int high = _mm_movemask_epi8(v);
        if (high != 0) return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(high)));
        i += 16;
    }
#else
    while (n - i >= 8) {
        uint64_t w;
        std::memcpy(&w, src + i, 8);
        // Some byte has its top bit set; the loop below finds which one.
        if (w & 0x8080808080808080ull) break;
        for (int k = 0; k < 8; ++k) dst[i + k] = src[i + k];
        i += 8;
    }
#endif
    while (i < n && src[i] < 0x80) {
        dst[i] = src[i];
        ++i;
    }
    return i;
}

// Copies the run of units below 0x80 at `src` (at most `n`) as bytes; returns the units copied.
inline size_t NarrowAscii(uint8_t* dst, const char16_t* src, size_t n) {
    size_t i = 0;
#if defined(__SSE2__)
    // A unit has a bit under this mask exactly when it is 0x80 or more.
    const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    while (n - i >= 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 8));
        const __m128i test = _mm_cmpeq_epi16(_mm_and_si128(_mm_or_si128(a, b), high), zero);
        // Unlike widening, nothing is stored until the whole block is known to be ASCII; the
        // scalar loop then copies up to the first other unit.
        if (_mm_movemask_epi8(test) != 0xFFFF) break;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(a, b));
        i += 16;
    }
#else
    while (n - i >= 4) {
        uint64_t w;
        std::memcpy(&w, src + i, 8);
        if (w & 0xFF80FF80FF80FF80ull) break;
        for (int k = 0; k < 4; ++k) dst[i + k] = static_cast<uint8_t>(src[i + k]);
        i += 4;
    }
#endif
    while (i < n && src[i] < 0x80) {
        dst[i] = static_cast<uint8_t>(src[i]);
        ++i;
    }
    return i;
}

}  // namespace

// The initializer is a constant expression, so the table is filled before any dynamic initializer
// could call Decode.
const std::array<uint8_t, 128> UTF8::s_Trailing_Table_Data = MakeTrailingTable();

// Malformed input returns 0 even when units were already stored in pDest, so a caller must go by
// the count and not by the buffer. Running out of room or meeting a cut-off sequence instead
// returns what was decoded so far.
int UTF8::Decode(char16_t* pDest, int nDstLen, const uint8_t* pSrc, int nSrcLen) {
    if (pDest == nullptr || pSrc == nullptr || nDstLen <= 0 || nSrcLen <= 0) return 0;
    char16_t* dst = pDest;
    char16_t* const dstEnd = pDest + nDstLen;
    const uint8_t* src = pSrc;
    const uint8_t* const srcEnd = pSrc + nSrcLen;
    const auto written = [&] { return static_cast<int>(dst - pDest); };

    while (dst < dstEnd && src < srcEnd) {
        const uint32_t b = *src;
        if (b < 0x80) {
            // An ASCII byte makes one unit, so the smaller of the two remainders bounds the run.
            // The run holds at least the byte just tested, so the loop always advances.
            const size_t run = std::min(static_cast<size_t>(srcEnd - src), static_cast<size_t>(dstEnd - dst));
            const size_t copied = WidenAscii(dst, src, run);
            src += copied;
            dst += copied;
            continue;
        }
        const int n = s_Trailing_Table_Data[b - 0x80];
        // This must come before the reads of src[1] to src[3] below. The bytes that are present go
        // unchecked: E2 28 at the end is dropped, not rejected.
        if (srcEnd - src - 1 < n) break;  // incomplete sequence at the end: dropped
        switch (n) {
            case 1: {
                // For C3 A9 this gives (3 << 6) | 0x29 = 0xE9.
                const uint32_t b2 = src[1];
                if (!checkTrailing(b2)) return 0;
                *dst++ = static_cast<char16_t>(((b & 0x1F) << 6) | (b2 & 0x3F));
                src += 2;
                break;
            }
            case 2: {
                const uint32_t b2 = src[1], b3 = src[2];
                // E0 9F BF would give 0x7FF, which fits in two bytes.
                if (b == 0xE0 && b2 < 0xA0) return 0;  // overlong
                if (b == 0xED && b2 > 0x9F) return 0;  // encoded surrogate
                if (!checkTrailing(b2) || !checkTrailing(b3)) return 0;
                *dst++ = static_cast<char16_t>(((b & 0x0F) << 12) | ((b2 & 0x3F) << 6) | (b3 & 0x3F));
                src += 3;
                break;
            }
            case 3: {
                const uint32_t b2 = src[1], b3 = src[2], b4 = src[3];
                if (b == 0xF0 && b2 < 0x90) return 0;  // overlong
                if (b == 0xF4 && b2 > 0x8F) return 0;  // beyond U+10FFFF
                if (!checkTrailing(b2) || !checkTrailing(b3) || !checkTrailing(b4)) return 0;
                // F0 9F 98 80 gives 0x1F000 + 0x600 = U+1F600.
                const uint32_t cp = ((b & 0x07) << 18) | ((b2 & 0x3F) << 12) | ((b3 & 0x3F) << 6) | (b4 & 0x3F);
                // Only the leads F5 to F7 get this far with such a value, as F4 was limited above.
                // With 32 units written the result is 0; with 33 those units are kept.
                if (cp > 0x10FFFF) return written() <= cBeyondRangeKeep ? 0 : written();
                // A pair is stored whole or not at all, so the output never ends in half of one.
                if (dstEnd - dst < 2) return written();
                // For U+1F600 v is 0xF600: the upper ten bits are 0x3D and the lower ten 0x200,
                // giving D83D DE00.
                const uint32_t v = cp - 0x10000;
                dst[0] = static_cast<char16_t>(0xD800 + (v >> 10));
                dst[1] = static_cast<char16_t>(0xDC00 + (v & 0x3FF));
                dst += 2;
                src += 4;
                break;
            }
            default:
                return 0;  // continuation byte or invalid lead in lead position
        }
    }
    return written();
}

// Stops early when the room runs out and returns the bytes written so far, without telling the
// caller that units were left over. No terminator is added.
int UTF8::Convert(uint8_t* pDest, int nDstLen, const char16_t* pSrc, int nSrcLen) {
    if (pDest == nullptr || pSrc == nullptr || nDstLen <= 0 || nSrcLen <= 0) return 0;
    uint8_t* dst = pDest;
    uint8_t* const dstEnd = pDest + nDstLen;
    const char16_t* src = pSrc;
    const char16_t* const srcEnd = pSrc + nSrcLen;

    while (src < srcEnd && dst < dstEnd) {
        const uint32_t u = *src;
        if (u < 0x80) {
            const size_t run = std::min(static_cast<size_t>(srcEnd - src), static_cast<size_t>(dstEnd - dst));
            const size_t copied = NarrowAscii(dst, src, run);
            src += copied;
            dst += copied;
            continue;
        }
        // The loop condition guarantees one byte of room, so only longer sequences need a check.
        const ptrdiff_t room = dstEnd - dst;
        if (u < 0x800) {
            if (room < 2) break;
            // 0xE9 becomes C3 A9.
            dst[0] = static_cast<uint8_t>(0xC0 | (u >> 6));
            dst[1] = static_cast<uint8_t>(0x80 | (u & 0x3F));
            dst += 2;
            ++src;
        } else if (u >= 0xD800 && u <= 0xDBFF) {
            if (srcEnd - src < 2) break;  // high surrogate as the last unit: dropped
            // The next unit is taken as the low half unchecked: encoding is lenient.
            const int32_t cp =
                ((static_cast<int32_t>(u) - 0xD800) << 10) + (static_cast<int32_t>(src[1]) - 0xDC00) + 0x10000;
            if (cp < 0x80) {
                *dst++ = static_cast<uint8_t>(cp);
            } else if (cp < 0x800) {
                if (room < 2) break;
                dst[0] = static_cast<uint8_t>(0xC0 | (cp >> 6));
                dst[1] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
                dst += 2;
            } else if (cp < 0x10000) {
                // Reached only when the second unit is below 0xDC00: D800 0041 gives 0x2441,
                // written as E2 91 81.
                if (room < 3) break;
                dst[0] = static_cast<uint8_t>(0xE0 | (cp >> 12));
                dst[1] = static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F));
                dst[2] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
                dst += 3;
            } else if (cp <= 0x10FFFF) {
                // The ordinary pair: D83D DE00 gives 0x1F600, written as F0 9F 98 80.
                if (room < 4) break;
                dst[0] = static_cast<uint8_t>(0xF0 | (cp >> 18));
                dst[1] = static_cast<uint8_t>(0x80 | ((cp >> 12) & 0x3F));
                dst[2] = static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F));
                dst[3] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
                dst += 4;
            } else {
                *dst++ = 0x20;
            }
            // Both units are used up whatever they produced. DBFF E000 gives 0x110000, beyond the
            // last code point, and leaves a single space.
            src += 2;
        } else {
            // A low surrogate without a high one also lands here: DC00 becomes ED B0 80, which
            // Decode would reject.
            if (room < 3) break;
            dst[0] = static_cast<uint8_t>(0xE0 | (u >> 12));
            dst[1] = static_cast<uint8_t>(0x80 | ((u >> 6) & 0x3F));
            dst[2] = static_cast<uint8_t>(0x80 | (u & 0x3F));
            dst += 3;
            ++src;
        }
    }
    return static_cast<int>(dst - pDest);
}

std::u16string UTF8::Utf8ToString(std::span<const uint8_t> data) {
    // Decode counts in int, so a larger span yields the same empty text as malformed input.
    if (data.empty() || data.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return {};
    return GetString(data.data(), static_cast<int>(data.size()));
}

std::u16string UTF8::GetString(const uint8_t* sp, int sc) {
    if (sp == nullptr || sc <= 0) return {};
    std::u16string text(static_cast<size_t>(sc), u'\0');
    // A malformed text has count 0 and so shrinks to empty.
    text.resize(static_cast<size_t>(Decode(text.data(), sc, sp, sc)));
    return text;
}

std::string UTF8::Utf16ToUtf8(std::u16string_view text) {
    // Keeps the size times three within int, the type Convert takes its room in.
    if (text.size() > static_cast<size_t>(std::numeric_limits<int>::max() / 3)) {
        throw std::length_error("Utf16ToUtf8: text too long");
    }
    std::string out(text.size() * 3, '\0');
    const int written = Convert(reinterpret_cast<uint8_t*>(out.data()), static_cast<int>(out.size()), text.data(),
                                static_cast<int>(text.size()));
    out.resize(static_cast<size_t>(written));
    return out;
}

std::u16string UTF8::GetString(intptr_t sp, int sc) { return GetString(reinterpret_cast<const uint8_t*>(sp), sc); }

// A null pointer counts as zero bytes and gives an empty text.
std::u16string UTF8::GetString(const uint8_t* sp) { return GetString(sp, BytesCount(sp)); }

char16_t* UTF8::GetNativeChars(const uint8_t* sp, int sc, int& oc) {
    oc = 0;
    if (sc < 0) return nullptr;
    // Keeps the byte count, terminator and allocation header together within int.
    if (sc > (std::numeric_limits<int>::max() - NativeMemory::cHeaderSize - 2) / 2) throw std::bad_alloc();
    auto* chars = static_cast<char16_t*>(NativeMemory::Alloc(sc * 2 + 2, NativeMemoryType::None));
    const int count = Decode(chars, sc, sp, sc);
    // The count is at most sc, so the terminator fits in the extra unit allocated. A null sp or an
    // sc of 0 gives just the terminator.
    chars[count] = u'\0';
    oc = count;
    return chars;
}

int UTF8::BytesCount(const uint8_t* p) {
    if (p == nullptr) return 0;
    return static_cast<int>(std::strlen(reinterpret_cast<const char*>(p)));
}

std::shared_ptr<std::vector<uint8_t>> UTF8::GetUtf8Cache(std::u16string_view uri) {
    if (uri.data() == nullptr) return nullptr;
    // Made on the first call. A caller's pointer keeps the array alive but not its contents.
    static const auto utf8cache = std::make_shared<std::vector<uint8_t>>(cUtf8CacheSize);
    const size_t units = uri.size();
    std::shared_ptr<std::vector<uint8_t>> out;
    // 682 units need 2046 bytes and use the shared array; 683 need 2049 and get their own.
    if (units * 3 < static_cast<size_t>(cUtf8CacheSize)) {
        out = utf8cache;
    } else {
        if (units > static_cast<size_t>((std::numeric_limits<int>::max() - 1) / 3)) throw std::bad_alloc();
        out = std::make_shared<std::vector<uint8_t>>(units * 3 + 1);
    }
    // One byte of room is kept back for the terminator.
    const int n = Convert(out->data(), static_cast<int>(out->size()) - 1, uri.data(), static_cast<int>(units));
    (*out)[static_cast<size_t>(n)] = 0;
    // The vector's size is the room, not the text length; the zero byte marks the end.
    return out;
}

namespace {

[[noreturn]] void ThrowFileError(int error, std::string_view what, std::string_view path) {
    throw std::system_error(error, std::generic_category(), std::string(what) + " " + std::string(path));
}

}  // namespace

void UTF8::SaveText(std::string_view uri, std::u16string_view Source) {
    if (Source.size() > static_cast<size_t>(std::numeric_limits<int>::max() / 4)) {
        throw std::length_error("SaveText: text too long for " + std::string(uri));
    }
    std::vector<uint8_t> bytes(Source.size() * 4);
    const int count =
        Convert(bytes.data(), static_cast<int>(bytes.size()), Source.data(), static_cast<int>(Source.size()));

    const std::string target(uri);
    // mkstemp needs the six X's last and overwrites them in place. Staying in the target's
    // directory keeps the rename within one file system.
    std::string temp = target + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) ThrowFileError(errno, "cannot create", uri);
    int error = 0;
    const char* what = "cannot write";
    // mkstemp makes the file private; others may read a save, as with an ordinary create.
    if (::fchmod(fd, 0644) != 0) error = errno;
    size_t done = 0;
    // write may take only part of the bytes, so the rest is offered again.
    while (error == 0 && done < static_cast<size_t>(count)) {
        const ssize_t w = ::write(fd, bytes.data() + done, static_cast<size_t>(count) - done);
        if (w < 0) {
            if (errno == EINTR) continue;
            error = errno;
        } else {
            done += static_cast<size_t>(w);
        }
    }
    // The bytes must reach the disk before the rename, or a crash could leave the name on
    // incomplete contents.
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    // The file is closed after a failure too, but the first error is the one reported.
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(temp.c_str(), target.c_str()) != 0) {
        error = errno;
        what = "cannot replace";
    }
    // On these failures the old file is still in place; only the temporary one has to go.
    if (error != 0) {
        ::unlink(temp.c_str());
        ThrowFileError(error, what, uri);
    }
}

}  // namespace quillon::Zuzud
