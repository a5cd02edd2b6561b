/*
 * Wraps zlib's deflate and inflate for whole in-memory streams. Results share one int32_t: a
 * length on success, zlib's status or -1 on failure, which is why inputs above the int32_t limit
 * are refused. Unpacking through Zip inflates twice, first through scratch to learn the plain size
 * and then into a buffer of exactly that size, and both passes obey the cap from MaxPlainSize.
 */
#include "platform/qv_zlib.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

#include "engine/Settings.h"

namespace quillon {
namespace {

constexpr size_t kMaxBuffer = static_cast<size_t>(std::numeric_limits<int32_t>::max());

// Ends the inflate stream however the caller leaves.
struct Inflater {
    z_stream z{};
    bool ok = false;
    explicit Inflater(std::span<const uint8_t> src) {
        z.next_in = const_cast<Bytef*>(src.data());
        z.avail_in = static_cast<uInt>(src.size());
        // Recorded so that the destructor ends only a stream that was really initialised.
        ok = inflateInit(&z) == Z_OK;
    }
    ~Inflater() {
        if (ok) inflateEnd(&z);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
};

}  // namespace

int32_t qv_zlib::MaxPlainSize() {
    const int cap = engine::Settings::GetInt("max_inflate_bytes", kDefaultMaxInflateBytes);
    // Only a negative setting falls back to the default; zero stays a cap of zero.
    return cap < 0 ? kDefaultMaxInflateBytes : cap;
}

size_t qv_zlib::CompressBound(size_t size) { return ::compressBound(static_cast<uLong>(size)); }

int32_t qv_zlib::compress(std::span<const uint8_t> src, std::span<uint8_t> dst, int32_t level) {
    if (src.size() > kMaxBuffer || dst.size() > kMaxBuffer) return Z_BUF_ERROR;
    z_stream z{};
    int status = deflateInit(&z, level);
    if (status != Z_OK) return status;
    z.next_in = const_cast<Bytef*>(src.data());
    z.avail_in = static_cast<uInt>(src.size());
    // zlib refuses a null output even with no room.
    uint8_t none = 0;
    z.next_out = dst.empty() ? &none : dst.data();
    z.avail_out = static_cast<uInt>(dst.size());
    status = deflate(&z, Z_FINISH);
    const auto written = static_cast<int32_t>(z.total_out);
    deflateEnd(&z);
    if (status == Z_STREAM_END) return written;
    // With Z_FINISH, Z_OK means the output ran out before the stream ended. Returned as it is, a
    // positive status would look like a length.
    return status > 0 ? Z_BUF_ERROR : status;
}

int32_t qv_zlib::uncompress(std::span<const uint8_t> src, std::span<uint8_t> dst) {
    if (src.size() > kMaxBuffer) return Z_BUF_ERROR;
    Inflater in(src);
    if (!in.ok) return Z_MEM_ERROR;
    // Room up to the cap: a longer stream cannot end inside it and fails.
    const size_t room = std::min(dst.size(), static_cast<size_t>(MaxPlainSize()));
    uint8_t none = 0;
    in.z.next_out = dst.empty() ? &none : dst.data();
    in.z.avail_out = static_cast<uInt>(room);
    const int status = inflate(&in.z, Z_FINISH);
    if (status == Z_STREAM_END) return static_cast<int32_t>(in.z.total_out);
    return status > 0 ? Z_BUF_ERROR : status;
}

int32_t qv_zlib::getplainsize(std::span<const uint8_t> src, int32_t tsize) {
    if (tsize <= 0 || src.size() > kMaxBuffer) return -1;
    Inflater in(src);
    if (!in.ok) return -1;
    const uLong cap = static_cast<uLong>(MaxPlainSize());
    std::vector<uint8_t> scratch(static_cast<size_t>(tsize));
    // Each pass overwrites the scratch, as only total_out matters: 300 plain bytes through 128 of
    // scratch count 128, 256, 300. A truncated stream stops making progress, gets Z_BUF_ERROR and
    // leaves with -1.
    for (;;) {
        in.z.next_out = scratch.data();
        in.z.avail_out = static_cast<uInt>(tsize);
        const int status = inflate(&in.z, Z_NO_FLUSH);
        if (in.z.total_out > cap) return -1;
        if (status == Z_STREAM_END) return static_cast<int32_t>(in.z.total_out);
        if (status != Z_OK) return -1;
    }
}

std::vector<uint8_t> qv_zlib::Zip::Compress(std::span<const uint8_t> data) {
    if (data.size() > kMaxBuffer) return {};
    std::vector<uint8_t> out(CompressBound(data.size()));
    const int32_t n = compress(data, out, 9);
    if (n <= 0) return {};
    out.resize(static_cast<size_t>(n));
    return out;
}

std::optional<std::vector<uint8_t>> qv_zlib::Zip::Uncompress(std::span<const uint8_t> data) {
    const int32_t size = getplainsize(data, kProbeScratch);
    if (size < 0) return std::nullopt;
    std::vector<uint8_t> out(static_cast<size_t>(size));
    // The size must match the first pass exactly; an error status differs from it as well.
    if (uncompress(data, out) != size) return std::nullopt;
    return out;
}

}  // namespace quillon
