#include "content/Encrypt.h"

#include <random>

namespace quillon {
namespace {

// Each scramble XORs byte i with a key stream of the mode and i; XOR makes it its own inverse.
uint8_t Key(uint8_t mode, size_t i) {
    const unsigned step = 2u * (mode & 3u) + 1u;
    return static_cast<uint8_t>(mode * 31u + static_cast<unsigned>(i) * step + 0x5Au);
}

void Scramble(uint8_t mode, uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) p[i] ^= Key(mode, i);
}

uint8_t DrawMode() {
    // Its own generator: saving must not move the game's seeded random sequence.
    static std::minstd_rand generator(std::random_device{}());
    return static_cast<uint8_t>(std::uniform_int_distribution<int>(0, Encrypt::cModeCount - 1)(generator));
}

}  // namespace

uint8_t Encrypt::EncryptString(std::string_view Source, std::vector<uint8_t>& bytes) {
    bytes.assign(Source.begin(), Source.end());
    if (bytes.empty()) return 0;
    const uint8_t mode = DrawMode();
    Scramble(mode, bytes.data(), bytes.size());
    return mode;
}

void Encrypt::DecryptString(std::vector<uint8_t>& bytes, std::string& Source) {
    Source.clear();
    if (bytes.empty()) return;
    Scramble(bytes[0], bytes.data() + 1, bytes.size() - 1);
    Source.assign(bytes.begin() + 1, bytes.end());
}

}  // namespace quillon
