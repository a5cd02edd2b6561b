/*
 * Checks the byte scrambler behind stored texts: the low two bits of a mode byte pick one of four
 * scrambles. The tests go from single bytes, through fixed stored samples, to whole texts and bad
 * input. EncryptString hands the mode byte back separately while DecryptString expects it in front
 * of the scrambled bytes, so the two have to be joined before decrypting.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "content/Encrypt.h"
#include "engine/Random.h"
#include "support/LogCapture.h"

namespace {

using quillon::Encrypt;

TEST(EncryptTest, EveryByteRoundTripsUnderEveryModeChosenByTheLowTwoBits) {
    for (int modeByte = 0; modeByte <= Encrypt::cMaxModeByte; ++modeByte) {
        const auto m = static_cast<uint8_t>(modeByte);
        // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not
        // end.
        for (int v = 0; v < 256; ++v) {
            const auto b = static_cast<uint8_t>(v);
            const uint8_t scrambled = Encrypt::EncryptByte(m, b);
            ASSERT_EQ(Encrypt::DecryptByte(m, scrambled), b) << "mode byte " << modeByte << ", value " << v;
            ASSERT_EQ(scrambled, Encrypt::EncryptByte(static_cast<uint8_t>(m & 3), b)) << "mode byte " << modeByte;
        }
    }
    // Four different scrambles, none of them a plain inversion.
    std::set<std::vector<uint8_t>> tables;
    for (uint8_t mode = 0; mode < 4; ++mode) {
        std::vector<uint8_t> table;
        bool plainInversion = true;
        for (int v = 0; v < 256; ++v) {
            table.push_back(Encrypt::EncryptByte(mode, static_cast<uint8_t>(v)));
            // ~v is computed as an int, so the cast keeps its low eight bits: v = 1 gives 0xFE.
            plainInversion = plainInversion && table.back() == static_cast<uint8_t>(~v);
        }
        EXPECT_FALSE(plainInversion) << "mode " << int{mode};
        // The set drops equal tables, so a size of four proves that no two modes scramble alike.
        tables.insert(table);
    }
    EXPECT_EQ(tables.size(), 4u);
}

// Stored forms written by this scrambler: saves rely on them staying readable.
TEST(EncryptTest, StoredFormsStayReadable) {
    // Mode bytes 0, 5, 250 and 251 have the low bits 0, 1, 2 and 3, which gives one sample per
    // scramble. The text is seven bytes long because é takes two in UTF-8.
    const std::vector<std::vector<uint8_t>> stored = {
        {0, 0x35, 0x79, 0x91, 0x59, 0xFB, 0x3C, 0x6A},
        {5, 0x65, 0xF4, 0x4C, 0xD4, 0xFE, 0xE1, 0xB2},
        {250, 0xF0, 0x73, 0x34, 0x33, 0x7F, 0xD2, 0x4B},
        {251, 0xD8, 0xE9, 0xC2, 0xE1, 0xEF, 0x99, 0x2D},
    };
    const std::string text = "Save é";
    // Taken by value, since DecryptString writes into the vector it is given.
    for (std::vector<uint8_t> bytes : stored) {
        const uint8_t modeByte = bytes[0];
        std::string out;
        Encrypt::DecryptString(bytes, out);
        EXPECT_EQ(out, text) << "mode byte " << int{modeByte};
        EXPECT_EQ(bytes[0], modeByte) << "the mode byte is left as it was";
        EXPECT_EQ(std::string(bytes.begin() + 1, bytes.end()), text) << "the bytes are unscrambled in place";
    }
}

TEST(EncryptTest, TextsRoundTripWithARandomModeByte) {
    engine::Random::InitState(1234);
    std::set<int> modes;
    // The last text contains a zero byte, so its length of 3 is passed; without it the string
    // would end after the x.
    const std::string texts[] = {"a", "{\"level\": 12, \"name\": \"Зоя\"}", "\xF0\x9F\x8E\x88 up",
                                 std::string("x\0y", 3)};
    for (const std::string& text : texts) {
        for (int i = 0; i < 40; ++i) {
            std::vector<uint8_t> bytes;
            const uint8_t modeByte = Encrypt::EncryptString(text, bytes);
            ASSERT_LE(modeByte, Encrypt::cMaxModeByte);
            modes.insert(modeByte & 3);
            ASSERT_EQ(bytes.size(), text.size());
            bytes.insert(bytes.begin(), modeByte);
            std::string out;
            Encrypt::DecryptString(bytes, out);
            ASSERT_EQ(out, text);
        }
    }
    EXPECT_EQ(modes.size(), 4u) << "every mode is drawn";
}

TEST(EncryptTest, EmptyShortAndMalformedInputGiveTheEmptyText) {
    testsupport::LogCapture log;
    std::vector<uint8_t> bytes = {9, 9};
    EXPECT_EQ(Encrypt::EncryptString("", bytes), 0);
    EXPECT_TRUE(bytes.empty());

    std::string out = "old";
    Encrypt::DecryptString(bytes, out);
    EXPECT_EQ(out, "");
    std::vector<uint8_t> modeOnly = {3};
    out = "old";
    Encrypt::DecryptString(modeOnly, out);
    EXPECT_EQ(out, "");
    EXPECT_EQ(log.Count("DecryptString Error"), 0);

    // A scrambled byte that unscrambles to a lone continuation byte is no UTF-8.
    std::vector<uint8_t> damaged = {1, Encrypt::EncryptByte(1, 0x80)};
    out = "old";
    Encrypt::DecryptString(damaged, out);
    EXPECT_EQ(out, "");
    EXPECT_EQ(log.Count("DecryptString Error "), 1) << log.Dump();

    Encrypt::TestDecrypt();
    // The log still holds the error of the damaged input above, so this looks for the message that
    // ends in a dot instead.
    EXPECT_EQ(log.Count("DecryptString Error."), 0) << log.Dump();
}

}  // namespace
