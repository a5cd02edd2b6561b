// Small PNG and JPEG files made in memory, for the tests of image decoding.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include "engine/Math.h"

namespace testsupport {

using Bytes = std::vector<uint8_t>;

inline void Put32(Bytes& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

inline void Chunk(Bytes& out, const char* type, const Bytes& data) {
    Put32(out, static_cast<uint32_t>(data.size()));
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    Put32(out, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// A PNG of `rows` (the bytes of each row, top row first, without the filter byte).
inline Bytes Png(uint32_t width, uint32_t height, uint8_t type, uint8_t depth, const std::vector<Bytes>& rows,
                 const std::vector<std::pair<const char*, Bytes>>& extra = {}) {
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    Put32(header, width);
    Put32(header, height);
    header.insert(header.end(), {depth, type, 0, 0, 0});
    Chunk(out, "IHDR", header);
    for (const auto& [name, data] : extra) Chunk(out, name, data);
    Bytes raw;
    for (const Bytes& row : rows) {
        raw.push_back(0);  // no filter
        raw.insert(raw.end(), row.begin(), row.end());
    }
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes packed(size);
    compress(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
    packed.resize(size);
    Chunk(out, "IDAT", packed);
    Chunk(out, "IEND", {});
    return out;
}

// How a JPEG is written: its colour space (JCS_CMYK and JCS_YCCK take the pixel's r, g,
// b, a as C, M, Y, K; JCS_GRAYSCALE takes r), and its scans: one baseline scan, the
// library's ordinary progression, or a script of one's own.
struct JpegSetup {
    J_COLOR_SPACE space = JCS_YCbCr;
    bool progressive = false;
    std::vector<jpeg_scan_info> scans;
    bool subsample = false;  // 2x2 chroma, as cameras write; otherwise every channel whole
    int quality = 100;
};

// A JPEG; `pixel(x, y)` gives the top row first.
template <class F>
Bytes Jpeg(int width, int height, F pixel, const JpegSetup& setup) {
    jpeg_compress_struct c{};
    jpeg_error_mgr error{};
    c.err = jpeg_std_error(&error);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = static_cast<JDIMENSION>(width);
    c.image_height = static_cast<JDIMENSION>(height);
    const bool fourChannels = setup.space == JCS_CMYK || setup.space == JCS_YCCK;
    const bool grey = setup.space == JCS_GRAYSCALE;
    c.input_components = fourChannels ? 4 : grey ? 1 : 3;
    c.in_color_space = fourChannels ? JCS_CMYK : grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_colorspace(&c, setup.space);
    jpeg_set_quality(&c, setup.quality, TRUE);
    for (int i = 0; i < c.num_components; ++i) {
        const int factor = setup.subsample && i == 0 && setup.space == JCS_YCbCr ? 2 : 1;
        c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = factor;
    }
    if (setup.progressive) jpeg_simple_progression(&c);
    if (!setup.scans.empty()) {
        c.scan_info = setup.scans.data();
        c.num_scans = static_cast<int>(setup.scans.size());
    }
    jpeg_start_compress(&c, TRUE);
    Bytes row(static_cast<size_t>(width) * c.input_components);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const engine::Color32 p = pixel(x, y);
            const uint8_t channels[4] = {p.r, p.g, p.b, p.a};
            for (int i = 0; i < c.input_components; ++i) row[x * c.input_components + i] = channels[i];
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    jpeg_destroy_compress(&c);
    return out;
}

// An RGB JPEG at quality 100 without chroma subsampling; `pixel(x, y)` gives the top row first.
template <class F>
Bytes Jpeg(int width, int height, F pixel) {
    return Jpeg(width, height, pixel, JpegSetup{});
}

// A legal scan script of `count` scans (2..694) for a one-channel progressive JPEG: the DC
// scan, then each AC coefficient on its own, first at the coarsest precision and refined
// bit by bit. Over a flat picture every AC scan is empty: a few bytes that still make the
// decoder visit every block.
inline std::vector<jpeg_scan_info> ManyScans(int count) {
    constexpr int kCoarsest = 10;
    std::vector<jpeg_scan_info> scans;
    scans.push_back(jpeg_scan_info{1, {0, 0, 0, 0}, 0, 0, 0, 0});
    for (int k = 1; k <= 63 && static_cast<int>(scans.size()) < count; ++k) {
        scans.push_back(jpeg_scan_info{1, {0, 0, 0, 0}, k, k, 0, kCoarsest});
        for (int al = kCoarsest - 1; al >= 0 && static_cast<int>(scans.size()) < count; --al) {
            scans.push_back(jpeg_scan_info{1, {0, 0, 0, 0}, k, k, al + 1, al});
        }
    }
    return scans;
}

// A flat grey progressive JPEG of `scans` scans (see ManyScans).
inline Bytes ManyScanJpeg(int width, int height, int scans) {
    JpegSetup setup;
    setup.space = JCS_GRAYSCALE;
    setup.scans = ManyScans(scans);
    return Jpeg(width, height, [](int, int) { return engine::Color32{128, 128, 128, 255}; }, setup);
}

// A zTXt chunk's data: keyword "k" and `inflated` bytes of text, compressed.
inline Bytes CompressedText(size_t inflated) {
    const Bytes text(inflated, 'q');
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    Bytes packed(size);
    compress2(packed.data(), &size, text.data(), static_cast<uLong>(text.size()), 9);
    Bytes data = {'k', 0, 0};
    data.insert(data.end(), packed.begin(), packed.begin() + static_cast<long>(size));
    return data;
}

}  // namespace testsupport
