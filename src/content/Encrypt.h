// The save-text scrambler: text to UTF-8 bytes scrambled under a mode byte, and back.
// The mode travels in front of the bytes, so this hides the text from a casual look
// only; it protects nothing. The byte transform here is an interim one: files it
// wrote are readable only by it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillon {

class Encrypt {
public:
    // Modes are drawn from 0 .. cModeCount - 1; the two low bits select the scramble.
    static constexpr int cModeCount = 252;

    // `bytes` becomes the scrambled UTF-8 of `Source`; returns the mode. An empty text
    // gives 0 and no bytes.
    static uint8_t EncryptString(std::string_view Source, std::vector<uint8_t>& bytes);
    // `bytes` is the mode byte followed by scrambled bytes; they are unscrambled in place
    // and `Source` receives the text. An empty array gives the empty text.
    static void DecryptString(std::vector<uint8_t>& bytes, std::string& Source);
};

}  // namespace quillon
