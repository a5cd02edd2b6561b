/*
 * Checks the log calls, the text written for exceptions and the shared string builders. A
 * LogCapture collects the lines that reach the engine log while it lives, so each test reads back
 * just its own lines. Formatting never throws at the caller: a format that cannot be filled in
 * comes back as it was given. FormatString and FormatStringThread are also called from several
 * threads at once to show that results do not mix.
 */
#include "app/FWDebugUtil.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>

#include "support/LogCapture.h"

namespace {

using quillon::FWDebugUtil;
using quillon::FWStringBuilder;
using quillon::LOG_TYPE;
using testsupport::LogCapture;

TEST(FWDebugUtilTest, LinesGoToTheEngineLogOnlyWithTheSwitchOn) {
    {
        LogCapture capture(false);  // the switch stays off: lines go to the unconnected link
        FWDebugUtil::Log("dropped {0}", 1);
        FWDebugUtil::LogError("dropped too");
        EXPECT_TRUE(capture.lines().empty()) << capture.Dump();
    }
    LogCapture capture;
    FWDebugUtil::Log("note {0}", 1);
    // A note has no engine level of its own and arrives as a plain log line.
    FWDebugUtil::LogNote("note {0}", 2);
    FWDebugUtil::LogWarning("warning {0}", "w");
    FWDebugUtil::LogError("error {0} {1}", 3, 4.5);
    ASSERT_EQ(capture.lines().size(), 4u);
    EXPECT_EQ(capture.lines()[0].type, engine::LogType::Log);
    EXPECT_EQ(capture.lines()[0].text, "note 1");
    EXPECT_EQ(capture.lines()[1].type, engine::LogType::Log);
    EXPECT_EQ(capture.lines()[1].text, "note 2");
    EXPECT_EQ(capture.lines()[2].type, engine::LogType::Warning);
    EXPECT_EQ(capture.lines()[2].text, "warning w");
    EXPECT_EQ(capture.lines()[3].type, engine::LogType::Error);
    EXPECT_EQ(capture.lines()[3].text, "error 3 4.5");
}

TEST(FWDebugUtilTest, ArgumentlessAndMalformedLinesAreWrittenAsGiven) {
    LogCapture capture;
    // Without arguments the text is not treated as a format at all, so placeholders stay and
    // doubled braces are not reduced to single ones.
    FWDebugUtil::Log("placeholder {0} stays");
    FWDebugUtil::LogWarning("braces {{ stay }}");
    // This one is parsed, because it has an argument. The failure still gives exactly one line,
    // the format itself.
    FWDebugUtil::LogError("bad {0", 1);
    ASSERT_EQ(capture.lines().size(), 3u);
    EXPECT_EQ(capture.lines()[0].text, "placeholder {0} stays");
    EXPECT_EQ(capture.lines()[1].text, "braces {{ stay }}");
    EXPECT_EQ(capture.lines()[2].text, "bad {0");
}

TEST(FWDebugUtilTest, ExceptionWritesItsTextWithOrWithoutTitle) {
    const std::runtime_error error("disk full");
    const std::string text = FWDebugUtil::ExceptionText(error);
    // The type name is only searched for, since its exact spelling depends on the compiler.
    EXPECT_NE(text.find("runtime_error"), std::string::npos) << text;
    EXPECT_NE(text.find("disk full"), std::string::npos) << text;

    LogCapture capture;
    FWDebugUtil::Exception(error);
    // An empty title counts as none, so no empty first line is written.
    FWDebugUtil::Exception(error, "");
    FWDebugUtil::Exception(error, "Saving {0}");  // the title is an argument, never a format
    FWDebugUtil::Exception(std::make_exception_ptr(error), "Loading");
    ASSERT_EQ(capture.lines().size(), 4u);
    for (const auto& line : capture.lines()) EXPECT_EQ(line.type, engine::LogType::Error);
    EXPECT_EQ(capture.lines()[0].text, text);
    EXPECT_EQ(capture.lines()[1].text, text);
    EXPECT_EQ(capture.lines()[2].text, "Saving {0}\n" + text);
    EXPECT_EQ(capture.lines()[3].text, "Loading\n" + text);
}

TEST(FWDebugUtilTest, FormatStringGivesBackTheFormatOnFailure) {
    EXPECT_EQ(FWStringBuilder::FormatString("{0:#,###}", 1234), "1,234");
    EXPECT_EQ(FWStringBuilder::FormatString("SpritesList/{0}", "Run"), "SpritesList/Run");
    EXPECT_EQ(FWStringBuilder::FormatStringThread("{0:0%}", 0.5), "50%");

    struct Case {
        std::string format;
        std::string arg;
        bool fails;
    };
    // The limit is 2048 characters of result: 2048 still fit and 2049 fail. A failure returns the
    // format and writes one error line, while a success writes nothing.
    const Case cases[] = {
        {"{0}", std::string(2048, 'x'), false},
        {"{0}", std::string(2049, 'x'), true},
        {"{0}", std::string(100000, 'x'), true},
        {std::string(2049, 'y'), "", true},  // literal text counts as well
        {"{0}{1}", "", true},                // missing argument
        {"{0", "x", true},
    };
    for (const Case& c : cases) {
        LogCapture capture;
        const std::string result = FWStringBuilder::FormatString(c.format, c.arg);
        if (c.fails) {
            EXPECT_EQ(result, c.format);
            // Only the start of the format is shown on failure, as one of them is 2049 characters
            // long.
            ASSERT_EQ(capture.lines().size(), 1u) << c.format.substr(0, 10);
            EXPECT_EQ(capture.lines()[0].type, engine::LogType::Error);
        } else {
            EXPECT_EQ(result, c.arg);
            EXPECT_TRUE(capture.lines().empty()) << capture.Dump();
        }
    }
    // The shared builder is usable again after a failure.
    EXPECT_EQ(FWStringBuilder::FormatString("{0}-{1}", 1, 2), "1-2");
}

// Two threads use each builder: a and b share FormatString, c and the test's own thread share
// FormatStringThread. A buffer used by two callers at once would mix their texts, and the seed in
// front of each number shows whose text came back.
TEST(FWDebugUtilTest, BothBuildersServeTheirCallersConcurrently) {
    auto run = [](bool thread, int seed, bool& ok) {
        ok = true;
        for (int i = 0; i < 2000; ++i) {
            const std::string expected = std::to_string(seed) + ":" + std::to_string(i);
            const std::string got = thread ? FWStringBuilder::FormatStringThread("{0}:{1}", seed, i)
                                           : FWStringBuilder::FormatString("{0}:{1}", seed, i);
            if (got != expected) ok = false;
        }
    };
    // Each run writes a flag of its own, and the flags are read after the joins, so the test
    // itself has no data race.
    bool ok[4] = {};
    std::thread a(run, false, 1, std::ref(ok[0]));
    std::thread b(run, false, 2, std::ref(ok[1]));
    std::thread c(run, true, 3, std::ref(ok[2]));
    run(true, 4, ok[3]);
    a.join();
    b.join();
    c.join();
    for (bool v : ok) EXPECT_TRUE(v);
}

TEST(FWDebugUtilTest, SymbolStringAndLevelNames) {
    // The smallest 64-bit value is included because it cannot be negated; the sign has to come
    // from a comparison with zero.
    const std::pair<int64_t, const char*> symbols[] = {
        {0, ""}, {-5, "-"}, {5, "+"}, {std::numeric_limits<int64_t>::min(), "-"}, {std::numeric_limits<int64_t>::max(), "+"}};
    for (const auto& [value, expected] : symbols) EXPECT_EQ(FWStringBuilder::GetSymbolString(value), expected) << value;

    // The position in this list is the numeric value of the level, so a level inserted in the
    // middle of the enum shifts the names after it.
    const char* names[] = {"None", "Note", "Warning", "Error", "Verbose", "VerboseWarning", "VerboseError"};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(quillon::LogTypeName(static_cast<LOG_TYPE>(i)), names[i]);
}

}  // namespace
