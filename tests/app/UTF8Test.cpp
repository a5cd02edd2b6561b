/*
 * Tests the conversion between UTF-8 bytes and UTF-16 units in both directions, then the functions
 * built on it that return strings, native buffers, a cached array or a saved file. Small helpers
 * build inputs and size the output buffers, so the tables can list plain input and expected
 * output. Decoding is strict and gives nothing for malformed input, except that a character cut
 * off at the end is dropped and the text before it kept. Encoding is lenient with badly paired
 * surrogates. The native memory counters and the short-text cache outlive a single call, so those
 * tests compare against a baseline or an earlier result.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "app/NativeMemory.h"
#include "app/UTF8.h"

namespace {

using quillon::Zuzud::NativeMemory;
using quillon::Zuzud::NativeMemoryType;
using quillon::Zuzud::UTF8;

using Bytes = std::vector<uint8_t>;
using Units = std::u16string;

// The parentheses pick the constructor that takes a count and a value; braces would be read as a
// list of elements.
Bytes Repeat(uint8_t b, int n) { return Bytes(static_cast<size_t>(n), b); }
Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
Bytes ToBytes(std::string_view s) { return Bytes(s.begin(), s.end()); }
Units RepeatUnits(char16_t u, int n) { return Units(static_cast<size_t>(n), u); }

// Used for failure messages and for comparing results, so a mismatch prints as readable byte
// pairs. The buffer holds two digits, a space and the terminator.
std::string Hex(const Bytes& bytes) {
    std::string out;
    char buf[4];
    for (uint8_t b : bytes) {
        std::snprintf(buf, sizeof buf, "%02X ", b);
        out += buf;
    }
    return out;
}

Units Decode(const Bytes& in) {
    // One unit per input byte is always enough: one to three bytes give one unit, and four bytes
    // give a pair. The extra unit is not part of the room passed to the decoder.
    Units out(in.size() + 1, u'\0');
    const int n = UTF8::Decode(out.data(), static_cast<int>(in.size()), in.data(), static_cast<int>(in.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

Bytes Encode(const Units& in) {
    // Three bytes per unit is the worst case, since a pair spends two units on four bytes. The
    // extra byte keeps the output pointer on real storage when the text is empty.
    Bytes out(in.size() * 3 + 1);
    const int n = UTF8::Convert(out.data(), static_cast<int>(in.size() * 3), in.data(), static_cast<int>(in.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

TEST(UTF8Test, DecodeTable) {
    struct Case {
        const char* what;
        Bytes in;
        Units expected;  // empty: rejected as malformed, or nothing decodable
    };
    // An empty result stands for the whole text being refused, even where good characters came
    // first, as in 41 80 42. A sequence that merely runs out of input differs: 41 42 E2 82 still
    // gives "AB". Leads F5 to F7 depend on position: after 32 units the text is refused, after 33
    // the units so far are returned and the rest is ignored.
    const Case cases[] = {
        {"ascii and two-byte", {0x41, 0xC3, 0xA9}, u"A\u00E9"},
        {"smallest two-byte", {0xC2, 0x80}, u"\u0080"},
        {"largest two-byte", {0xDF, 0xBF}, u"\u07FF"},
        {"smallest three-byte", {0xE0, 0xA0, 0x80}, u"\u0800"},
        {"euro sign", {0xE2, 0x82, 0xAC}, u"\u20AC"},
        {"last before surrogates", {0xED, 0x9F, 0xBF}, u"\uD7FF"},
        {"first after surrogates", {0xEE, 0x80, 0x80}, u"\uE000"},
        {"largest three-byte", {0xEF, 0xBF, 0xBF}, u"\uFFFF"},
        {"byte-order mark stays", {0xEF, 0xBB, 0xBF, 0x41}, u"\uFEFFA"},
        {"smallest four-byte", {0xF0, 0x90, 0x80, 0x80}, u"\U00010000"},
        {"emoji as a pair", {0xF0, 0x9F, 0x98, 0x80}, u"\U0001F600"},
        {"largest code point", {0xF4, 0x8F, 0xBF, 0xBF}, u"\U0010FFFF"},
        {"overlong two-byte C0", {0xC0, 0x80}, u""},
        {"overlong two-byte C1", {0xC1, 0xBF}, u""},
        {"overlong three-byte", {0xE0, 0x80, 0x80}, u""},
        {"overlong three-byte high", {0xE0, 0x9F, 0xBF}, u""},
        {"overlong four-byte", {0xF0, 0x80, 0x80, 0x80}, u""},
        {"overlong four-byte high", {0xF0, 0x8F, 0xBF, 0xBF}, u""},
        {"encoded high surrogate", {0xED, 0xA0, 0x80}, u""},
        {"encoded low surrogate", {0xED, 0xBF, 0xBF}, u""},
        {"beyond U+10FFFF via F4", {0xF4, 0x90, 0x80, 0x80}, u""},
        {"beyond U+10FFFF via F5", {0xF5, 0x80, 0x80, 0x80}, u""},
        {"beyond U+10FFFF via F7", {0x41, 0xF7, 0xBF, 0xBF, 0xBF}, u""},
        {"beyond after 32 units", Cat(Repeat(0x41, 32), {0xF5, 0x80, 0x80, 0x80}), u""},
        {"beyond after 33 units ends the text", Cat(Repeat(0x41, 33), {0xF5, 0x80, 0x80, 0x80, 0x42}),
         RepeatUnits(u'A', 33)},
        {"beyond after 40 units ends the text", Cat(Repeat(0x41, 40), {0xF5, 0x80, 0x80, 0x80}), RepeatUnits(u'A', 40)},
        {"beyond with a bad continuation", Cat(Repeat(0x41, 40), {0xF5, 0x80, 0x41, 0x80}), u""},
        {"five-byte lead", {0xF8, 0x88, 0x80, 0x80, 0x80}, u""},
        {"six-byte lead", {0xFC, 0x84, 0x80, 0x80, 0x80, 0x80}, u""},
        {"FE", {0x41, 0xFE}, u""},
        {"FF", {0xFF, 0x41}, u""},
        {"cut three-byte tail", {0x41, 0x42, 0xE2, 0x82}, u"AB"},
        {"cut two-byte tail", {0x41, 0xC3}, u"A"},
        {"cut four-byte tail", {0x41, 0xF0, 0x9F, 0x98}, u"A"},
        {"cut tail of a five-byte lead", {0x41, 0xF8, 0x88}, u"A"},
        {"stray continuation after text", {0x41, 0x80, 0x42}, u""},
        {"stray continuation first", {0xBF}, u""},
        {"stray continuation after a sequence", {0xC3, 0xA9, 0xA9}, u""},
        {"missing continuation of two", {0xC3, 0x41}, u""},
        {"missing second of three", {0xE2, 0x41, 0xAC}, u""},
        {"missing third of three", {0xE2, 0x82, 0x41}, u""},
        {"missing third of four", {0xF0, 0x9F, 0x41, 0x80}, u""},
        {"missing fourth of four", {0xF0, 0x9F, 0x98, 0xC3}, u""},
        {"empty", {}, u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Decode(c.in), c.expected) << c.what << ": " << Hex(c.in);
    }
}

TEST(UTF8Test, DecodeAcrossTheAsciiFastPath) {
    // A non-ASCII character at every offset of a long run, and a bad byte at every offset.
    for (int at = 0; at < 70; ++at) {
        // The length stays at 72 bytes for each offset, so only the position of the accented
        // letter changes, not how much text surrounds it.
        Bytes in = Cat(Cat(Repeat('a', at), {0xC3, 0xA9}), Repeat('b', 70 - at));
        Units expected = RepeatUnits(u'a', at) + u"\u00E9" + RepeatUnits(u'b', 70 - at);
        ASSERT_EQ(Decode(in), expected) << at;
        // Index at + 1 is the A9 byte. One bad byte must empty the whole result, including the run
        // of letters before it.
        in[static_cast<size_t>(at) + 1] = 'x';  // C3 without its continuation
        ASSERT_EQ(Decode(in), u"") << at;
    }
}

TEST(UTF8Test, DecodeStopsWhereTheRoomEnds) {
    char16_t out[8];
    const Bytes ascii{'a', 'b', 'c', 'd', 'e', 'f'};
    // Running out of room is not an error: the three units that fit are returned.
    EXPECT_EQ(UTF8::Decode(out, 3, ascii.data(), 6), 3);
    // A pair needs two units: with one left, decoding stops before it.
    const Bytes pair{0x41, 0xF0, 0x9F, 0x98, 0x80};
    EXPECT_EQ(UTF8::Decode(out, 2, pair.data(), 5), 1);
    // One unit for the letter and two for the pair fill the room exactly.
    EXPECT_EQ(UTF8::Decode(out, 3, pair.data(), 5), 3);
    EXPECT_EQ(UTF8::Decode(out, 0, pair.data(), 5), 0);
    // A null output gives 0 even though the stated room is 8.
    EXPECT_EQ(UTF8::Decode(nullptr, 8, pair.data(), 5), 0);
}

TEST(UTF8Test, EncodeTable) {
    struct Case {
        const char* what;
        Units in;
        Bytes expected;
    };
    // An unchecked low half is still put through the pair formula. D800 with 0041 gives 10000 +
    // 0041 - DC00 = 2441 in hex, which encodes as E2 91 81. DBFF with E000 gives 110000, one past
    // the last code point, and comes out as the single byte 20.
    const Case cases[] = {
        {"ascii", u"Az", {0x41, 0x7A}},
        {"two-byte", u"\u00E9", {0xC3, 0xA9}},
        {"largest two-byte", u"\u07FF", {0xDF, 0xBF}},
        {"smallest three-byte", u"\u0800", {0xE0, 0xA0, 0x80}},
        {"euro sign", u"\u20AC", {0xE2, 0x82, 0xAC}},
        {"largest three-byte", u"\uFFFF", {0xEF, 0xBF, 0xBF}},
        {"pair", u"\U0001F600", {0xF0, 0x9F, 0x98, 0x80}},
        {"largest pair", u"\U0010FFFF", {0xF4, 0x8F, 0xBF, 0xBF}},
        {"high surrogate last is dropped", Units{u'A', char16_t(0xD83D)}, {0x41}},
        {"lone low surrogate", Units{char16_t(0xDC00)}, {0xED, 0xB0, 0x80}},
        // Lenient: the unit after a high surrogate is taken as its low half unchecked.
        {"high surrogate before a letter", Units{char16_t(0xD800), u'A'}, {0xE2, 0x91, 0x81}},
        {"combined value beyond U+10FFFF", Units{char16_t(0xDBFF), char16_t(0xE000)}, {0x20}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Hex(Encode(c.in)), Hex(c.expected)) << c.what;
    }
}

TEST(UTF8Test, EncodeWritesOnlyWholeSequences) {
    struct Case {
        const char* what;
        Units in;
        int room;
        Bytes expected;
    };
    // The result is the count of bytes in the sequences that fit. The letter and emoji need 1 + 4
    // bytes, so a room of 4 yields only 41 and a room of 5 yields everything.
    const Case cases[] = {
        {"two-byte with one left", u"A\u00E9", 2, {0x41}},
        {"three-byte with two left", u"\u20AC", 2, {}},
        {"three-byte lone low surrogate with two left", Units{u'A', char16_t(0xDC00)}, 3, {0x41}},
        {"pair with three left", u"\U0001F600", 3, {}},
        {"pair after ascii with three left", u"A\U0001F600", 4, {0x41}},
        {"exact room", u"A\U0001F600", 5, {0x41, 0xF0, 0x9F, 0x98, 0x80}},
        {"ascii run cut by the room", u"abcdefghijklmnopqrstuvwxyz", 20, ToBytes("abcdefghijklmnopqrst")},
    };
    for (const Case& c : cases) {
        Bytes out(static_cast<size_t>(c.room) + 8, 0xEE);  // guard bytes past the room
        const int n = UTF8::Convert(out.data(), c.room, c.in.data(), static_cast<int>(c.in.size()));
        // The guard bytes must be checked before the resize below, which cuts them off.
        for (size_t i = static_cast<size_t>(c.room); i < out.size(); ++i) {
            ASSERT_EQ(out[i], 0xEE) << c.what << ": wrote past the room at " << i;
        }
        out.resize(static_cast<size_t>(n));
        EXPECT_EQ(Hex(out), Hex(c.expected)) << c.what;
    }
}

TEST(UTF8Test, RoundTripOfEveryKindOfCharacter) {
    // A fixed seed makes each run produce the same texts, so a failing round number can be
    // reproduced.
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        Units text;
        const int length = static_cast<int>(rng() % 300);
        for (int i = 0; i < length; ++i) {
            // Half of the kinds are ASCII, which gives runs broken by longer characters. The other
            // ranges skip D800 to DFFF: a lone low surrogate is encoded to three bytes that the
            // decoder then refuses, so it could not survive the round trip.
            const unsigned kind = rng() % 8;
            char32_t cp;
            if (kind < 4)
                cp = 0x20 + rng() % 0x5F;  // mostly ASCII runs
            else if (kind == 4)
                cp = 0x80 + rng() % 0x780;
            else if (kind == 5)
                cp = 0x800 + rng() % (0xD800 - 0x800);
            else if (kind == 6)
                cp = 0xE000 + rng() % 0x2000;
            else
                cp = 0x10000 + rng() % 0x100000;
            if (cp >= 0x10000) {
                // Splits the code point into a surrogate pair. For 1F600 the offset is F600: its
                // upper bits give 3D and so D83D, its lower ten bits give 200 and so DE00.
                text += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
                text += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
            } else {
                text += static_cast<char16_t>(cp);
            }
        }
        const Bytes bytes = Encode(text);
        ASSERT_EQ(Decode(bytes), text) << "round " << round;
        // The string function has to agree with the raw decoder on the same bytes.
        ASSERT_EQ(UTF8::Utf8ToString(bytes), text) << "round " << round;
    }
}

TEST(UTF8Test, TextAndNativeBuffers) {
    const Bytes good{0x41, 0xC3, 0xA9};
    const Bytes bad{0x41, 0x80};
    EXPECT_EQ(UTF8::Utf8ToString(good), u"A\u00E9");
    EXPECT_EQ(UTF8::Utf8ToString(bad), u"");
    EXPECT_EQ(UTF8::GetString(good.data(), 3), u"A\u00E9");
    // This overload takes the address as an integer. A length of 1 stops before the accented
    // letter.
    EXPECT_EQ(UTF8::GetString(reinterpret_cast<intptr_t>(good.data()), 1), u"A");
    EXPECT_EQ(UTF8::GetString(good.data(), 0), u"");
    EXPECT_EQ(UTF8::GetString(good.data(), -4), u"");
    EXPECT_EQ(UTF8::GetString(bad.data(), 2), u"");
    // The zero at index 4 ends the text, so the trailing 41 must not be read, and the count of 4
    // leaves the zero out.
    const uint8_t terminated[] = {0xE2, 0x82, 0xAC, 0x21, 0x00, 0x41};
    EXPECT_EQ(UTF8::GetString(terminated), u"\u20AC!");
    EXPECT_EQ(UTF8::BytesCount(terminated), 4);
    EXPECT_EQ(UTF8::BytesCount(nullptr), 0);

    auto& none = NativeMemory::TypeInfos[static_cast<int>(NativeMemoryType::None)];
    // The counter is shared by the whole process, so the checks below use the difference from this
    // value.
    const int32_t noneBytes = none.size.load();
    int oc = -1;
    char16_t* chars = UTF8::GetNativeChars(good.data(), 3, oc);
    ASSERT_NE(chars, nullptr);
    EXPECT_EQ(oc, 2);
    // Building the string from the bare pointer reads up to a zero unit, so this also checks the
    // terminator.
    EXPECT_EQ(Units(chars), u"A\u00E9");
    // The buffer is sized by the 3 input bytes, not the 2 decoded units: 6 bytes of text and 2 for
    // the terminator, with 8 more counted on top.
    EXPECT_EQ(none.size.load() - noneBytes, 3 * 2 + 2 + 8);
    NativeMemory::Free(chars);

    chars = UTF8::GetNativeChars(bad.data(), 2, oc);
    // Malformed input still returns a buffer, holding an empty text, so the caller has to free it
    // as well.
    ASSERT_NE(chars, nullptr);
    EXPECT_EQ(oc, 0);
    EXPECT_EQ(chars[0], u'\0');
    NativeMemory::Free(chars);

    // A negative length allocates nothing, so there is nothing to free and the counter must be
    // back at its baseline.
    EXPECT_EQ(UTF8::GetNativeChars(good.data(), -1, oc), nullptr);
    EXPECT_EQ(oc, 0);
    EXPECT_EQ(none.size.load(), noneBytes);
}

TEST(UTF8Test, Utf8CacheServesShortTextsFromTheSharedArray) {
    EXPECT_EQ(UTF8::GetUtf8Cache(std::u16string_view()), nullptr);

    // The longest euro text that still uses the shared array: 682 * 3 = 2046 bytes, with the
    // terminator at index 2046 of 2048.
    const Units shortText = RepeatUnits(u'\u20AC', 682);
    auto first = UTF8::GetUtf8Cache(shortText);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->size(), 2048u);
    EXPECT_EQ((*first)[2046], 0);
    EXPECT_EQ((*first)[2045], 0xAC);
    auto second = UTF8::GetUtf8Cache(u"ab");
    // Both calls return the same array, so the second text overwrites the first. A caller must be
    // done with one result before asking for another.
    EXPECT_EQ(second.get(), first.get());
    EXPECT_EQ((*second)[0], 'a');
    // Bytes of the longer euro text were here before, so without this terminator they would read
    // as part of "ab".
    EXPECT_EQ((*second)[2], 0);

    // One more character needs 683 * 3 + 1 = 2050 bytes, which exceeds 2048, so this text gets an
    // array of its own with exactly that size.
    const Units longText = RepeatUnits(u'\u20AC', 683);
    auto own = UTF8::GetUtf8Cache(longText);
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own.get(), first.get());
    EXPECT_EQ(own->size(), 2050u);
    EXPECT_EQ((*own)[2049], 0);
}

// Gives each test a new temporary folder and deletes it with its contents afterwards, so counting
// entries sees only what that test made.
class UTF8SaveTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/utf8-save-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    static Bytes Read(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    // Counts only the direct children of the folder. The default-constructed iterator serves as
    // the end.
    size_t Entries() const { return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir), {})); }

    std::filesystem::path dir;
};

TEST_F(UTF8SaveTextTest, WritesExactlyTheEncodedBytesAndReplacesTheFile) {
    const std::string path = (dir / "save.db").string();
    {
        std::ofstream old(path, std::ios::binary);
        // The old content is longer than the 30 bytes written next, so any of it left behind would
        // show up in the size.
        old << std::string(100, 'x');
    }
    const Units text = RepeatUnits(u'\u4E2D', 10);
    UTF8::SaveText(path, text);
    const Bytes written = Read(path);
    EXPECT_EQ(written.size(), 30u);
    EXPECT_EQ(UTF8::Utf8ToString(written), text);
    EXPECT_EQ(Entries(), 1u);  // no temporary file left behind

    UTF8::SaveText(path, u"");
    EXPECT_TRUE(Read(path).empty());
}

TEST_F(UTF8SaveTextTest, AFileErrorIsRaisedAndTheOldFileStays) {
    // The parent folder does not exist, so no file can be created there.
    EXPECT_THROW(UTF8::SaveText((dir / "missing" / "save.db").string(), u"abc"), std::system_error);

    // Replacing a folder fails after the bytes were written: the temporary file goes away.
    std::filesystem::create_directory(dir / "taken");
    // This makes the target a folder with something in it, which a file cannot replace.
    std::filesystem::create_directory(dir / "taken" / "inside");
    EXPECT_THROW(UTF8::SaveText((dir / "taken").string(), u"abc"), std::system_error);
    // The one entry is "taken" itself, so neither failed save left a file here.
    EXPECT_EQ(Entries(), 1u);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "taken"));
}

}  // namespace
