/*
 * Scrambles and restores text bytes through lookup tables built at compile time from the four
 * permutation rows. Both directions choose a table by the low two bits of the mode byte.
 * EncryptString returns that byte separately, while DecryptString expects it at index 0, so the
 * caller must join the two before storing.
 */
#include "content/Encrypt.h"

#include <array>
#include <limits>

#include "app/FWDebugUtil.h"
#include "app/UTF8.h"
#include "engine/Random.h"

namespace quillon {
namespace {

// Destination bit of each source bit (bit 0 the least significant), one row per mode.
// Saves depend on these rows: never change them.
constexpr uint8_t kPermutations[4][8] = {
    {7, 6, 5, 4, 3, 2, 1, 0},
    {3, 4, 5, 6, 7, 0, 1, 2},
    {2, 0, 6, 4, 1, 7, 3, 5},
    {1, 5, 3, 7, 0, 4, 2, 6},
};

using ByteTable = std::array<std::array<uint8_t, 256>, 4>;

// Bit i moves to bit perm[i]: under row 0, 0x01 becomes 0x80. Each row must name every position
// once, or two bits would merge and the byte could not be restored.
constexpr uint8_t Permute(const uint8_t (&perm)[8], uint8_t b) {
    uint8_t out = 0;
    for (int i = 0; i < 8; ++i) {
        if (b & (1u << i)) out = static_cast<uint8_t>(out | (1u << perm[i]));
    }
    return out;
}

// Writing: invert, then rearrange. Reading: the inverse rearrangement, then invert.
constexpr ByteTable MakeTables(bool inverse) {
    ByteTable tables{};
    for (int mode = 0; mode < 4; ++mode) {
        for (int v = 0; v < 256; ++v) {
            // In mode 0, 0x41 inverts to 0xBE and is rearranged to 0x7D, so the forward table maps
            // 0x41 to 0x7D and the backward table maps 0x7D to 0x41. The mapping is one to one, so
            // the backward table gets all 256 slots filled.
            const uint8_t scrambled = Permute(kPermutations[mode], static_cast<uint8_t>(~v));
            if (inverse) {
                tables[mode][scrambled] = static_cast<uint8_t>(v);
            } else {
                tables[mode][v] = scrambled;
            }
        }
    }
    return tables;
}

constexpr ByteTable kForward = MakeTables(false);
constexpr ByteTable kBackward = MakeTables(true);

}  // namespace

uint8_t Encrypt::EncryptByte(uint8_t modeByte, uint8_t value) { return kForward[modeByte & 3][value]; }

uint8_t Encrypt::DecryptByte(uint8_t modeByte, uint8_t value) { return kBackward[modeByte & 3][value]; }

uint8_t Encrypt::EncryptString(const std::string& Source, std::vector<uint8_t>& pByteArray) {
    pByteArray.assign(Source.begin(), Source.end());
    if (pByteArray.empty()) return 0;
    // The range 0 to 251 holds 252 values, 63 for each of the four modes.
    const auto modeByte = static_cast<uint8_t>(engine::Random::Range(0, cMaxModeByte + 1));
    const auto& table = kForward[modeByte & 3];
    for (uint8_t& b : pByteArray) b = table[b];
    return modeByte;
}

void Encrypt::DecryptString(std::vector<uint8_t>& pByteArray, std::string& Source) {
    Source.clear();
    if (pByteArray.size() <= 1) return;
    const auto& table = kBackward[pByteArray[0] & 3];
    // Byte 0 stays as it is, but the rest is overwritten, so the same array cannot be decrypted a
    // second time.
    for (size_t i = 1; i < pByteArray.size(); ++i) pByteArray[i] = table[pByteArray[i]];
    const size_t n = pByteArray.size() - 1;
    // The decoder takes its length as an int, so a longer text is refused before the cast could
    // change the number.
    if (n > static_cast<size_t>(std::numeric_limits<int>::max())) {
        FWDebugUtil::LogError("DecryptString Error {0}.", "text too long");
        return;
    }
    // The codec is strict: a malformed sequence yields no text at all.
    const std::u16string text = Zuzud::UTF8::GetString(pByteArray.data() + 1, static_cast<int>(n));
    if (text.empty()) {
        FWDebugUtil::LogError("DecryptString Error {0}.", "invalid UTF-8 bytes");
        return;
    }
    Source = Zuzud::UTF8::Utf16ToUtf8(text);
}

void Encrypt::TestDecrypt() {
    for (int i = 0; i < cTestRounds; ++i) {
        const auto modeByte = static_cast<uint8_t>(engine::Random::Range(0, cMaxModeByte + 1));
        const auto value = static_cast<uint8_t>(engine::Random::Range(0, 255));
        // Both tables come from the same rows, so a mismatch means that some row no longer maps
        // bytes one to one.
        if (DecryptByte(modeByte, EncryptByte(modeByte, value)) != value) {
            FWDebugUtil::LogError("DecryptString Error.{0},{1}", modeByte, static_cast<uint8_t>(~value));
        }
    }
}

}  // namespace quillon
