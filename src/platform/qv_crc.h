// CRC-32 of ISO-HDLC (the reflected polynomial 0xEDB88320, as zlib computes it) over a
// range of a buffer, and a one-byte fold of it.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <span>

namespace quillon {

class qv_crc {
public:
    // zlib's table: entry n is n run through eight reflected shift-and-xor steps.
    static const std::span<const uint32_t, 256> m_table;

    // The CRC-32 of s[idx, idx + size) as a signed value; 0 when size is 0 or less, and
    // 0 for a range that does not lie inside `s` (nothing outside it is read).
    static int32_t crc32(std::span<const uint8_t> s, int32_t idx, int32_t size) {
        if (size <= 0 || idx < 0 || static_cast<size_t>(idx) > s.size() ||
            static_cast<size_t>(size) > s.size() - static_cast<size_t>(idx)) {
            return 0;
        }
        return static_cast<int32_t>(::crc32(0L, s.data() + idx, static_cast<uInt>(size)));
    }
    // The exclusive or of the four bytes of that CRC-32.
    static uint8_t crc8(std::span<const uint8_t> buff, int32_t idx, int32_t size) {
        const auto c = static_cast<uint32_t>(crc32(buff, idx, size));
        return static_cast<uint8_t>(c ^ (c >> 8) ^ (c >> 16) ^ (c >> 24));
    }
};

}  // namespace quillon
