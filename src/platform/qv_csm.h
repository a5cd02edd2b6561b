// The file cipher: a chain of nibble substitutions. Each step mixes a pair of
// neighbouring half-bytes with two key nibbles and substitutes the pair through a
// 256-entry table; the steps overlap and wrap, so one changed byte spreads over the
// whole buffer. Ciphertext and plaintext have the same length. The two- and
// three-pass forms that change the key derive the next key from the ciphertext, so
// buffers enciphered in turn with one key array form a chain.
//
// Obfuscation, not protection: the tables are constants of the program and the key is
// a deployment setting, so anyone with the program can read what it enciphers.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace quillon {

class qv_csm {
public:
    using Table = std::array<uint8_t, 256>;

    // Working tables: every encode pass substitutes through m_e, every decode pass
    // through its inverse m_d.
    static Table m_e;
    static Table m_d;
    // The pristine pair. Stored files depend on these values: never change them.
    static const Table g_e;
    static const Table g_d;

    // Two passes over `dat`, then `key` becomes the next key; both change in place.
    static void encode2(std::span<uint8_t> dat, std::span<uint8_t> key);
    // `key` becomes the next key (the one encode2 leaves), then two decode passes
    // under the old key restore `dat`.
    static void decode2(std::span<uint8_t> dat, std::span<uint8_t> key);
    static void encode3(std::span<uint8_t> dat, std::span<uint8_t> key);
    static void decode3(std::span<uint8_t> dat, std::span<uint8_t> key);
    static void encode3_nochangekey(std::span<uint8_t> dat, std::span<const uint8_t> key);
    static void decode3_nochangekey(std::span<uint8_t> dat, std::span<const uint8_t> key);

    static void setMapping(const Table& e, const Table& d);
    // The working tables become the pristine pair again.
    static void resetMapping();

    // One pass over nibble arrays, through the working tables. An empty data or key
    // array is left as it is.
    static void _4bit_encode(std::span<uint8_t> dat, std::span<const uint8_t> key) { EncodePass(dat, key, m_e); }
    static void _4bit_decode(std::span<uint8_t> dat, std::span<const uint8_t> key) { DecodePass(dat, key, m_d); }
    // The same passes through any table and its inverse.
    static void EncodePass(std::span<uint8_t> dat, std::span<const uint8_t> key, const Table& e);
    static void DecodePass(std::span<uint8_t> dat, std::span<const uint8_t> key, const Table& d);

    static void bit8to4(uint8_t n, std::array<uint8_t, 2>& rst) {
        rst[0] = static_cast<uint8_t>(n >> 4);
        rst[1] = static_cast<uint8_t>(n & 0x0F);
    }
    static uint8_t bit4to8(uint8_t high, uint8_t low) { return static_cast<uint8_t>(high * 16 + low); }
    // Each byte as its high nibble, then its low one.
    static std::vector<uint8_t> bit8_to_bit4array(std::span<const uint8_t> dat);
    // Packs nibble pairs into `rst` (as many bytes as both allow).
    static void bit4_to_bit8array(std::span<const uint8_t> dat, std::span<uint8_t> rst);
    static std::vector<uint8_t> bit4_to_bit8array(std::span<const uint8_t> dat);
    static void dumpArray(std::span<const uint8_t>) {}

    // Whether `d` undoes `e` for every value: a permutation and its inverse.
    static constexpr bool IsInverse(const Table& e, const Table& d) {
        for (int i = 0; i < 256; ++i) {
            if (d[e[static_cast<size_t>(i)]] != i) return false;
        }
        return true;
    }

private:
    static void Encode(std::span<uint8_t> dat, std::span<uint8_t> key, int passes);
    static void Decode(std::span<uint8_t> dat, std::span<uint8_t> key, int passes);
    static void NoChangeKey(std::span<uint8_t> dat, std::span<const uint8_t> key, bool encrypt);
};

}  // namespace quillon
