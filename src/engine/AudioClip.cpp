/*
 * Reads the timing figures of a WAV file by walking its RIFF chunks, and creates clips from them.
 * The walk takes the format chunk first, then ends at the first data chunk, whose size gives the
 * frame count. Sample values are not read.
 */
#include "engine/AudioClip.h"

#include <cstring>

#include "engine/Debug.h"

namespace engine {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr uint16_t kMaxChannels = 8;
constexpr uint32_t kMaxFrequency = 384000;

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

bool AudioClip::ParseWav(std::span<const uint8_t> wav, int& frames, int& channels, int& frequency, std::string& error) {
    if (wav.size() < 12 || std::memcmp(wav.data(), "RIFF", 4) != 0 || std::memcmp(wav.data() + 8, "WAVE", 4) != 0) {
        error = "not a RIFF/WAVE file";
        return false;
    }
    bool haveFormat = false;
    uint16_t blockAlign = 0;
    size_t at = 12;
    // The subtraction cannot wrap, because the position never exceeds the file size when this test
    // runs.
    while (wav.size() - at >= 8) {
        const uint8_t* chunk = wav.data() + at;
        const uint32_t size = U32(chunk + 4);
        const size_t body = at + 8;
        // Comparing with the bytes left avoids adding an untrusted size to a position, which could
        // overflow where size_t is 32 bits.
        if (size > wav.size() - body) {
            error = "chunk runs past the end of the file";
            return false;
        }
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16) {
                error = "format chunk too short";
                return false;
            }
            const uint8_t* f = wav.data() + body;
            const uint16_t format = U16(f);
            const uint16_t ch = U16(f + 2);
            const uint32_t rate = U32(f + 4);
            blockAlign = U16(f + 12);
            const uint16_t bits = U16(f + 14);
            if (format != kFormatPcm && format != kFormatFloat && format != kFormatExtensible) {
                error = "compressed samples (format " + std::to_string(format) + ")";
                return false;
            }
            // The block size must match the layout: 16-bit stereo needs 2 * 2 = 4. As channels and
            // bits are both nonzero here, so is blockAlign, which the frame division depends on.
            if (ch < 1 || ch > kMaxChannels || rate < 1 || rate > kMaxFrequency ||
                (bits != 8 && bits != 16 && bits != 24 && bits != 32) || blockAlign != ch * (bits / 8)) {
                error = "unusable sample format";
                return false;
            }
            channels = ch;
            frequency = static_cast<int>(rate);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) {
                error = "sample data before the format chunk";
                return false;
            }
            // One block is one frame across all channels, so 176400 bytes in blocks of 4 give
            // 44100 frames.
            frames = static_cast<int>(size / blockAlign);
            return true;
        }
        // Chunks are padded to even length: a body of 5 bytes moves on by 6. If the file ends
        // without the pad byte, the position passes the end and the next line stops the walk.
        at = body + size + (size & 1);
        if (at > wav.size()) break;
    }
    error = haveFormat ? "no sample data" : "no format chunk";
    return false;
}

// Logs the parse error itself and returns null, for callers with no error string to fill.
AudioClip* AudioClip::CreateFromWav(std::string_view name, std::span<const uint8_t> wav) {
    int frames = 0, channels = 0, frequency = 0;
    std::string error;
    if (!ParseWav(wav, frames, channels, frequency, error)) {
        Debug::LogError("AudioClip: " + std::string(name) + ": " + error);
        return nullptr;
    }
    return Object::Create<AudioClip>(name, frames, channels, frequency);
}

AudioClip* AudioClip::Create(std::string_view name, int samples, int channels, int frequency) {
    // A negative count becomes 0, so length() cannot be negative.
    return Object::Create<AudioClip>(name, samples < 0 ? 0 : samples, channels, frequency);
}

}  // namespace engine
