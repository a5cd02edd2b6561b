/*
 * Runs valid and broken byte strings through the two UTF-8 scans and checks their answers against
 * each other: the offset of the first bad byte, or -1, and the number of bad bytes.
 */
#include "data/Utf8Scan.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using quillon::Utf8Scan;
using namespace std::string_literals;

int64_t First(const std::string& s) {
    return Utf8Scan::FirstMalformed({reinterpret_cast<const uint8_t*>(s.data()), s.size()});
}

TEST(Utf8ScanTest, FindsTheFirstByteThatBreaksUtf8AndCountsThemAll) {
    // Every byte of a rejected sequence counts by itself: the overlong form E0 80 AF after "a"
    // starts at 1 and counts 3. In E2 41 only the lead byte counts, since 41 is valid ASCII.
    const struct {
        std::string bytes;
        int64_t first;
        size_t count;
    } cases[] = {
        {"", -1, 0},
        {"plain ascii, long enough for the word loop\n", -1, 0},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF", -1, 0},
        {"\0\x7F"s, -1, 0},
        {"0123456789\xFF", 10, 1},
        {"a\xC0\xAF", 1, 2},              // overlong two-byte form
        {"a\xE0\x80\xAF", 1, 3},          // overlong three-byte form
        {"\xF0\x8F\xBF\xBF", 0, 4},       // overlong four-byte form
        {"\xED\xA0\x80", 0, 3},           // an encoded surrogate
        {"\xF4\x90\x80\x80", 0, 4},       // past U+10FFFF
        {"\xF5\x80\x80\x80", 0, 4},
        {"\xF8\x88\x80\x80\x80", 0, 5},   // five-byte form
        {"ab\xE2\x82", 2, 2},             // cut off by the end
        {"\xE2\x41", 0, 1},               // the next byte starts afresh
        {"ab\xFF" "cd\xFE\xFD" "ef", 2, 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(First(c.bytes), c.first) << testing::PrintToString(c.bytes);
        EXPECT_EQ(Utf8Scan::MalformedBytes(c.bytes), c.count) << testing::PrintToString(c.bytes);
    }
}

}  // namespace
