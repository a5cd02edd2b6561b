/*
 * Evaluates Lua expressions that call string.merge, string.pack and string.unpack, and compares
 * the printed results or error text with what is expected. In the cases, J(...) shows the number
 * of results, a colon and the values joined by |, and B(...) shows the bytes of a string in
 * decimal. Two tests look below the result: one reads the count of live StringMerge blocks around
 * long merges, the other counts allocations during a protected call. Both run the functions once
 * beforehand, so that what is set up on first use is not mistaken for a leak or an allocation.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "ScriptCases.h"
#include "app/NativeMemory.h"
#include "script/runtime/LuaToCString.h"
#include "support/AllocationCounter.h"

namespace hosttest {
namespace {

using quillon::Zuzud::NativeMemory;
using quillon::Zuzud::NativeMemoryType;
using ::testing::HasSubstr;
using ::testing::StartsWith;

class LuaToCStringPackTest : public ScriptCaseTest {
protected:
    // Merge pages outstanding: the first page lives on, extra ones last one call.
    static int MergeBlocks() {
        // The count belongs to NativeMemory, not to the fixture, so a test takes its own reading
        // first and compares later ones with it.
        return NativeMemory::TypeInfos[static_cast<int>(NativeMemoryType::StringMerge)].count.load();
    }
};

TEST_F(LuaToCStringPackTest, MergeFillsPlaceholdersWithRawTextAndDigits) {
    // The number after the format letter is a minimum digit count without the sign: D4 turns -12
    // into -0012, while D2 leaves 12345 whole. Hex shows 32-bit two's complement, so -1 gives
    // FFFFFFFF. An index with no value yields empty text, not an error. A table as the sole
    // argument supplies the values by position, so {7, 'b'} fills {0} with 007 and {2} with
    // nothing.
    ExpectCases({
        {"string.merge('{0:D4}', -12)", "-0012"},
        {"string.merge('{0:X2}', 255)", "FF"},
        {"string.merge('{0:x}', 171)", "ab"},
        {"string.merge('{0:D}', 7.9)", "7"},
        {"string.merge('{0:d3}', '5')", "005"},
        {"string.merge('{0:X8}', -1)", "FFFFFFFF"},
        {"string.merge('{0:D2}', 12345)", "12345"},
        {"string.merge('{0:D}', -2147483648)", "-2147483648"},
        {"string.merge('a{0}b{1}c', 'é', 1.5)", "aéb1.5c"},
        {"string.merge('{1}{0}', 'x', 'y')", "yx"},
        {"J(string.merge('{5}', 'a', 'b'))", "1:"},
        {"J(string.merge('{0}', {}, 'b', 'c'))", "1:"},
        {"string.merge('{{}}{0}', 'x')", "{}x"},
        {"string.merge('{0}{1}', {'t1', 't2'})", "t1t2"},
        {"string.merge('{0:D3}|{2}', {7, 'b'})", "007|"},
        {"J(string.merge())", "0:"},
        {"J(string.merge('plain'))", "1:plain"},
        {"string.merge(12)", "12"},
    });
    // A format without braces is returned as the very same value.
    EXPECT_EQ(Eval("(function() local t = {} return string.merge(t) == t end)()"), "true");
    // Padding of any width goes into the pages, not the 32-byte digit area.
    EXPECT_EQ(Eval("string.merge('{0:D100}', 5) == string.rep('0', 99) .. '5'"), "true");
    // The result is 9001 bytes, past the 4000 of the first page, so the padding must run on into
    // further pages and the | must land right after the last digit.
    EXPECT_EQ(Eval("string.merge('{0:x9000}|', 10) == string.rep('0', 8999) .. 'a|'"), "true");
}

TEST_F(LuaToCStringPackTest, MergeErrorsNameTheOffsetAndReason) {
    // For a placeholder the number is the offset just after its opening brace, wherever inside it
    // the fault lies: 'ab{:D}' gives 3 and '{0:D1a}' gives 1. For a stray } it is the offset just
    // after that brace. A missing closing brace is reported before the contents are judged, so
    // '{0:' is "not match }" but '{0:}' is "bad arg format".
    const Case cases[] = {
        {"string.merge('}', 1)", "string.merge error 1 : bad escape }"},
        {"string.merge('ab}c', 1)", "string.merge error 3 : bad escape }"},
        {"string.merge('x{', 1)", "string.merge error 2 : not match }"},
        {"string.merge('{0', 1)", "string.merge error 1 : not match }"},
        {"string.merge('{0:', 1)", "string.merge error 1 : not match }"},
        {"string.merge('{0:D12', 1)", "string.merge error 1 : not match }"},
        {"string.merge('{}', 1)", "string.merge error 1 : bad arg index"},
        {"string.merge('ab{:D}', 1)", "string.merge error 3 : bad arg index"},
        {"string.merge('{a}', 1)", "string.merge error 1 : bad digit char"},
        {"string.merge('{0:Q}', 1)", "string.merge error 1 : bad arg format"},
        {"string.merge('{0:}', 1)", "string.merge error 1 : bad arg format"},
        {"string.merge('{0:D1a}', 1)", "string.merge error 1 : bad digit char of size"},
    };
    for (const Case& c : cases) {
        const std::string error = Eval(c.expr);
        EXPECT_THAT(error, StartsWith("error: [SafeCall] : exception ")) << c.expr;
        EXPECT_THAT(error, HasSubstr(c.expected)) << c.expr;
    }
}

TEST_F(LuaToCStringPackTest, LongResultsSpanPagesThatLastOneCall) {
    // Brings the lasting first page into being. Without this call the long merges below would
    // raise the count by one for good, and the comparison would fail.
    ASSERT_EQ(Eval("string.merge('{0}', 1)"), "1");
    const int before = MergeBlocks();
    ASSERT_EQ(before, 1) << "the first page exists once merge has run";
    // 4000 bytes fit the first page; 4001 and 12001 take extra pages, copied in order.
    ExpectCases({
        {"string.merge(string.rep('a', 3999) .. '{0}', 'b') == string.rep('a', 3999) .. 'b'", "true"},
        {"string.merge(string.rep('a', 3999) .. '{0}', 'bc') == string.rep('a', 3999) .. 'bc'", "true"},
        {"string.merge('{0}{1}{2}{{', string.rep('x', 4000), string.rep('y', 4000), string.rep('z', 4000)) == "
         "string.rep('x', 4000) .. string.rep('y', 4000) .. string.rep('z', 4000) .. '{'",
         "true"},
    });
    // The 12001 bytes are three runs of 4000 plus the one { that {{ leaves; an unchanged count
    // shows that the pages added for them were given back.
    EXPECT_EQ(MergeBlocks(), before);
    // An error after several pages frees them too.
    EXPECT_THAT(Eval("string.merge(string.rep('q', 9000) .. '}')"),
                HasSubstr("string.merge error 9001 : bad escape }"));
    // The stray brace is byte 9001, after 9000 copied bytes, so the error arises when extra pages
    // are already in use.
    EXPECT_EQ(MergeBlocks(), before);
}

TEST_F(LuaToCStringPackTest, ShortResultsAreBuiltInTheSharedAreas) {
    // work() runs once inside the script so that first-use setup is over before counting starts.
    ASSERT_EQ(Run(R"(
        parts = {'score ', 120, ' of ', 300}
        function work()
            return string.merge('{0}:{1:D6}|{2:X4}', 'name', 42, 255), string.pack('Hzc4', 7, 'ab', 'xyz'),
                string.buffer_concat(parts), string.splitn('a,b,c', ',')
        end
        work()
    )"),
              "");
    lua_getglobal(L, "work");
    size_t allocations = 0;
    {
        // The inner scope keeps the counter away from the checks below, whose own strings and
        // messages could allocate.
        testsupport::AllocationCounter counter;
        // Six results are asked for: one each from merge, pack and buffer_concat, then a, b and c
        // from splitn, which passes on all its values because it is last in the return list.
        ASSERT_EQ(lua_pcall(L, 0, 6, 0), 0) << lua_tostring(L, -1);
        allocations = counter.count();
    }
    EXPECT_EQ(allocations, 0u) << "no game-side allocation below 4000 bytes";
    // Index 1 is the first result only because the stack was empty when work was pushed. Index 2
    // holds packed data whose second byte is already zero (7 as H is 7,0), so a C string
    // comparison would stop there.
    EXPECT_STREQ(lua_tostring(L, 1), "name:000042|00FF");
    EXPECT_STREQ(lua_tostring(L, 3), "score 120 of 300");
    lua_settop(L, 0);
}

TEST_F(LuaToCStringPackTest, PackWritesLittleEndianCodes) {
    // c writes exactly its count, cutting or zero-filling the text, and writes nothing without a
    // count. z adds a zero byte, even for nil. Integers keep their low bytes, so 511 as B is 255,
    // and fractions are dropped toward zero, so -5.9 is stored as -5. The limit of 64000 bytes is
    // inclusive: c63998 followed by 'a' and its zero byte just fits, c63999 does not.
    ExpectCases({
        {"B(string.pack('c3', 'ab'))", "97,98,0"},
        {"B(string.pack('c3', 'abcde'))", "97,98,99"},
        {"B(string.pack('c', 'abc'))", ""},
        {"B(string.pack('z', 'AB'))", "65,66,0"},
        {"B(string.pack('z', nil))", "0"},
        {"B(string.pack('BbHh', 511, -1, 258, -2))", "255,255,2,1,254,255"},
        {"B(string.pack('Ii', 4294967295, -5.9))", "255,255,255,255,251,255,255,255"},
        {"B(string.pack('L', '18446744073709551615'))", "255,255,255,255,255,255,255,255"},
        {"B(string.pack('l', 258))", "2,1,0,0,0,0,0,0"},
        {"J(string.pack(''))", "1:"},
        {"J(string.pack(nil, 1))", "0:"},
        {"#string.pack('c64000', '')", "64000"},
        {"string.pack('f', 1)", "error: bad format char : f"},
        {"string.pack('d', 1)", "error: bad format char : d"},
        {"string.pack('B B', 1, 2)", "error: bad format char :  "},
        {"string.pack('c64001', '')", "error: pack buffer overflow"},
        {"string.pack('c64000B', '', 1)", "error: pack buffer overflow"},
        {"string.pack('c99999999999999999999999', '')", "error: pack buffer overflow"},
        {"string.pack('c63999z', '', 'a')", "error: pack buffer overflow"},
        {"#string.pack('c63998z', '', 'a')", "64000"},
    });
}

TEST_F(LuaToCStringPackTest, UnpackChecksEveryReadAgainstTheData) {
    ExpectCases({
        {R"(J(string.unpack('Hz', '\1\0AB\0')))", "2:1|AB"},
        {R"(J(string.unpack('Bb', '\255\255tail')))", "2:255|-1"},
        {R"(J(string.unpack('hI', '\254\255\255\255\255\255')))", "2:-2|4294967295"},
        {R"(J(string.unpack('i', '\251\255\255\255')))", "1:-5"},
        {R"(J(string.unpack('L', '\255\255\255\255\255\255\255\255')))", "1:18446744073709551615"},
        {R"(J(string.unpack('c2c0', 'abc')))", "2:ab|"},
        {"J(string.unpack('', 'abc'))", "0:"},
        {"J(string.unpack('B', nil))", "0:"},
        {"J(string.unpack('f', string.pack('I', 1069547520)))", "1:1.5"},
        {"J(string.unpack('d', string.pack('L', '4611686018427387904')))", "1:2"},
        {"string.unpack('i', 'abc')", "error: unpack load overflow"},
        {"string.unpack('Bi', 'abcd')", "error: unpack load overflow"},
        {"string.unpack('c4', 'abc')", "error: unpack push_string overflow"},
        {"string.unpack('c99999999999999999999', 'abc')", "error: unpack push_string overflow"},
        {"string.unpack('z', 'ab')", "error: bad null ending string"},
        {"string.unpack('Bq', 'ab')", "error: bad format char : q"},
    });
    // Integer codes come back as packed, for values inside each code's range.
    EXPECT_EQ(Eval("J(string.unpack('BbHhIiLlc2z', string.pack('BbHhIiLlc2z', 200, -100, 60000, -30000, 4000000000, "
                   "-2000000000, '123', -9, 'xy', 'end')))"),
              "10:200|-100|60000|-30000|4000000000|-2000000000|123|18446744073709551607|xy|end");
}

}  // namespace
}  // namespace hosttest
