// The one atomic writer: a unique temporary file made exclusively, synced and renamed over
// the target, so that a link planted in the folder never redirects a write, and the
// write-failure hook of the tests.
#include "engine/FileUtil.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "UnreadableFiles.h"

namespace {

using engine::FileUtil;
using namespace enginetest;

std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(FileUtilTest, AWriteReplacesTheFileWholeAndLeavesNothingElse) {
    TempFolder dir{"fileutil"};
    const fs::path file = dir.path() / "cfg" / "save.db";
    ASSERT_TRUE(FileUtil::WriteAtomic(file.string(), std::string_view("first")));  // makes the folder
    EXPECT_EQ(ReadText(file), "first");
    ::chmod(file.c_str(), 0600);
    ASSERT_TRUE(FileUtil::WriteAtomic(file.string(), std::string_view("second, longer")));
    EXPECT_EQ(ReadText(file), "second, longer");
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(Names(file.parent_path()), std::vector<std::string>{"save.db"});

    std::string error;
    EXPECT_FALSE(FileUtil::WriteAtomic((file / "x").string(),  // a folder that is a file
                                       [](const FileUtil::ChunkWriter& write) { return write("x", 1); }, error));
    EXPECT_NE(error.find("save.db"), std::string::npos) << error;
}

TEST(FileUtilTest, ALinkPlantedInTheFolderNeverRedirectsAWrite) {
    TempFolder dir{"fileutil"};
    const fs::path outside = dir.path() / "outside.txt";
    const fs::path folder = dir.path() / "data";
    const fs::path file = folder / "prefs.json";
    WriteText(outside, "untouched");
    fs::create_directories(folder);
    // The names a writer might use for its temporary file, and the target itself.
    for (const char* name : {"prefs.json.tmp", "prefs.json~", "prefs.json.XXXXXX", ".prefs.json.tmp", "prefs.json"}) {
        fs::create_symlink(outside, folder / name);
    }
    ASSERT_TRUE(FileUtil::WriteAtomic(file.string(), std::string_view("{}")));
    EXPECT_EQ(ReadText(outside), "untouched");
    EXPECT_FALSE(fs::is_symlink(file));
    EXPECT_EQ(ReadText(file), "{}");
    EXPECT_EQ(Names(folder).size(), 5u) << "no temporary file stays";
}

TEST(FileUtilTest, TheHookKillsAWriteHalfWay) {
    TempFolder dir{"fileutil"};
    const fs::path file = dir.path() / "save.db";
    WriteText(file, "old");
    std::vector<std::string> seen;
    FileUtil::mBeforeWrite = [&](const std::string& path) {
        seen.push_back(path);
        return true;
    };
    std::string error;
    const bool ok = FileUtil::WriteAtomic(file.string(),
                                          [](const FileUtil::ChunkWriter& write) {
                                              return write("abcd", 4) && write("efgh", 4);
                                          },
                                          error);
    FileUtil::mBeforeWrite = nullptr;
    EXPECT_FALSE(ok);
    EXPECT_EQ(seen, std::vector<std::string>{file.string()});
    EXPECT_EQ(ReadText(file), "old");
    // As after a crash: the temporary file stays, holding what was written.
    const std::vector<std::string> names = Names(dir.path());
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(ReadText(dir.path() / names[1]), "ab");
}

}  // namespace
