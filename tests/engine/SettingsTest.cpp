/*
 * Loads settings from a folder's assets/settings.json in unreadable, missing and good forms. A
 * failed load must leave lookups on the caller's default.
 */
#include <gtest/gtest.h>

#include "UnreadableFiles.h"
#include "engine/Settings.h"
#include "support/LogCapture.h"

namespace {

using engine::Settings;
using namespace enginetest;

TEST(SettingsTest, ReadsOnlyASmallRegularFile) {
    for (const UnreadableFile& c : kUnreadableFiles) {
        // Names the case in any failure. Each one gets its own folder and log, so exactly one
        // error can be expected.
        SCOPED_TRACE(c.what);
        TempFolder dir{"engine"};
        fs::create_directories(dir.path() / "assets");
        c.make(dir.path() / "assets/settings.json");
        testsupport::LogCapture log;
        EXPECT_FALSE(Settings::Load(dir.path().string()));
        EXPECT_EQ(Settings::GetString("opt_ip", "localhost"), "localhost");
        ASSERT_EQ(log.lines().size(), 1u) << log.Dump();
        EXPECT_EQ(log.lines()[0].type, engine::LogType::Error);
        EXPECT_TRUE(log.Has("settings.json")) << log.Dump();
    }

    TempFolder dir{"engine"};
    testsupport::LogCapture log;
    // Absence is normal and stays silent, unlike a file that exists but cannot be read.
    EXPECT_FALSE(Settings::Load(dir.path().string())) << "a missing file";
    EXPECT_TRUE(log.lines().empty()) << log.Dump();
    WriteText(dir.path() / "assets/settings.json", R"({"opt_ip": "127.0.0.1"})");
    EXPECT_TRUE(Settings::Load(dir.path().string()));
    EXPECT_EQ(Settings::GetString("opt_ip", "localhost"), "127.0.0.1");
    // Settings are static and would otherwise reach later tests.
    Settings::Clear();
}

}  // namespace
