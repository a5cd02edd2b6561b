/*
 * Checks what PlayerPrefs writes to its JSON file and how it treats a file it can't read.
 * PlayerPrefs is static, so the fixture points the data path at a temporary folder and reloads,
 * then restores the path and reloads again.
 */
#include <gtest/gtest.h>

#include <vector>

#include "UnreadableFiles.h"
#include "engine/Application.h"
#include "engine/PlayerPrefs.h"
#include "support/LogCapture.h"

namespace {

using engine::PlayerPrefs;
using namespace enginetest;

class PlayerPrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = engine::Application::persistentDataPath();
        engine::Application::set_persistentDataPath(dir.path().string());
        PlayerPrefs::Reload();
    }
    void TearDown() override {
        engine::Application::set_persistentDataPath(saved);
        PlayerPrefs::Reload();
    }

    // Must stay above file and kept, which are initialised from it in declaration order.
    TempFolder dir{"engine"};
    fs::path file = dir.path() / "prefs.json";
    fs::path kept = dir.path() / "prefs.json.corrupt";
    std::string saved;
};

TEST_F(PlayerPrefsTest, TextThatIsNotUtf8IsSavedWithReplacementCharacters) {
    // 0xFF and 0xFE never occur in UTF-8, so each becomes its own U+FFFD, the bytes EF BF BD.
    PlayerPrefs::SetString("name", "ab\xff\xfe");
    PlayerPrefs::SetString("other", "fine");
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetString("name"), "ab\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(PlayerPrefs::GetString("other"), "fine");
}

TEST_F(PlayerPrefsTest, AnUnreadableFileIsKeptOnceBesideTheNewOne) {
    std::vector<UnreadableFile> cases(std::begin(kUnreadableFiles), std::end(kUnreadableFiles));
    cases.push_back({"not JSON", [](const fs::path& p) { WriteText(p, "{\"korvenalAppVer\": "); }});
    for (const UnreadableFile& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(file);
        fs::remove_all(kept);
        c.make(file);
        // symlink_status describes the entry itself, not what a link leads to. Only a regular file
        // has text to compare later.
        const auto type = fs::symlink_status(file).type();
        const std::string before = type == fs::file_type::regular ? ReadText(file) : "";
        PlayerPrefs::Reload();

        // Capture starts after Reload and still sees the line, so the complaint comes with the
        // first read.
        testsupport::LogCapture log;
        EXPECT_EQ(PlayerPrefs::GetString("korvenalAppVer", "none"), "none");
        EXPECT_EQ(log.lines().size(), 1u) << log.Dump();
        // The first write moves the unreadable entry to kept; the second, below, has nothing left
        // to move or report.
        PlayerPrefs::SetString("a", "1");
        EXPECT_EQ(fs::symlink_status(kept).type(), type);
        if (!before.empty()) {
            EXPECT_EQ(ReadText(kept), before);
        }
        EXPECT_TRUE(log.Has("prefs.json.corrupt")) << log.Dump();

        log.Clear();
        PlayerPrefs::SetString("b", "2");
        EXPECT_TRUE(log.lines().empty()) << log.Dump();
        PlayerPrefs::Reload();
        EXPECT_EQ(PlayerPrefs::GetString("a"), "1");
        EXPECT_EQ(PlayerPrefs::GetString("b"), "2");
    }

    // A readable file, or none, is never moved aside.
    fs::remove_all(kept);
    PlayerPrefs::SetString("c", "3");
    fs::remove(file);
    PlayerPrefs::Reload();
    PlayerPrefs::SetString("d", "4");
    EXPECT_FALSE(fs::exists(kept));
}

}  // namespace
