#include "engine/ImageDecoder.h"

#include <png.h>
#include <setjmp.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include "engine/ImageLibraryErrors.h"

namespace engine {
namespace {

// A progressive JPEG costs a pass over the blocks of its components for each scan,
// empty or not. The library's own progression makes about five passes over every block
// of the image; a budget of 32 keeps any file within a small multiple of that. Small
// images may have up to 500 scans, which cost little there.
constexpr int kMaxJpegScans = 500;
constexpr uint64_t kJpegPassesPerBlock = 32;
constexpr uint64_t kMinJpegBlockVisits = 1u << 16;
// libpng keeps no ancillary chunk but tRNS; these bound what it would keep regardless.
constexpr int kPngChunkCache = 16;
constexpr png_alloc_size_t kPngChunkMemory = 1u << 20;
using namespace image_detail;

// Where the pixels go: called once the size is known and checked; null refuses.
using Allocate = uint8_t* (*)(void* context, size_t bytes);

// Everything the C-style decoders touch lives here, so nothing of theirs is a local
// that a jump could leave stale, and nothing needs a destructor.
struct PngJob {
    const uint8_t* data;
    size_t size;
    size_t at;
    Allocate allocate;
    void* context;
    png_structp png;
    png_infop info;
    png_bytep* rows;
    uint32_t width;
    uint32_t height;
    char message[kMessageSize];
};

// The work of the scans read so far, in blocks visited.
struct JpegWork {
    jpeg_progress_mgr base;  // first, so the library's pointer to it is one to the whole
    int scan;
    uint64_t visits;
    uint64_t budget;
};

struct JpegJob {
    const uint8_t* data;
    size_t size;
    Allocate allocate;
    void* context;
    jpeg_decompress_struct info;
    JpegError error;
    JpegWork work;
    uint8_t* pixels;
    JSAMPROW row;
    uint32_t width;
    uint32_t height;
};

bool SizeRefused(uint32_t width, uint32_t height) {
    return width == 0 || height == 0 || width > ImageDecoder::kMaxSide || height > ImageDecoder::kMaxSide ||
           static_cast<uint64_t>(width) * height > ImageDecoder::kMaxPixels;
}

void PngRead(png_structp png, png_bytep out, size_t count) {
    auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
    if (count > job->size - job->at) png_error(png, "PNG data cut off");
    std::memcpy(out, job->data + job->at, count);
    job->at += count;
}

// Returns 1 with the pixels written, 0 with job->message set. Holds no C++ objects.
int DecodePng(PngJob* job) {
    job->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, job->message, PngFail, PngWarn);
    if (!job->png) {
        CopyMessage(job->message, "out of memory");
        return 0;
    }
    job->info = png_create_info_struct(job->png);
    if (!job->info) {
        png_destroy_read_struct(&job->png, nullptr, nullptr);
        CopyMessage(job->message, "out of memory");
        return 0;
    }
    if (setjmp(png_jmpbuf(job->png))) {
        png_free(job->png, job->rows);
        png_destroy_read_struct(&job->png, &job->info, nullptr);
        return 0;
    }
    png_set_read_fn(job->png, job, PngRead);
    // Text, profiles and the rest are skipped unread, not inflated: a file of many large
    // compressed chunks costs no more than its bytes. tRNS stays (libpng keeps it).
    // Skipped chunks are not checked for order, so the header's place is checked here.
    static constexpr size_t kFirstChunkType = 12;
    if (job->size < kFirstChunkType + 4 || std::memcmp(job->data + kFirstChunkType, "IHDR", 4) != 0) {
        png_error(job->png, "missing IHDR");
    }
    png_set_keep_unknown_chunks(job->png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_chunk_cache_max(job->png, kPngChunkCache);
    png_set_chunk_malloc_max(job->png, kPngChunkMemory);
    png_read_info(job->png, job->info);
    job->width = png_get_image_width(job->png, job->info);
    job->height = png_get_image_height(job->png, job->info);
    if (SizeRefused(job->width, job->height)) png_error(job->png, "PNG too large");
    const int type = png_get_color_type(job->png, job->info);
    const int depth = png_get_bit_depth(job->png, job->info);
    // Every colour type and depth to 8-bit RGBA.
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(job->png);
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(job->png);
    const bool transparency = png_get_valid(job->png, job->info, PNG_INFO_tRNS) != 0;
    if (transparency) png_set_tRNS_to_alpha(job->png);
    if (depth == 16) png_set_strip_16(job->png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(job->png);
    if (!(type & PNG_COLOR_MASK_ALPHA) && !transparency) png_set_filler(job->png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(job->png);
    png_read_update_info(job->png, job->info);
    const size_t stride = static_cast<size_t>(job->width) * 4;
    if (png_get_rowbytes(job->png, job->info) != stride) png_error(job->png, "PNG rows of an unexpected size");
    uint8_t* pixels = job->allocate(job->context, stride * job->height);
    if (!pixels) png_error(job->png, "out of memory");
    job->rows = static_cast<png_bytep*>(png_malloc(job->png, sizeof(png_bytep) * job->height));
    for (uint32_t y = 0; y < job->height; ++y) job->rows[y] = pixels + stride * (job->height - 1 - y);
    png_read_image(job->png, job->rows);
    png_read_end(job->png, nullptr);
    png_free(job->png, job->rows);
    job->rows = nullptr;
    png_destroy_read_struct(&job->png, &job->info, nullptr);
    return 1;
}

// Warnings (a cut-off file among them: the library would fill the rest with grey) fail
// the decode; trace messages are dropped.
void JpegMessage(j_common_ptr info, int level) {
    if (level < 0) JpegFail(info);
}

void JpegQuiet(j_common_ptr) {}

[[noreturn]] void JpegRefuse(j_decompress_ptr info, const char* message) {
    auto* error = reinterpret_cast<JpegError*>(info->err);
    CopyMessage(error->message, message);
    longjmp(error->jump, 1);
}

// Called before each step of reading; a new scan is counted before its data is read.
void JpegProgress(j_common_ptr common) {
    if (!common->is_decompressor) return;
    auto* info = reinterpret_cast<j_decompress_ptr>(common);
    auto* work = reinterpret_cast<JpegWork*>(info->progress);
    if (info->input_scan_number == work->scan) return;
    work->scan = info->input_scan_number;
    for (int i = 0; i < info->comps_in_scan; ++i) {
        const jpeg_component_info* component = info->cur_comp_info[i];
        work->visits += static_cast<uint64_t>(component->width_in_blocks) * component->height_in_blocks;
    }
    if (work->scan > kMaxJpegScans || work->visits > work->budget) {
        JpegRefuse(info, "JPEG with too many scans for its size");
    }
}

// Returns 1 with the pixels written, 0 with job->error.message set. Holds no C++ objects.
int DecodeJpeg(JpegJob* job) {
    job->info.err = jpeg_std_error(&job->error.base);
    job->error.base.error_exit = JpegFail;
    job->error.base.emit_message = JpegMessage;
    job->error.base.output_message = JpegQuiet;
    if (setjmp(job->error.jump)) {
        jpeg_destroy_decompress(&job->info);
        return 0;
    }
    jpeg_create_decompress(&job->info);
    job->work.base.progress_monitor = JpegProgress;
    job->info.progress = &job->work.base;
    jpeg_mem_src(&job->info, job->data, static_cast<unsigned long>(job->size));
    if (jpeg_read_header(&job->info, TRUE) != JPEG_HEADER_OK) JpegRefuse(&job->info, "JPEG without an image");
    job->width = job->info.image_width;
    job->height = job->info.image_height;
    if (SizeRefused(job->width, job->height)) JpegRefuse(&job->info, "JPEG too large");
    if (job->info.jpeg_color_space == JCS_CMYK || job->info.jpeg_color_space == JCS_YCCK) {
        JpegRefuse(&job->info, "JPEG in CMYK or YCCK colour");
    }
    uint64_t blocks = 0;
    for (int i = 0; i < job->info.num_components; ++i) {
        const jpeg_component_info& component = job->info.comp_info[i];
        blocks += static_cast<uint64_t>(component.width_in_blocks) * component.height_in_blocks;
    }
    job->work.budget = std::max(blocks * kJpegPassesPerBlock, kMinJpegBlockVisits);
    job->info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&job->info);
    if (job->info.output_components != 3 || job->info.output_width != job->width ||
        job->info.output_height != job->height) {
        JpegRefuse(&job->info, "JPEG of an unexpected layout");
    }
    const size_t stride = static_cast<size_t>(job->width) * 3;
    job->pixels = job->allocate(job->context, stride * job->height);
    if (!job->pixels) JpegRefuse(&job->info, "out of memory");
    while (job->info.output_scanline < job->info.output_height) {
        job->row = job->pixels + stride * (job->height - 1 - job->info.output_scanline);
        jpeg_read_scanlines(&job->info, &job->row, 1);
    }
    jpeg_finish_decompress(&job->info);
    jpeg_destroy_decompress(&job->info);
    return 1;
}

uint8_t* Resize(void* context, size_t bytes) {
    try {
        auto* pixels = static_cast<std::vector<uint8_t>*>(context);
        pixels->resize(bytes);
        return pixels->data();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

bool ImageDecoder::IsPng(std::span<const uint8_t> bytes) {
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return bytes.size() >= 8 && std::memcmp(bytes.data(), kSignature, 8) == 0;
}

bool ImageDecoder::IsJpeg(std::span<const uint8_t> bytes) {
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

bool ImageDecoder::Decode(std::span<const uint8_t> bytes, Image& out, std::string& error) {
    std::vector<uint8_t> pixels;
    if (IsPng(bytes)) {
        PngJob job{};
        job.data = bytes.data();
        job.size = bytes.size();
        job.allocate = Resize;
        job.context = &pixels;
        if (!DecodePng(&job)) {
            error = job.message;
            return false;
        }
        out = Image{job.width, job.height, 4, std::move(pixels)};
        return true;
    }
    if (IsJpeg(bytes)) {
        // The decompressor is large; it starts out zeroed, so it can be torn down at any step.
        auto job = std::make_unique<JpegJob>();
        job->data = bytes.data();
        job->size = bytes.size();
        job->allocate = Resize;
        job->context = &pixels;
        if (!DecodeJpeg(job.get())) {
            error = job->error.message;
            return false;
        }
        out = Image{job->width, job->height, 3, std::move(pixels)};
        return true;
    }
    error = "not a PNG or JPEG image";
    return false;
}

}  // namespace engine
