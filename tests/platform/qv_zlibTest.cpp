/*
 * Checks zlib compression, decompression and a probe that reports the plain size of a stream. The
 * raw calls work on buffers the caller sizes and return a byte count, while the Zip helpers
 * allocate their own result and report failure as no value. Inflating is bounded by a cap read
 * from the settings, which tests override.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "engine/Settings.h"
#include "platform/qv_zlib.h"

namespace {

using quillon::qv_zlib;
using Bytes = std::vector<uint8_t>;

// Compresses at zlib's default level into a buffer of the worst-case size, then trims it to the
// bytes written.
Bytes Stream(const Bytes& plain) {
    Bytes out(qv_zlib::CompressBound(plain.size()));
    const int32_t n = qv_zlib::compress(plain, out, -1);
    EXPECT_GT(n, 0);
    out.resize(static_cast<size_t>(n));
    return out;
}

class QvZlibTest : public ::testing::Test {
protected:
    // Overrides are global, so a lowered cap would otherwise leak into later tests.
    void TearDown() override { engine::Settings::Clear(); }
};

TEST_F(QvZlibTest, PlainSizeProbe) {
    const Bytes plain(1000, 'q');
    Bytes stream = Stream(plain);
    EXPECT_EQ(qv_zlib::getplainsize(stream, 128), 1000);
    // A valid stream of no bytes has size 0, whereas no stream at all, two lines below, is an
    // error and gives -1.
    EXPECT_EQ(qv_zlib::getplainsize(Stream({}), 128), 0);
    // The zlib trailer is a 4-byte checksum, so cutting 5 bytes also removes the end of the
    // compressed data.
    EXPECT_EQ(qv_zlib::getplainsize(Bytes(stream.begin(), stream.end() - 5), 128), -1) << "truncated";
    EXPECT_EQ(qv_zlib::getplainsize({}, 128), -1);
    EXPECT_EQ(qv_zlib::getplainsize(stream, 0), -1);
    stream[0] ^= 0xFF;
    EXPECT_EQ(qv_zlib::getplainsize(stream, 128), -1) << "not a zlib header";
}

TEST_F(QvZlibTest, CompressReportsAShortBufferAndUncompressATooSmallOne) {
    const Bytes plain(100, 'a');
    // A zlib stream needs 6 bytes for its header and checksum alone, so 4 can hold none.
    Bytes tiny(4);
    EXPECT_LE(qv_zlib::compress(plain, tiny, 9), 0);
    const Bytes stream = Stream(plain);
    // One byte short of the plain size: the call fails instead of returning a partial count.
    Bytes room(99);
    EXPECT_LE(qv_zlib::uncompress(stream, room), 0);
    Bytes exact(100);
    EXPECT_EQ(qv_zlib::uncompress(stream, exact), 100);
    EXPECT_EQ(exact, plain);
}

TEST_F(QvZlibTest, ZipRoundTripsIncompressibleBytesAndRefusesBrokenStreams) {
    // The fixed seed gives the same bytes on every run.
    std::mt19937 rng(5);
    Bytes random(1 << 20);
    for (auto& b : random) b = static_cast<uint8_t>(rng());
    const Bytes stream = qv_zlib::Zip::Compress(random);
    ASSERT_FALSE(stream.empty());
    EXPECT_GT(stream.size(), random.size()) << "random bytes do not shrink";
    EXPECT_EQ(qv_zlib::Zip::Uncompress(stream), random);

    // An empty input comes back as a present but empty value, distinct from the missing value that
    // marks a failure.
    EXPECT_EQ(qv_zlib::Zip::Uncompress(qv_zlib::Zip::Compress({})), Bytes{});
    EXPECT_FALSE(qv_zlib::Zip::Uncompress(Bytes(stream.begin(), stream.begin() + 100)));
    EXPECT_FALSE(qv_zlib::Zip::Uncompress(Bytes{1, 2, 3}));
}

TEST_F(QvZlibTest, NoInflateGoesPastThePlainSizeCap) {
    // One byte over the default cap. Compressing is not capped, so the stream itself is valid and
    // the failures below come from the limit.
    const Bytes over(static_cast<size_t>(qv_zlib::kDefaultMaxInflateBytes) + 1, 0);
    const Bytes stream = qv_zlib::Zip::Compress(over);
    EXPECT_EQ(qv_zlib::MaxPlainSize(), 16777216);
    EXPECT_EQ(qv_zlib::getplainsize(stream, 128), -1);
    EXPECT_FALSE(qv_zlib::Zip::Uncompress(stream));
    // The buffer fits the whole plain text, which rules out lack of room as the cause.
    Bytes room(over.size());
    EXPECT_LE(qv_zlib::uncompress(stream, room), 0) << "even with room for it";

    // A smaller cap: exactly at it passes, one byte more fails.
    engine::Settings::Override("max_inflate_bytes", "1000");
    EXPECT_EQ(qv_zlib::getplainsize(Stream(Bytes(1000, 7)), 128), 1000);
    EXPECT_EQ(qv_zlib::getplainsize(Stream(Bytes(1001, 7)), 128), -1);
    EXPECT_TRUE(qv_zlib::Zip::Uncompress(Stream(Bytes(1000, 7))));
    EXPECT_FALSE(qv_zlib::Zip::Uncompress(Stream(Bytes(1001, 7))));
    // A negative setting is ignored in favour of the default.
    engine::Settings::Override("max_inflate_bytes", "-5");
    EXPECT_EQ(qv_zlib::MaxPlainSize(), qv_zlib::kDefaultMaxInflateBytes);
}

}  // namespace
