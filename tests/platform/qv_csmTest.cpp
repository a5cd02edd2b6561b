/*
 * Tests the table-based cipher that protects stored files. Its calls work in place: the data is
 * replaced, and except in the nochangekey forms the key array moves on as well, so the next buffer
 * continues from where the last one ended. Decoding therefore needs the same starting key and the
 * same buffer order. The active tables m_e and m_d are static and can be swapped, while g_e and
 * g_d hold the defaults that are pinned here.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/msger.h"
#include "platform/qv_crc.h"
#include "platform/qv_csm.h"

namespace {

using quillon::qv_csm;
using Bytes = std::vector<uint8_t>;

// The toolkit's default key.
Bytes Key() {
    // Each call returns a fresh copy, which matters because encoding and decoding change the key
    // they are given.
    const std::string key = "p4fjordvin8";
    return Bytes(key.begin(), key.end());
}

// Takes the generator's raw output, whose sequence the C++ standard fixes for a given seed, so
// failures can be repeated anywhere.
Bytes Random(std::mt19937& rng, size_t n) {
    Bytes b(n);
    for (auto& v : b) v = static_cast<uint8_t>(rng());
    return b;
}

class QvCsmTest : public ::testing::Test {
protected:
    // The mapping is static, so it is reset on both sides of a test to keep swapped tables from
    // reaching another one.
    void SetUp() override { qv_csm::resetMapping(); }
    void TearDown() override { qv_csm::resetMapping(); }
};

TEST_F(QvCsmTest, DecodeUndoesEncodeAndBothSidesLeaveTheSameNextKey) {
    std::mt19937 rng(7);
    for (size_t n : {1u, 2u, 63u, 4096u}) {
        const Bytes plain = Random(rng, n);
        Bytes data = plain;
        Bytes encodeKey = Key();
        Bytes decodeKey = Key();
        qv_csm::encode2(data, encodeKey);
        EXPECT_EQ(data.size(), n);
        // A single byte may happen to encode to itself, so the check that the data changed starts
        // at two bytes.
        if (n > 1) {
            EXPECT_NE(data, plain) << n;
        }
        qv_csm::decode2(data, decodeKey);
        EXPECT_EQ(data, plain) << n;
        EXPECT_EQ(encodeKey, decodeKey) << n;
        EXPECT_NE(encodeKey, Key()) << "the key moves on, " << n;

        Bytes three = plain;
        Bytes k3e = Key(), k3d = Key();
        qv_csm::encode3(three, k3e);
        qv_csm::decode3(three, k3d);
        EXPECT_EQ(three, plain) << n;
        EXPECT_EQ(k3e, k3d);

        const Bytes fixed = Key();
        // The key is const here, so one array serves both directions.
        qv_csm::encode3_nochangekey(three, fixed);
        qv_csm::decode3_nochangekey(three, fixed);
        EXPECT_EQ(three, plain) << n;
    }
}

TEST_F(QvCsmTest, IdentityTablesAndAZeroKeyLeaveDataUnchanged) {
    qv_csm::Table identity;
    for (int i = 0; i < 256; ++i) identity[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    qv_csm::setMapping(identity, identity);
    const Bytes plain = {0x12, 0xAB, 0xFF, 0x00, 0x5C};
    Bytes data = plain;
    Bytes key(4, 0);
    qv_csm::encode2(data, key);
    EXPECT_EQ(data, plain);
    // This form works on half bytes, so the data is split before it and joined again for the
    // comparison.
    Bytes nibbles = qv_csm::bit8_to_bit4array(plain);
    qv_csm::_4bit_encode(nibbles, Bytes(8, 0));
    EXPECT_EQ(qv_csm::bit4_to_bit8array(nibbles), plain);
    qv_csm::resetMapping();
    EXPECT_EQ(qv_csm::m_e, qv_csm::g_e);
    EXPECT_EQ(qv_csm::m_d, qv_csm::g_d);
}

TEST_F(QvCsmTest, BuffersChainedThroughOneKeyArrayDecodeInOrder) {
    std::mt19937 rng(11);
    const std::vector<Bytes> plain = {Random(rng, 5), Random(rng, 17), Random(rng, 1)};
    std::vector<Bytes> sealed = plain;
    Bytes key = Key();
    for (Bytes& b : sealed) qv_csm::encode2(b, key);
    // The same plaintext under a fresh key differs from the second buffer of the chain.
    Bytes alone = plain[1];
    Bytes fresh = Key();
    qv_csm::encode2(alone, fresh);
    EXPECT_NE(alone, sealed[1]);
    // Decoding starts again from the default key and has to pass through all three buffers in the
    // order they were encoded.
    Bytes other = Key();
    for (Bytes& b : sealed) qv_csm::decode2(b, other);
    EXPECT_EQ(sealed, plain);
    EXPECT_EQ(other, key);
}

TEST_F(QvCsmTest, DistinctPlaintextsOfOneLengthNeverCollide) {
    std::mt19937 rng(3);
    for (int i = 0; i < 1000; ++i) {
        const size_t n = 1 + rng() % 24;
        Bytes a = Random(rng, n);
        Bytes b = Random(rng, n);
        // Short random buffers can be equal by chance, at length 1 about once in 256 pairs;
        // flipping one bit keeps the inputs distinct.
        if (a == b) b[0] ^= 1;
        Bytes ka = Key(), kb = Key();
        qv_csm::encode2(a, ka);
        qv_csm::encode2(b, kb);
        ASSERT_NE(a, b) << i;
    }
}

TEST_F(QvCsmTest, TablesAndCiphertextsArePinned) {
    // Stored files depend on these tables: any change to them breaks every file.
    for (const qv_csm::Table* t : {&qv_csm::g_e, static_cast<const qv_csm::Table*>(&quillon::msger::m_e)}) {
        // 256 distinct values mean that no two bytes share a code, without which decoding could
        // not be unique.
        std::set<uint8_t> values(t->begin(), t->end());
        EXPECT_EQ(values.size(), 256u);
    }
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(qv_csm::g_d[qv_csm::g_e[static_cast<size_t>(i)]], i);
        EXPECT_EQ(quillon::msger::m_d[quillon::msger::m_e[static_cast<size_t>(i)]], i);
    }
    EXPECT_NE(qv_csm::g_e, quillon::msger::m_e);
    using quillon::qv_crc;
    // The checks above would accept any reordered table with a matching inverse; the checksum also
    // fixes the order of the entries.
    EXPECT_EQ(static_cast<uint32_t>(qv_crc::crc32(qv_csm::g_e, 0, 256)), 0x486D8C71u);
    EXPECT_EQ(static_cast<uint32_t>(qv_crc::crc32(quillon::msger::m_e, 0, 256)), 0x01B3D5C3u);

    Bytes abc = {'a', 'b', 'c'};
    Bytes key = Key();
    qv_csm::encode2(abc, key);
    EXPECT_EQ(abc, (Bytes{0xBE, 0x8E, 0x4F}));
    const std::string text = "The quick brown fox jumps over a lazy do";
    ASSERT_EQ(text.size(), 40u);
    Bytes forty(text.begin(), text.end());
    // Encoding "abc" has moved the key on, so each pinned sample starts from a new copy.
    key = Key();
    qv_csm::encode2(forty, key);
    // A change to the key handling or the mixing steps shows here even when encoding and decoding
    // still undo each other.
    EXPECT_EQ(forty, (Bytes{0x29, 0x58, 0xCB, 0x8E, 0x3C, 0x27, 0x49, 0xE6, 0xD4, 0x6D, 0xA3, 0x1F, 0x85, 0xD2,
                            0xEA, 0x8D, 0xB1, 0xC8, 0x07, 0xB3, 0x7A, 0xF9, 0x40, 0xDD, 0x57, 0x3F, 0x35, 0x35,
                            0xFA, 0x83, 0x54, 0xB2, 0x5C, 0x3B, 0xC0, 0xD9, 0x00, 0xA2, 0x8C, 0x3C}));
    key = Key();
    qv_csm::decode2(forty, key);
    EXPECT_EQ(std::string(forty.begin(), forty.end()), text);
}

}  // namespace
