/*
 * Checks the JSON helper's rules for layout, types and text encoding. A list travels as an object
 * with a "target" array and a dictionary as parallel "keys" and "values" arrays; ToList and
 * ToDictionary turn the holders back. Reads from memory report bad input by throwing, whereas the
 * file readers log one line and return an empty optional. Only the last test touches the disk, so
 * it alone uses the save fixture.
 */
#include "data/JsonHelper.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/SaveFixture.h"
#include "support/LogCapture.h"

namespace {

using quillon::JsonHelper;
using quillon::OrderedJson;

// The layout puts each element on its own line with four spaces per open bracket, and one space
// after a colon.
TEST(JsonHelperTest, FormatJsonBreaksAndIndentsOutsideStrings) {
    EXPECT_EQ(JsonHelper::FormatJson(R"({"a":[1,2]})"), "{\n"
                                                       "    \"a\": [\n"
                                                       "        1,\n"
                                                       "        2\n"
                                                       "    ]\n"
                                                       "}");
    // The formatter works on the characters and accepts text that is no valid JSON. For "[ 1]]"
    // the depth goes 0, 1, 0 and stays 0 at the second closer; the 1 follows four spaces of indent
    // plus the one copied from the input.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        // Commas, colons and brackets inside a string are copied.
        {R"({"k":"a,b:[c]{d}"})", "{\n    \"k\": \"a,b:[c]{d}\"\n}"},
        // An escaped quote does not end the string; a quote after an escaped backslash does.
        {R"(["x\",y","z\\",1])", "[\n    \"x\\\",y\",\n    \"z\\\\\",\n    1\n]"},
        // Existing white space is copied; a stray closer cannot indent below zero.
        {"[ 1]]", "[\n     1\n]\n]"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(JsonHelper::FormatJson(c.in), c.out) << c.in;
}

TEST(JsonHelperTest, ListsAndDictionariesTravelInTheirHolders) {
    // The second argument chooses between the compact form and the indented one.
    EXPECT_EQ(JsonHelper::Serialize(std::vector<int>{3, 1}, false), R"({"target":[3,1]})");
    EXPECT_EQ(JsonHelper::Serialize(std::vector<std::string>{"a"}, true),
              "{\n    \"target\": [\n        \"a\"\n    ]\n}");
    EXPECT_EQ(JsonHelper::GetJsonArray<int>(R"({"other":1,"target":[3,1]})"), (std::vector<int>{3, 1}));
    // A missing "target" gives an empty optional, which callers can tell from an empty list.
    EXPECT_EQ(JsonHelper::GetJsonArray<int>(R"({"other":1})"), std::nullopt);

    using Dict = JsonHelper::Serialization<std::string, int>;
    const std::string empty = JsonHelper::Serialize(std::map<std::string, int>{}, false);
    EXPECT_EQ(empty, R"({"keys":[],"values":[]})");
    EXPECT_TRUE(JsonHelper::ReaderFromMemory<Dict>(empty).ToDictionary().empty());
    const std::string two = JsonHelper::Serialize(std::map<std::string, int>{{"a", 1}, {"b", 2}}, false);
    // The key at a position belongs to the value at the same position. std::map iterates in key
    // order, so the text is the same for equal maps.
    EXPECT_EQ(two, R"({"keys":["a","b"],"values":[1,2]})");
    EXPECT_EQ(JsonHelper::ReaderFromMemory<Dict>(two).ToDictionary(), (std::map<std::string, int>{{"a", 1}, {"b", 2}}));
    // Pairs go up to the shorter list.
    EXPECT_EQ(JsonHelper::ReaderFromMemory<Dict>(R"({"keys":["a","b","c"],"values":[1]})").ToDictionary(),
              (std::map<std::string, int>{{"a", 1}}));
    // A repeated key already fails while the holder is read, not in ToDictionary. The exception is
    // not one of nlohmann's, so a handler for those alone does not catch it.
    EXPECT_THROW(JsonHelper::ReaderFromMemory<Dict>(R"({"keys":["a","a"],"values":[1,2]})"), std::invalid_argument);
}

TEST(JsonHelperTest, ReadsAreStrictAboutTypes) {
    // The first two cases sit on either side of the 32-bit limit: 2147483647 fits, 2147483648 does
    // not. nlohmann's plain conversion to int would turn 1.5 and true into 1, so the strictness
    // has to come from the helper.
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {
        {R"({"target":[1,-2147483648,2147483647]})", true},
        {R"({"target":[2147483648]})", false},
        {R"({"target":[1.5]})", false},
        {R"({"target":[true]})", false},
        {R"({"target":[null]})", false},
        {R"({"target":"1"})", false},
        {R"([1])", false},
        {R"({"target":[1,})", false},
    };
    for (const Case& c : cases) {
        if (c.ok) {
            EXPECT_NO_THROW(JsonHelper::GetJsonArray<int32_t>(c.text)) << c.text;
        } else {
            EXPECT_THROW(JsonHelper::GetJsonArray<int32_t>(c.text), nlohmann::json::exception) << c.text;
        }
    }
    // Starts as true so that a default assigned for the absent member would show up as false.
    bool flag = true;
    EXPECT_THROW(JsonHelper::ReadMember(OrderedJson::parse(R"({"f":1})"), "f", flag), nlohmann::json::exception);
    JsonHelper::ReadMember(OrderedJson::parse(R"({"g":1})"), "f", flag);
    EXPECT_TRUE(flag) << "an absent member keeps the field";
}

TEST(JsonHelperTest, InvalidUtf8IsWrittenAsReplacementCharacters) {
    // The literal is split because b is a hex digit and would otherwise be read as part of the
    // \xff escape. EF BF BD is U+FFFD in UTF-8.
    EXPECT_EQ(JsonHelper::Write(OrderedJson("a\xff" "b")), "\"a\xEF\xBF\xBD" "b\"");
    EXPECT_EQ(JsonHelper::Serialize(std::vector<std::string>{"\xc3"}, false), "{\"target\":[\"\xEF\xBF\xBD\"]}");
}

class JsonHelperFileTest : public savetest::SaveFixture {};

TEST_F(JsonHelperFileTest, ReadersLogAndGiveNone) {
    savetest::WriteBytes(dir / "good.json", R"({"target":[4]})");
    savetest::WriteBytes(dir / "bad.json", R"({"target":)");
    testsupport::LogCapture log;
    EXPECT_EQ(JsonHelper::Reader((dir / "good.json").string()), OrderedJson::parse(R"({"target":[4]})"));
    EXPECT_EQ(JsonHelper::Reader<JsonHelper::Serialization<int>>((dir / "good.json").string())->ToList(),
              std::vector<int>{4});
    EXPECT_TRUE(log.lines().empty()) << log.Dump();

    EXPECT_EQ(JsonHelper::Reader((dir / "bad.json").string()), std::nullopt);
    EXPECT_EQ(JsonHelper::Reader((dir / "missing.json").string()), std::nullopt);
    // The file parses, but 4 is no bool: a type error is handled like a syntax error or a missing
    // file, which makes three log lines in all.
    EXPECT_EQ(JsonHelper::Reader<JsonHelper::Serialization<bool>>((dir / "good.json").string()), std::nullopt);
    EXPECT_EQ(log.Count("JsonHelper.Reader, err: "), 3) << log.Dump();
}

}  // namespace
