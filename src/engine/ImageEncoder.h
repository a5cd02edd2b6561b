// Encodes 8-bit pixels, bottom row first as textures hold them, into PNG (RGB or RGBA, as
// given) or baseline JPEG (RGB; an alpha channel is dropped). The libraries report errors
// by jumping back to the point of the call; those jumps stay inside small C-style
// functions that hold no C++ objects.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

class ImageEncoder {
public:
    // `pixels` holds width × height × channels bytes, `channels` 3 (RGB) or 4 (RGBA).
    // False with `error` set, `out` left as it was, for a bad size or a library failure.
    static bool EncodePng(std::span<const uint8_t> pixels, uint32_t width, uint32_t height, int channels,
                          std::vector<uint8_t>& out, std::string& error);
    // `quality` 1 to 100 (clamped).
    static bool EncodeJpeg(std::span<const uint8_t> pixels, uint32_t width, uint32_t height, int channels,
                           int quality, std::vector<uint8_t>& out, std::string& error);
};

}  // namespace engine
