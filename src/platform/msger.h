// The message header codec: the field layout of a 32-byte message header, little-endian
// field writers, the seconds clock of a header's time field, and a windowed form of the
// file cipher with its own tables that enciphers part of a buffer in place. No message
// is built, sent or received anywhere yet; the codec stands ready for one.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/qv_csm.h"
#include "script/runtime/LuaStringBuffer.h"

namespace quillon {

// One received message.
struct MsgPacket {
    uint16_t id = 0;
    int32_t seq = 0;
    // errno is a macro of the C library, so the field takes a trailing underscore.
    uint16_t errno_ = 0;
    LuaStringBuffer data;
};

class msger {
public:
    // Header field offsets; each field runs up to the next one.
    static constexpr int _pos_len = 0;
    static constexpr int _pos_mask = 4;
    static constexpr int _pos_type = 5;
    static constexpr int _pos_clidx = 6;
    static constexpr int _pos_cmd = 10;
    static constexpr int _pos_param = 12;
    static constexpr int _pos_seq0 = 16;
    static constexpr int _pos_t = 20;
    static constexpr int _pos_seq = 24;
    static constexpr int _pos_crc = 28;
    static constexpr int _pos_data = 32;
    static constexpr int _hdrlen = 32;
    // len to cmd: the part of the header that is enciphered.
    static constexpr int _hdr_en_len = 12;

    // Bits of the mask byte.
    static constexpr uint8_t mask_t_encrypt = 1;
    static constexpr uint8_t mask_t_compress = 2;
    static constexpr uint8_t mask_t_intersvr = 4;
    static constexpr uint8_t mask_t_no_encrypt = 16;

    // The codec's own permutation and its inverse, distinct from the file cipher's.
    // Messages depend on these values. m_d also serves as a key; only a caller that asks
    // a key change with m_d as the key changes it.
    static qv_csm::Table m_e;
    static qv_csm::Table m_d;

    // Little-endian writers; false, and nothing written, when the field does not fit.
    static bool WriteInt(int offset, uint32_t value, std::span<uint8_t> bytes);
    static bool WriteShort(int offset, uint16_t value, std::span<uint8_t> bytes);
    static bool WriteByte(int offset, uint8_t value, std::span<uint8_t> bytes);
    static bool WriteBytes(std::span<const uint8_t> source, int offset, std::span<uint8_t> target);

    // Whole seconds from 1970-01-01 00:00 UTC.
    static uint32_t GetTime();

    // Nibble arrays (high nibble first); a window outside `buf` gives an empty array.
    static std::vector<uint8_t> bit8_to_bit4array_with_idx(std::span<const uint8_t> buf, int idx, int len);
    static std::vector<uint8_t> bit8_to_bit4array(std::span<const uint8_t> buf) {
        return qv_csm::bit8_to_bit4array(buf);
    }
    static void bit4_to_bit8array_nonew(std::span<const uint8_t> buf, std::span<uint8_t> rst, int idx);
    static std::vector<uint8_t> bit4_to_bit8array(std::span<const uint8_t> buf) {
        return qv_csm::bit4_to_bit8array(buf);
    }

    // The file cipher's passes through this codec's tables.
    static void _4bit_encode(std::span<uint8_t> src, std::span<const uint8_t> key) {
        qv_csm::EncodePass(src, key, m_e);
    }
    static void _4bit_decode(std::span<uint8_t> src, std::span<const uint8_t> key) {
        qv_csm::DecodePass(src, key, m_d);
    }

    // Enciphers dat[idx, idx + len) under key[kidx, kidx + klen); with `change_key` the
    // key window becomes the next key. Bytes outside the windows stay untouched. False,
    // and nothing changed, when a window is empty or lies outside its buffer.
    static bool encode2_with_idx(std::span<uint8_t> dat, int idx, int len, std::span<uint8_t> key, int kidx, int klen,
                                 bool change_key);
    static bool decode2_with_idx(std::span<uint8_t> dat, int idx, int len, std::span<uint8_t> key, int kidx, int klen,
                                 bool change_key);
    static bool encode2(std::span<uint8_t> dat, std::span<uint8_t> key, bool change_key);
    static bool decode2(std::span<uint8_t> dat, std::span<uint8_t> key, bool change_key);
    // Keyed with the whole of m_d, the key never changing.
    static bool encode2_easy(std::span<uint8_t> dat, int idx, int len);
    static bool decode2_easy(std::span<uint8_t> dat, int idx, int len);
    // Keyed with the 8 bytes of m_d from `clidx` (0 to 248); undone by
    // decode2_with_idx(dat, idx, len, m_d, clidx, 8, false).
    static bool encode2_with_clidx(std::span<uint8_t> dat, int idx, int len, int clidx);

    // Logs the text's bytes before enciphering, enciphered and deciphered again.
    static void Test(std::string_view dat, std::string_view key);

    static constexpr int kClidxKeyLength = 8;

private:
    static bool Window(std::span<uint8_t> dat, int idx, int len, std::span<const uint8_t> key, int kidx, int klen,
                       std::span<uint8_t> nextKey, bool encrypt);
};

}  // namespace quillon
