// UTF-8 <-> UTF-16 on raw memory, without the platform's encoders. Decoding is strict:
// a malformed sequence makes the whole conversion yield nothing, so a damaged file shows
// up as an empty text rather than as text with replacement characters. Encoding is
// lenient about malformed UTF-16. Both directions copy ASCII runs in a fast loop.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillon::Zuzud {

class UTF8 {
public:
    // For a lead byte b of 0x80..0xFF, entry b - 0x80 is the number of continuation bytes.
    static const std::array<uint8_t, 128> s_Trailing_Table_Data;
    static constexpr int cUtf8CacheSize = 2048;

    // UTF-16 units written to `pDest` (room `nDstLen` units) from `nSrcLen` bytes; 0 for
    // malformed input. One unit of room per source byte always suffices.
    static int Decode(char16_t* pDest, int nDstLen, const uint8_t* pSrc, int nSrcLen);

    // UTF-8 bytes written to `pDest` (room `nDstLen` bytes) from `nSrcLen` units. A sequence
    // is written only whole: conversion stops where the room would not hold it. Three bytes
    // per source unit always suffice.
    static int Convert(uint8_t* pDest, int nDstLen, const char16_t* pSrc, int nSrcLen);

    // The decoded text; empty when malformed.
    static std::u16string Utf8ToString(std::span<const uint8_t> data);
    static std::u16string GetString(const uint8_t* sp, int sc);
    static std::u16string GetString(intptr_t sp, int sc);
    static std::u16string GetString(const uint8_t* sp);  // zero-terminated

    // The UTF-8 form of `text` (lenient, as Convert). Throws std::length_error for a text
    // whose encoding could not be measured in an int.
    static std::string Utf16ToUtf8(std::u16string_view text);

    // A new zero-terminated UTF-16 buffer in native memory (type None) holding the decoded
    // `sc` bytes, its unit count in `oc`; empty for malformed input, null for a negative
    // `sc`. The caller frees it with NativeMemory::Free.
    static char16_t* GetNativeChars(const uint8_t* sp, int sc, int& oc);

    // Bytes before the first zero byte.
    static int BytesCount(const uint8_t* p);

    // The UTF-8 form of `uri` followed by a zero byte: in the shared 2048-byte array (valid
    // until the next call) when three bytes per unit fit in it, else in a new array. Null
    // for a null view. Main thread only.
    static std::shared_ptr<std::vector<uint8_t>> GetUtf8Cache(std::u16string_view uri);

    // Writes `Source` as UTF-8 (no byte-order mark) to the file `uri`. The bytes go to a
    // temporary file beside it that is synced and renamed over `uri`, so an interrupted
    // save never leaves a half-written file. Throws std::system_error on failure.
    static void SaveText(std::string_view uri, std::u16string_view Source);

    static bool checkTrailing(uint32_t toCheck) { return (toCheck & 0xC0) == 0x80; }
};

}  // namespace quillon::Zuzud
