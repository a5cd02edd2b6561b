// A small sound file made in memory, for the tests and benchmarks that play sounds.
#pragma once

#include <cstdint>
#include <string>

namespace testsupport {

// A mono 16-bit PCM WAV file of `seconds` at 1000 Hz.
inline std::string Wav(float seconds) {
    const auto frames = static_cast<uint32_t>(seconds * 1000);
    const uint32_t data = frames * 2;
    auto u32 = [](uint32_t v) {
        return std::string{static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff),
                           static_cast<char>((v >> 16) & 0xff), static_cast<char>(v >> 24)};
    };
    auto u16 = [](uint16_t v) { return std::string{static_cast<char>(v & 0xff), static_cast<char>(v >> 8)}; };
    std::string wav = "RIFF" + u32(36 + data) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(1) + u32(1000) + u32(2000) +
                      u16(2) + u16(16) + "data" + u32(data);
    wav.append(data, '\0');
    return wav;
}

}  // namespace testsupport
