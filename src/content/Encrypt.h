// Keyless scrambler for saved texts, so that saves are not plain text. A text becomes
// its UTF-8 bytes, each inverted and its bits rearranged by one of four fixed
// permutations; the mode byte that picks the permutation (its low two bits) is written
// by the caller in front of the bytes, so reading needs nothing but the stored bytes.
// It hides text from a casual look; it is no protection against a reader who tries.
// The four permutations are part of the save format: they never change.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quillon {

class Encrypt {
public:
    // Mode bytes are drawn from 0 to cMaxModeByte.
    static constexpr int cMaxModeByte = 251;
    static constexpr int cTestRounds = 10000;

    // Sets `pByteArray` to the scrambled UTF-8 bytes of `Source` (without the mode byte)
    // and returns the mode byte the caller writes in front of them; for the empty text an
    // empty array and 0.
    static uint8_t EncryptString(const std::string& Source, std::vector<uint8_t>& pByteArray);
    // `pByteArray` holds the mode byte and the scrambled bytes; bytes 1 onwards are
    // unscrambled in place. `Source` becomes the text: empty for an empty or one-byte
    // array and when the bytes are no UTF-8 (logged).
    static void DecryptString(std::vector<uint8_t>& pByteArray, std::string& Source);
    // Self-test of the byte transform over random modes and values; mismatches are logged.
    static void TestDecrypt();

    // One byte under the mode of `modeByte` (its low two bits).
    static uint8_t EncryptByte(uint8_t modeByte, uint8_t value);
    static uint8_t DecryptByte(uint8_t modeByte, uint8_t value);
};

}  // namespace quillon
