/*
 * Turns raw RGB or RGBA rows into PNG or JPEG bytes in memory. Each public method checks the size,
 * fills a plain job struct and hands it to a C-style writer, which drives the library and returns
 * 1 or 0. The job carries the input, the library's state, the output and the error message across
 * that border. The caller's vector and string are touched only after the writer has returned, so
 * no jump passes over a destructor.
 */
#include "engine/ImageEncoder.h"

#include <png.h>
#include <setjmp.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include "engine/ImageLibraryErrors.h"

namespace engine {
namespace {

using namespace image_detail;

// Everything the C-style encoders touch lives here, so nothing of theirs is a local that a
// jump could leave stale, and nothing needs a destructor. Buffers are malloc'd and freed
// by the caller.
struct PngJob {
    const uint8_t* pixels;
    uint32_t width;
    uint32_t height;
    int channels;
    png_structp png;
    png_infop info;
    uint8_t* out;
    size_t size;
    size_t capacity;
    char message[kMessageSize];
};

struct JpegJob {
    const uint8_t* pixels;
    uint32_t width;
    uint32_t height;
    int channels;
    int quality;
    jpeg_compress_struct info;
    JpegError error;
    uint8_t* row;  // one top-down RGB row
    unsigned char* out;
    unsigned long size;
};

// Grows job->out by doubling, from at least 4096 bytes: an empty buffer asked to take 5000 bytes
// gets 8192. The size never exceeds the capacity, so the subtraction cannot wrap.
void PngWrite(png_structp png, png_bytep data, size_t count) {
    auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
    if (count > job->capacity - job->size) {
        size_t grown = std::max<size_t>(job->capacity * 2, 4096);
        while (grown - job->size < count) grown *= 2;
        // The result goes to a separate pointer because a failed realloc leaves the old block
        // allocated; job->out still holds it for EncodePng to free after the jump.
        auto* bigger = static_cast<uint8_t*>(std::realloc(job->out, grown));
        if (!bigger) png_error(png, "out of memory");
        job->out = bigger;
        job->capacity = grown;
    }
    std::memcpy(job->out + job->size, data, count);
    job->size += count;
}

// Memory needs no flushing, but a null callback would make libpng fall back to its own, which
// treats the I/O pointer as a FILE.
void PngFlush(png_structp) {}

// Returns 1 with job->out holding the file, 0 with job->message set. Holds no C++ objects.
int WritePng(PngJob* job) {
    job->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, job->message, PngFail, PngWarn);
    if (!job->png) {
        CopyMessage(job->message, "out of memory");
        return 0;
    }
    job->info = png_create_info_struct(job->png);
    if (!job->info) {
        png_destroy_write_struct(&job->png, nullptr);
        CopyMessage(job->message, "out of memory");
        return 0;
    }
    // Set only once both structs exist, so a jump from a call below can destroy the two together.
    // PngFail has filled job->message by then.
    if (setjmp(png_jmpbuf(job->png))) {
        png_destroy_write_struct(&job->png, &job->info);
        return 0;
    }
    png_set_write_fn(job->png, job, PngWrite, PngFlush);
    png_set_IHDR(job->png, job->info, job->width, job->height, 8,
                 job->channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(job->png, job->info);
    const size_t stride = static_cast<size_t>(job->width) * job->channels;
    // Files run from the top row down.
    for (uint32_t y = job->height; y-- > 0;) {
        // With a height of 3 this writes input rows 2, 1, 0. The loop compares y before
        // decrementing it, so it ends after row 0 although y is unsigned.
        png_write_row(job->png, const_cast<png_bytep>(job->pixels + stride * y));
    }
    png_write_end(job->png, nullptr);
    png_destroy_write_struct(&job->png, &job->info);
    return 1;
}

void JpegQuiet(j_common_ptr, int) {}

// Returns 1 with job->out holding the file, 0 with job->error.message set. Holds no C++ objects.
int WriteJpeg(JpegJob* job) {
    // jpeg_std_error fills in all the handlers, so the two replacements must follow it. They and
    // the jump target are in place before jpeg_create_compress because that call can fail too.
    job->info.err = jpeg_std_error(&job->error.base);
    job->error.base.error_exit = JpegFail;
    job->error.base.emit_message = JpegQuiet;
    if (setjmp(job->error.jump)) {
        jpeg_destroy_compress(&job->info);
        return 0;
    }
    jpeg_create_compress(&job->info);
    jpeg_mem_dest(&job->info, &job->out, &job->size);
    job->info.image_width = job->width;
    job->info.image_height = job->height;
    job->info.input_components = 3;
    job->info.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set first; they include a quality, so the
    // caller's is set after.
    jpeg_set_defaults(&job->info);
    jpeg_set_quality(&job->info, job->quality, TRUE);
    jpeg_start_compress(&job->info, TRUE);
    const size_t stride = static_cast<size_t>(job->width) * job->channels;
    while (job->info.next_scanline < job->info.image_height) {
        const uint8_t* src = job->pixels + stride * (job->height - 1 - job->info.next_scanline);
        // Copying three bytes per pixel drops any alpha: for RGBA, pixel 1 moves from bytes 4-6 to
        // bytes 3-5.
        for (uint32_t x = 0; x < job->width; ++x) std::memcpy(job->row + x * 3, src + x * job->channels, 3);
        JSAMPROW row = job->row;
        jpeg_write_scanlines(&job->info, &row, 1);
    }
    jpeg_finish_compress(&job->info);
    jpeg_destroy_compress(&job->info);
    return 1;
}

// The writers index rows without checks of their own, so this must pass first. A span longer than
// needed is accepted and the rest ignored.
bool CheckInput(std::span<const uint8_t> pixels, uint32_t width, uint32_t height, int channels, std::string& error) {
    if (width == 0 || height == 0 || (channels != 3 && channels != 4)) {
        error = "no image to encode";
        return false;
    }
    if (pixels.size() < static_cast<uint64_t>(width) * height * static_cast<unsigned>(channels)) {
        error = "fewer pixels than the size says";
        return false;
    }
    return true;
}

}  // namespace

bool ImageEncoder::EncodePng(std::span<const uint8_t> pixels, uint32_t width, uint32_t height, int channels,
                             std::vector<uint8_t>& out, std::string& error) {
    if (!CheckInput(pixels, width, height, channels, error)) return false;
    PngJob job{};
    job.pixels = pixels.data();
    job.width = width;
    job.height = height;
    job.channels = channels;
    const bool ok = WritePng(&job) != 0;
    if (ok) {
        out.assign(job.out, job.out + job.size);
    } else {
        error = job.message;
    }
    std::free(job.out);
    return ok;
}

bool ImageEncoder::EncodeJpeg(std::span<const uint8_t> pixels, uint32_t width, uint32_t height, int channels,
                              int quality, std::vector<uint8_t>& out, std::string& error) {
    if (!CheckInput(pixels, width, height, channels, error)) return false;
    JpegJob job{};
    job.pixels = pixels.data();
    job.width = width;
    job.height = height;
    job.channels = channels;
    job.quality = std::clamp(quality, 1, 100);
    job.row = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(width) * 3));
    if (!job.row) {
        error = "out of memory";
        return false;
    }
    const bool ok = WriteJpeg(&job) != 0;
    if (ok) {
        out.assign(job.out, job.out + job.size);
    } else {
        error = job.error.message;
    }
    std::free(job.out);
    std::free(job.row);
    return ok;
}

}  // namespace engine
