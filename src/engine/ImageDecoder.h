// Decodes PNG and JPEG bytes into 8-bit pixels, bottom row first as textures hold them:
// PNG (any colour type and depth) to RGBA, JPEG (grey or colour, baseline or
// progressive) to RGB. Sizes are checked from the header before any pixel memory is
// taken: a side over 8192 or more than 16 Mi pixels is refused. A PNG's ancillary
// chunks other than tRNS (text, colour profiles, gamma) are skipped unread and change
// no pixel. CMYK and YCCK JPEGs are refused, and so is a JPEG whose scans would pass
// over its blocks far more often than an ordinary progressive file does. The error
// says why a file was refused. The libraries report errors by jumping back to the point
// of the call; those jumps stay inside small C-style functions that hold no C++ objects.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

class ImageDecoder {
public:
    static constexpr uint32_t kMaxSide = 8192;
    static constexpr uint64_t kMaxPixels = 16u << 20;

    struct Image {
        uint32_t width = 0;
        uint32_t height = 0;
        int channels = 0;  // 4 (RGBA) for PNG, 3 (RGB) for JPEG
        std::vector<uint8_t> pixels;
    };

    static bool IsPng(std::span<const uint8_t> bytes);
    static bool IsJpeg(std::span<const uint8_t> bytes);
    // False with `error` set, `out` left as it was, when the bytes are no image this reads.
    static bool Decode(std::span<const uint8_t> bytes, Image& out, std::string& error);
};

}  // namespace engine
