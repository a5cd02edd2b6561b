/*
 * Evaluates Lua expressions that split, test, join, replace, cut, trim and format strings or turn
 * them into byte arrays, and compares the printed results or error text with what is expected.
 * J(...) shows the number of results, a colon and the values joined by |. Some tests first run a
 * script that leaves a global, such as t or a, for the cases after it to read. The joining test
 * also looks straight into LuaToCString::buffer, whose contents outlast a call, so its calls
 * depend on their order.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "ScriptCases.h"
#include "script/runtime/LuaToCString.h"

namespace hosttest {
namespace {

using quillon::LuaToCString;
using ::testing::HasSubstr;
using ::testing::StartsWith;

using LuaToCStringTest = ScriptCaseTest;

TEST_F(LuaToCStringTest, SplitnCutsAtEverySeparatorByteUpToTheCount) {
    // The second argument is a set of bytes, so ';,' cuts at either one. The count is the most
    // pieces returned, and the last piece keeps the rest uncut: 'a,b,,c' with 2 gives a and b,,c.
    // A count of 0 or none means 10, 2.9 is taken as 2, and 11 is refused. Neighbouring separators
    // give an empty piece, yet empty or nil text gives no pieces at all.
    ExpectCases({
        {"J(string.splitn('a,b,,c', ','))", "4:a|b||c"},
        {"J(string.splitn('a,b,,c', ',', 2))", "2:a|b,,c"},
        {"J(string.splitn('a;b,c', ';,'))", "3:a|b|c"},
        {"J(string.splitn('a,', ','))", "2:a|"},
        {"J(string.splitn('', ','))", "0:"},
        {"J(string.splitn(nil, ','))", "0:"},
        {"J(string.splitn('abc', ''))", "1:abc"},
        {"J(string.splitn('a,b', ',', 1))", "1:a,b"},
        {"J(string.splitn('a,b,c', ',', 0))", "3:a|b|c"},
        {"J(string.splitn('a,b,c', ',', 2.9))", "2:a|b,c"},
        {"J(string.splitn(12.5, '.'))", "2:12|5"},
        {"J(('x y'):splitn(' '))", "2:x|y"},
        {"J(string.splitn('1,2,3,4,5,6,7,8,9,10,11,12', ',', 10))", "10:1|2|3|4|5|6|7|8|9|10,11,12"},
        {"J(string.splitn('1,2,3,4,5,6,7,8,9,10,11,12', ','))", "10:1|2|3|4|5|6|7|8|9|10,11,12"},
        {"J(string.splitn('a,b', ',', 11))", "error: bad splitn count, must less than 10"},
    });
}

TEST_F(LuaToCStringTest, ByteTestsOfNamesPrefixesAndBits) {
    // Both slash kinds end a directory; a trailing one leaves an empty name, while empty input
    // gives nil. Bits are numbered from the lowest bit of the first byte, eight to a byte, so
    // index 9 is bit 1 of the second byte, which is set in '\0\2'. A negative index, NaN or one
    // past the data reads as false.
    ExpectCases({
        {R"(string.filename('dir/sub\\name.txt'))", "name.txt"},
        {"J(string.filename('dir/'))", "1:"},
        {"string.filename('name')", "name"},
        {"string.filename('')", "nil"},
        {"string.head_of('abc', 'ab')", "true"},
        {"string.head_of('abc', '')", "true"},
        {"string.head_of('ab', 'abc')", "false"},
        {"string.head_of('abc', 'b')", "false"},
        {"string.tail_of('abc', 'bc')", "true"},
        {"string.tail_of('abc', 'ab')", "false"},
        {"string.tail_of(nil, '')", "true"},
        {R"(string.bit('\1', 0))", "true"},
        {R"(string.bit('\1', 8))", "false"},
        {R"(string.bit('\1', -1))", "false"},
        {R"(string.bit('\1', 0.9))", "true"},
        {R"(string.bit('\128', 7))", "true"},
        {R"(string.bit('\0\2', 9))", "true"},
        {R"(string.bit('\0\2', 8))", "false"},
        {"string.bit('', 0)", "false"},
        {R"(string.bit('\1', 0/0))", "false"},
    });
}

TEST_F(LuaToCStringTest, BufferAppendStoresRawWithTheTostringOfRegistration) {
    // tostring is replaced only around the second append, and put back in the same script so that
    // the swap cannot reach the cases below.
    ASSERT_EQ(Run(R"(
        t = {}
        string.buffer_append(t, 1, true, 'x')
        local original = tostring
        tostring = function() return 'replaced' end
        string.buffer_append(t, nil, 'y')
        tostring = original
    )"),
              "");
    // t[4] would print nil even if nothing were stored there; the joined text 1truexnily shows
    // that it holds the word nil and takes up a place, with y after it.
    ExpectCases({
        {"type(t[1])", "number"},
        {"t[1]", "1"},
        {"t[2]", "true"},
        {"t[3]", "x"},
        {"t[4]", "nil"},
        {"t[5]", "y"},
        {"string.buffer_concat(t)", "1truexnily"},
        {"select(2, pcall(string.buffer_append, 'x', 1))", "bad table"},
    });
}

TEST_F(LuaToCStringTest, BufferConcatUsesTheSharedBufferUpTo4000Bytes) {
    ExpectCases({
        {"string.buffer_concat({'ab', 12, 'c'})", "ab12c"},
        {"J(string.buffer_concat({}))", "1:"},
        {"select(2, pcall(string.buffer_concat, 'abc'))", "bad table"},
    });
    // The two calls must stay in this order. The first, exactly 4000 bytes, leaves the shared
    // buffer full of a; had the second, 4001 bytes, been built there too, index 0 would now hold
    // b.
    EXPECT_EQ(Eval("#string.buffer_concat({string.rep('a', 3999), 'a'})"), "4000");
    EXPECT_EQ(LuaToCString::buffer[3999], 'a') << "4000 bytes are built in the shared buffer";
    EXPECT_EQ(Eval("string.buffer_concat({string.rep('b', 4000), 'c'}) == string.rep('b', 4000) .. 'c'"), "true");
    EXPECT_EQ(LuaToCString::buffer[0], 'a') << "4001 bytes go to a new array";
}

TEST_F(LuaToCStringTest, TextFunctionsCountUtf16Units) {
    // é counts as one unit although it has two UTF-8 bytes, and 𝄞 as two, so Substring from 2
    // steps over it whole. An explicit nil length differs from a missing one: it is read as 0 and
    // gives an empty string. A start equal to the length is allowed. Trim takes its second
    // argument as a set of characters, but ignores the number 9.
    ExpectCases({
        {"string.replace('a-b-c', '-', '+')", "a+b+c"},
        {"string.replace('héllo wörld', 'ö', 'o')", "héllo world"},
        {"string.replace(1000, 0, 1)", "1111"},
        {"string.replace('flag', 'flag', true)", "True"},
        {"string.Length('héllo')", "5"},
        {"string.Length('𝄞')", "2"},
        {"string.Length(123)", "3"},
        {"string.Length(nil)", "0"},
        {"string.Substring('hello', 1, 3)", "ell"},
        {"string.Substring('hello', 2)", "llo"},
        {"J(string.Substring('hello', 2, nil))", "1:"},
        {"string.Substring('héllo', 1, 1)", "é"},
        {"string.Substring('𝄞ab', 2)", "ab"},
        {"J(string.Substring('abc', 3))", "1:"},
        {"string.Trim('  ab  ')", "ab"},
        {"string.Trim('--a-b--', '-')", "a-b"},
        {"string.Trim(' x-y ', '- ')", "x-y"},
        {"J(string.Trim('   '))", "1:"},
        {"string.Trim('9x9', 9)", "9x9"},
        {"string.Trim('ééaéé', 'é')", "a"},
    });
    struct Failure {
        const char* call;
        const char* reason;
    };
    // The start 4 is one beyond the last one allowed for 'abc', since 3 still gives an empty
    // string. In the fourth case the start is valid but 1 + 5 goes past the length of 3.
    const Failure failures[] = {
        {"string.replace('abc', '', 'x')", "String cannot be of zero length."},
        {"string.Substring('abc', 4)", "startIndex cannot be larger than length of string."},
        {"string.Substring('abc', -1)", "StartIndex cannot be less than zero."},
        {"string.Substring('abc', 1, 5)", "Index and length must refer to a location within the string."},
        {"string.Substring('abc', 1, -1)", "Length cannot be less than zero."},
    };
    for (const Failure& f : failures) {
        const std::string error = Eval(f.call);
        EXPECT_THAT(error, StartsWith("error: [SafeCall] : exception \n")) << f.call;
        EXPECT_THAT(error, HasSubstr(f.reason)) << f.call;
    }
    // nil is refused here, whereas Length reads it as empty text and gives 0.
    EXPECT_THAT(Eval("string.replace(nil, 'a', 'b')"), HasSubstr("string expected, got nil"));
}

TEST_F(LuaToCStringTest, CSFormatUsesCompositeFormattingAndReusedArgumentArrays) {
    // With no values after the format the text comes back unformatted, so '{0}' stays as it is.
    // The long cases reach two-digit indices: {0}{12} joins 0 and 12 into 012. A width such as
    // {0,3} pads on the left.
    ExpectCases({
        {"string.CSFormat('{0}-{1}', 'a', 2)", "a-2"},
        {"string.CSFormat('{0} {1}', true, 1.5)", "True 1.5"},
        {"string.CSFormat('{0}')", "{0}"},
        {"string.CSFormat('{3}{2}{1}{0}', 'a', 'b', 'c', 'd')", "dcba"},
        {"string.CSFormat('{0}{12}', 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12)", "012"},
        {"string.CSFormat('{13}', 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13)", "13"},
        {"string.CSFormat('{0,3}|', 'x')", "  x|"},
    });
    // A reused array keeps nothing of an earlier call: a missing value is an error again.
    EXPECT_EQ(Eval("string.CSFormat('{3}', 'a', 'b', 'c', 'd')"), "d");
    // Four values leave {4} without one, which is an error here, whereas string.merge puts in
    // empty text for a missing value.
    EXPECT_THAT(Eval("string.CSFormat('{4}', 'a', 'b', 'c', 'd')"), StartsWith("error: [SafeCall] : exception "));
    EXPECT_THAT(Eval("string.CSFormat('{0', 'a')"), StartsWith("error: [SafeCall] : exception "));
    // The table is the last of four values, so the call fails while reading its arguments. The
    // next call also passes four and must show only its own.
    EXPECT_THAT(Eval("string.CSFormat('{0}{1}{2}{3}', 'a', 'b', 'c', {})"), HasSubstr("string expected, got table"));
    EXPECT_EQ(Eval("string.CSFormat('{0}{1}{2}{3}', 'w', 'x', 'y', 'z')"), "wxyz") << "after a failed read";
}

TEST_F(LuaToCStringTest, ByteArraysCarryUtf8Bytes) {
    // a is a global because the cases below are separate expressions that all read the same array.
    ASSERT_EQ(Run("a = string.ToByteArray('hé')"), "");
    // é is the two bytes 195 and 169 in UTF-8, so 'hé' makes three bytes. An empty array gives an
    // empty table, but a nil array gives no result at all from ByteArrayToTable.
    ExpectCases({
        {"type(a)", "userdata"},
        {"string.ByteArrayToString(a)", "hé"},
        {"J(unpack(string.ByteArrayToTable(a)))", "3:104|195|169"},
        {"#string.ByteArrayToTable(string.ToByteArray(''))", "0"},
        {"J(string.ByteArrayToTable(nil))", "0:"},
        {"string.ByteArrayToString(nil)", "nil"},
    });
}

}  // namespace
}  // namespace hosttest
