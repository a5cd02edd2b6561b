// A thin wrapper over zlib: one zlib-format stream deflated or inflated between
// buffers, and a probe that finds a stream's plain size by inflating it through a small
// scratch buffer. Every inflate stops at the plain-size cap (the setting
// "max_inflate_bytes") and fails above it, so a hostile stream cannot make the caller
// allocate more.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quillon {

class qv_zlib {
public:
    static constexpr int32_t kDefaultMaxInflateBytes = 16 * 1024 * 1024;
    // The scratch size the toolkit probes plain sizes with.
    static constexpr int32_t kProbeScratch = 128;

    // The cap on any plain size: the setting, or its default when unset or negative.
    static int32_t MaxPlainSize();
    // The largest stream that deflating `size` bytes can give.
    static size_t CompressBound(size_t size);

    // Deflates all of `src` into `dst` as one zlib stream at `level` (-1 zlib's default,
    // 9 the best): the stream's length when it is complete, else zlib's status (0 or negative).
    static int32_t compress(std::span<const uint8_t> src, std::span<uint8_t> dst, int32_t level);
    // Inflates one stream into `dst`: the plain length when the stream ends, else zlib's
    // status; a stream whose plain size passes the cap fails.
    static int32_t uncompress(std::span<const uint8_t> src, std::span<uint8_t> dst);
    // The plain size of the stream, found by inflating through `tsize` bytes of scratch;
    // -1 for a stream that is broken, truncated or larger than the cap.
    static int32_t getplainsize(std::span<const uint8_t> src, int32_t tsize);

    class Zip {
    public:
        // The zlib stream of `data` at level 9; empty only when zlib fails.
        static std::vector<uint8_t> Compress(std::span<const uint8_t> data);
        // The plain bytes; none for anything but one whole stream within the cap.
        static std::optional<std::vector<uint8_t>> Uncompress(std::span<const uint8_t> data);
    };
};

}  // namespace quillon
