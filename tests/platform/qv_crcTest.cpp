/*
 * Checks the CRC-32 against the standard check value and zlib, and the range rules it shares with
 * the 8-bit form.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/qv_crc.h"

namespace {

using quillon::qv_crc;

TEST(QvCrcTest, CheckValueFoldAndZlibsTable) {
    const std::string_view check = "123456789";
    const std::vector<uint8_t> s(check.begin(), check.end());
    EXPECT_EQ(static_cast<uint32_t>(qv_crc::crc32(s, 0, 9)), 0xCBF43926u);
    // The same 32 bits read as a signed number.
    EXPECT_EQ(qv_crc::crc32(s, 0, 9), -873187034);
    // Equals the four CRC bytes combined by XOR: CB ^ F4 ^ 39 ^ 26 = 20.
    EXPECT_EQ(qv_crc::crc8(s, 0, 9), 0x20);
    // A range inside the buffer.
    EXPECT_EQ(static_cast<uint32_t>(qv_crc::crc32(s, 2, 4)), ::crc32(0L, s.data() + 2, 4));
    EXPECT_EQ(qv_crc::m_table[1], 0x77073096u);
    EXPECT_EQ(qv_crc::m_table[128], 0xEDB88320u);
}

TEST(QvCrcTest, EmptyAndOutsideRangesGiveZeroWithoutReading) {
    const std::vector<uint8_t> s = {1, 2, 3, 4};
    struct Case {
        int32_t idx;
        int32_t size;
    };
    // In {2, INT32_MAX} start plus size exceeds 32 bits, so a bounds check that adds them as
    // int32_t would overflow.
    const Case cases[] = {{0, 0}, {0, -1}, {5, 1}, {4, 1}, {1, 4}, {-1, 2}, {2, INT32_MAX}, {INT32_MAX, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(qv_crc::crc32(s, c.idx, c.size), 0) << c.idx << " " << c.size;
        EXPECT_EQ(qv_crc::crc8(s, c.idx, c.size), 0) << c.idx << " " << c.size;
    }
    EXPECT_NE(qv_crc::crc32(s, 3, 1), 0) << "the last byte alone is inside";
}

}  // namespace
