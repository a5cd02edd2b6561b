// Where bytes break UTF-8, by the rules of the codec (app/UTF8.h): sequences of up to
// four bytes, no overlong forms, no encoded surrogates, nothing past U+10FFFF and no
// sequence cut off by the end. The codec turns such input into an empty text; readers
// ask here first so that they can say where a file is damaged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quillon {

class Utf8Scan {
public:
    // Offset of the first byte that belongs to no well-formed sequence; -1 when none does.
    static int64_t FirstMalformed(std::span<const uint8_t> bytes);
    // The number of bytes that belong to no well-formed sequence.
    static size_t MalformedBytes(std::string_view bytes);
    // "<file> is not UTF-8 at byte <offset>".
    static std::string Describe(std::string_view file, int64_t offset);

private:
    // Length of the well-formed sequence of at least two bytes at `p`, `n` bytes left; 0
    // when there is none.
    static int SequenceAt(const uint8_t* p, size_t n);
    // Bytes below 0x80 from the start of `p`, at most `n`.
    static size_t AsciiRun(const uint8_t* p, size_t n);
    // The offset of the first malformed byte (-1 for none) and in `bad` their number,
    // which counts only the first unless `all` is set.
    static int64_t Scan(const uint8_t* p, size_t n, bool all, size_t& bad);
};

}  // namespace quillon
