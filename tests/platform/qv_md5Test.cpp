/*
 * Checks MD5 digests and the keyed HMAC built on them against known hex results. Messages go
 * through the one-call form, the init, append and finish sequence, and the qv_gameware shortcut.
 * Hash and HMAC objects are reused between calls, so leftover state from an earlier message would
 * show up as a wrong digest.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/qv_challengeresponse_md5.h"
#include "platform/qv_gameware.h"
#include "platform/qv_md5.h"

namespace {

using quillon::qv_challengeresponse_md5;
using quillon::qv_md5;

// Returns a view without copying, so the text must outlive the use of the span.
std::span<const uint8_t> Bytes(std::string_view s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

TEST(QvMd5Test, MatchesTheRfc1321SuiteWholeAndInPieces) {
    struct Case {
        const char* text;
        const char* digest;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    // One object serves the whole table, so each calculation has to start from a fresh state. The
    // 62-character text leaves too little room in its 64-byte block for the padding and length,
    // which forces a second block.
    qv_md5 md5;
    for (const Case& c : cases) {
        EXPECT_EQ(md5.CalcMD5String(Bytes(c.text)), c.digest) << c.text;
        EXPECT_EQ(qv_md5::ToHex(md5.md5value), c.digest) << "md5value holds the last digest";
        EXPECT_EQ(quillon::qv_gameware::Md5Sum(c.text), c.digest);
    }

    // 63 + 2 + 15 bytes: the second piece straddles the first block's end.
    const std::string eighty = cases[6].text;
    // Appending needs a fresh init, because the object still holds the state of the last table
    // case.
    md5.md5_init();
    md5.md5_append(Bytes(eighty).subspan(0, 63));
    md5.md5_append(Bytes(eighty).subspan(63, 2));
    md5.md5_append(Bytes(eighty).subspan(65));
    // The count is kept in bits, low word first: 80 bytes give 640, and nothing carries into the
    // high word.
    EXPECT_EQ(md5.ms.count[0], 640u);
    EXPECT_EQ(md5.ms.count[1], 0u);
    md5.md5_finish();
    EXPECT_EQ(qv_md5::ToHex(md5.md5value), cases[6].digest);
}

TEST(QvMd5Test, HmacMatchesRfc2202AndKeepsALongKeyAsItsDigest) {
    struct Case {
        std::vector<uint8_t> key;
        std::string message;
        const char* digest;
    };
    // The 80-byte keys exceed MD5's 64-byte block, so HMAC hashes them to 16 bytes first; the
    // shorter keys are used as they are.
    const Case cases[] = {
        {std::vector<uint8_t>(16, 0x0b), "Hi There", "9294727a3638bb1c13f48ef8158bfc9d"},
        {{'J', 'e', 'f', 'e'}, "what do ya want for nothing?", "750c783e6ab0b503eaa86e310a5db738"},
        {std::vector<uint8_t>(16, 0xaa), std::string(50, '\xdd'), "56be34521d144c88dbb8c733f0e8b3f6"},
        {std::vector<uint8_t>(80, 0xaa), "Test Using Larger Than Block-Size Key - Hash Key First",
         "6b1ab7fe4bd7bf8f0b62e6ce61b9d0cd"},
        {std::vector<uint8_t>(80, 0xaa), "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
         "6f630fad67cda0ee1fb1f562db3aa53e"},
    };
    for (const Case& c : cases) {
        qv_challengeresponse_md5 hmac(c.key);
        EXPECT_EQ(qv_md5::ToHex(hmac.hmac_md5(Bytes(c.message))), c.digest) << c.message;
        // A second call on the same object must give the same result, so the first one may not
        // leave the key altered in a way that changes the digest.
        EXPECT_EQ(qv_md5::ToHex(hmac.digest(Bytes(c.message))), c.digest) << "again, with the kept key";
    }
    qv_challengeresponse_md5 longKey(std::vector<uint8_t>(80, 0xaa));
    longKey.hmac_md5(Bytes("x"));
    qv_md5 md5;
    const auto keyDigest = md5.CalcMD5(std::vector<uint8_t>(80, 0xaa));
    // After a call, source holds the 16-byte digest in place of the 80-byte key. Being shorter
    // than a block, it is not hashed again on the next call.
    EXPECT_EQ(longKey.source, std::vector<uint8_t>(keyDigest.begin(), keyDigest.end()));

    EXPECT_EQ(qv_challengeresponse_md5::adding(Bytes("ab"), Bytes("c")), (std::vector<uint8_t>{'a', 'b', 'c'}));
}

}  // namespace
