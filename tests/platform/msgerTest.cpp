/*
 * Tests the byte writers, the windowed cipher, the clock and the self-test of msger. Cipher calls
 * take a data window and a key window, each as a start and a length, plus a flag that lets the key
 * change as data passes through. Encoding and decoding must therefore start from equal keys. A
 * window that does not fit is refused with false or an empty result, and the buffers stay as they
 * were.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

#include "engine/SystemClock.h"
#include "platform/msger.h"
#include "support/LogCapture.h"

namespace {

using quillon::msger;
using Bytes = std::vector<uint8_t>;

// Gives 1, 2, 3 and so on, so a byte that moved or changed shows up by its value.
Bytes Counting(size_t n) {
    Bytes b(n);
    std::iota(b.begin(), b.end(), uint8_t{1});
    return b;
}

TEST(MsgerTest, WritersAreLittleEndianAndStayInsideTheBuffer) {
    Bytes b(8, 0xEE);
    EXPECT_TRUE(msger::WriteInt(0, 0x01020304, b));
    EXPECT_TRUE(msger::WriteShort(4, 0xA1B2, b));
    EXPECT_TRUE(msger::WriteByte(6, 0x7F, b));
    EXPECT_EQ(b, (Bytes{0x04, 0x03, 0x02, 0x01, 0xB2, 0xA1, 0x7F, 0xEE}));
    // An int at 5 would need bytes 5 to 8 of a buffer that ends at 7. Byte 5 still holds 0xA1 in
    // the last comparison, so the refused call did not write there.
    EXPECT_FALSE(msger::WriteInt(5, 1, b));
    EXPECT_FALSE(msger::WriteShort(-1, 1, b));
    EXPECT_FALSE(msger::WriteByte(8, 1, b));
    EXPECT_FALSE(msger::WriteBytes(Bytes(3, 9), 6, b));
    EXPECT_TRUE(msger::WriteBytes(Bytes(2, 9), 6, b));
    EXPECT_EQ(b, (Bytes{0x04, 0x03, 0x02, 0x01, 0xB2, 0xA1, 0x09, 0x09}));
    EXPECT_EQ(msger::_hdrlen, msger::_pos_data);
}

TEST(MsgerTest, WindowsRoundTripAndLeaveTheRestUntouched) {
    const Bytes plain = Counting(20);
    Bytes d = plain;
    // The window covers bytes 3 to 12; the two comparisons below check the three bytes before it
    // and the seven after it.
    ASSERT_TRUE(msger::encode2_easy(d, 3, 10));
    EXPECT_NE(d, plain);
    EXPECT_EQ(Bytes(d.begin(), d.begin() + 3), Bytes(plain.begin(), plain.begin() + 3));
    EXPECT_EQ(Bytes(d.begin() + 13, d.end()), Bytes(plain.begin() + 13, plain.end()));
    ASSERT_TRUE(msger::decode2_easy(d, 3, 10));
    EXPECT_EQ(d, plain);

    // The last argument is a position in m_d, where an eight-byte key starts. The decoding call
    // spells out the same key as m_d, 9, 8.
    ASSERT_TRUE(msger::encode2_with_clidx(d, 4, 8, 9));
    EXPECT_NE(d, plain);
    ASSERT_TRUE(msger::decode2_with_idx(d, 4, 8, msger::m_d, 9, 8, false));
    EXPECT_EQ(d, plain);

    // The whole-buffer forms with a changing key.
    Bytes e = plain;
    Bytes k1 = Counting(5), k2 = Counting(5);
    ASSERT_TRUE(msger::encode2(e, k1, true));
    ASSERT_TRUE(msger::decode2(e, k2, true));
    EXPECT_EQ(e, plain);
    EXPECT_EQ(k1, k2);
    EXPECT_NE(k1, Counting(5));
}

TEST(MsgerTest, AKeyChangeStaysInsideTheKeyWindow) {
    const Bytes plain = Counting(12);
    const Bytes startKey = Counting(10);
    Bytes d = plain;
    // Encoding alters its key, so decoding needs a second copy of the starting key. Only bytes 4
    // to 6 may change.
    Bytes k1 = startKey, k2 = startKey;
    ASSERT_TRUE(msger::encode2_with_idx(d, 2, 6, k1, 4, 3, true));
    EXPECT_EQ(Bytes(k1.begin(), k1.begin() + 4), Bytes(startKey.begin(), startKey.begin() + 4));
    EXPECT_EQ(Bytes(k1.begin() + 7, k1.end()), Bytes(startKey.begin() + 7, startKey.end()));
    EXPECT_NE(k1, startKey);
    ASSERT_TRUE(msger::decode2_with_idx(d, 2, 6, k2, 4, 3, true));
    EXPECT_EQ(d, plain);
    EXPECT_EQ(k1, k2);
}

TEST(MsgerTest, WindowsOutsideTheirBuffersAreRefused) {
    const Bytes plain = Counting(16);
    Bytes d = plain;
    Bytes key = Counting(4);
    struct Case {
        int idx, len, kidx, klen;
    };
    // Among the edges are 15 + 2, one past the 16 data bytes, and key window 2 + 3, one past the 4
    // key bytes.
    const Case cases[] = {{0, 0, 0, 4}, {0, 17, 0, 4}, {-1, 2, 0, 4}, {15, 2, 0, 4},
                          {0, 4, 0, 0}, {0, 4, 2, 3},  {0, 4, -1, 2}, {16, 1, 0, 4}};
    for (const Case& c : cases) {
        EXPECT_FALSE(msger::encode2_with_idx(d, c.idx, c.len, key, c.kidx, c.klen, true)) << c.idx << " " << c.len;
        EXPECT_FALSE(msger::decode2_with_idx(d, c.idx, c.len, key, c.kidx, c.klen, true)) << c.idx << " " << c.len;
    }
    // The eight-byte key must fit in the 256-byte table: 249 + 8 is 257 and fails, 248 + 8 is
    // exactly 256 and works.
    EXPECT_FALSE(msger::encode2_with_clidx(d, 0, 4, 249));
    EXPECT_FALSE(msger::encode2_with_clidx(d, 0, 4, -1));
    EXPECT_TRUE(msger::encode2_with_clidx(d, 0, 4, 248));
    EXPECT_TRUE(msger::decode2_with_idx(d, 0, 4, msger::m_d, 248, 8, false));
    EXPECT_EQ(d, plain);
    EXPECT_EQ(key, Counting(4));
    EXPECT_TRUE(msger::bit8_to_bit4array_with_idx(d, 10, 7).empty());
    // Byte 15 is 16, or 0x10, and splits into its high half 1 and then its low half 0.
    EXPECT_EQ(msger::bit8_to_bit4array_with_idx(d, 15, 1), (Bytes{0x1, 0x0}));
}

TEST(MsgerTest, TimeIsUnixSecondsAndTheSelfTestLogsItsSteps) {
    engine::SystemClock::SetInstant(engine::SystemClock::Instant(std::chrono::seconds(1700000000)));
    // The zone offset must have no effect on the Unix time.
    engine::SystemClock::SetZoneOffset(-5 * 3600);
    EXPECT_EQ(msger::GetTime(), 1700000000u);
    // These tests have no fixture to restore the clock, so it is done here.
    engine::SystemClock::Reset();

    testsupport::LogCapture log;
    msger::Test("hello", "key");
    EXPECT_TRUE(log.Has("before en:hello")) << log.Dump();
    EXPECT_TRUE(log.Has("after en:"));
    EXPECT_TRUE(log.Has("after de:hello"));
    EXPECT_TRUE(log.Has("str:hello"));
}

}  // namespace
