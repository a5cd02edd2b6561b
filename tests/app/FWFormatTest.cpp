#include "app/FWFormat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using quillon::FormatError;
using quillon::FWArg;
using quillon::FWFormat;

struct FormatCase {
    const char* format;
    std::vector<FWArg> args;
    const char* expected;
};

TEST(FWFormatTest, FormatsPlaceholdersPatternsAndBraces) {
    const FormatCase cases[] = {
        {"{0}", {5}, "5"},
        {"SpritesList/{0}", {"Run"}, "SpritesList/Run"},
        {"{1}-{0}-{1}", {"a", "b"}, "b-a-b"},
        {"[{0}]", {nullptr}, "[]"},
        {"{0} {1}", {true, false}, "True False"},
        {"{0}", {-42}, "-42"},
        {"{0}", {0.55f}, "0.55"},  // a float keeps its short text
        {"{0}", {0.25}, "0.25"},
        {"{0,5}|{0,-5}|", {42}, "   42|42   |"},
        {"{{{0}}}", {7}, "{7}"},
        {"{{}}", {1}, "{}"},
        {"{0:#,###}", {1234}, "1,234"},
        {"{0:#,###}", {1234567}, "1,234,567"},
        {"{0:#,###}", {999}, "999"},
        {"{0:#,###}", {0}, ""},  // no digit is required
        {"{0:#,###}", {-1234}, "-1,234"},
        {"{0:#,###}", {1234.5}, "1,235"},  // halves round away from zero
        {"{0:#,###}", {std::numeric_limits<int64_t>::max()}, "9,223,372,036,854,775,807"},
        {"{0:#,###}", {std::numeric_limits<uint64_t>::max()}, "18,446,744,073,709,551,615"},
        {"{0:0%}", {0.5}, "50%"},
        {"{0:0%}", {0.125}, "13%"},
        {"{0:0%}", {0.285}, "29%"},  // 28.5 as written, though the binary value lies just below
        {"{0:0%}", {0.555f}, "56%"},
        {"{0:0%}", {1}, "100%"},
        {"{0:0%}", {0}, "0%"},
        {"{0:0%}", {0.004}, "0%"},
        {"{0:0%}", {-0.004}, "0%"},  // no minus sign on a value that rounds to zero
        {"{0:0.00}", {2.005}, "2.01"},
        {"{0:F4}%", {12.5}, "12.5000%"},
        {"{0:N0}", {1234567.5}, "1,234,568"},
        {"{0:D3}", {7}, "007"},
        {"{0:X}", {255}, "FF"},
        {"{0:#,###}", {"text"}, "text"},  // a pattern on a text inserts the text
    };
    for (const FormatCase& c : cases) {
        EXPECT_EQ(FWFormat::Format(c.format, c.args), c.expected) << c.format;
    }
}

TEST(FWFormatTest, MalformedFormatsThrow) {
    const FormatCase cases[] = {
        {"{1}", {1}, ""},
        {"{0}", {}, ""},
        {"{0", {1}, ""},
        {"a}b", {1}, ""},
        {"{x}", {1}, ""},
        {"{0,}", {1}, ""},
        {"{0:D}", {1.5}, ""},  // an integer pattern on a fraction
    };
    for (const FormatCase& c : cases) {
        EXPECT_THROW(FWFormat::Format(c.format, c.args), FormatError) << c.format;
    }
}

TEST(FWFormatTest, LengthBoundCountsUtf16Units) {
    std::string out;
    const std::vector<FWArg> none;
    // 2048 two-byte characters are 2048 units and fit; one more unit does not.
    const std::string accents = [] {
        std::string s;
        for (int i = 0; i < 2048; ++i) s += "\xC3\xA9";
        return s;
    }();
    const std::vector<FWArg> one{accents};
    EXPECT_NO_THROW(FWFormat::Append(out, "{0}", one, 2048));
    EXPECT_EQ(out, accents);
    out.clear();
    EXPECT_THROW(FWFormat::Append(out, "{0}!", one, 2048), FormatError);
    // A character outside the basic plane takes two units.
    std::string emoji;
    for (int i = 0; i < 1025; ++i) emoji += "\xF0\x9F\x98\x80";
    out.clear();
    EXPECT_THROW(FWFormat::Append(out, emoji, none, 2048), FormatError);
}

}  // namespace
