/*
 * Checks the two ways a path is vetted before use: a purely relative name joined to a base, and a
 * path from a script resolved against a data folder. The first test runs one table through both
 * IsSafeRelative and Join, which must agree. The second builds real folders and links on disk,
 * because its answers depend on where links lead. Throughout, a refused path must leave the output
 * string untouched.
 */
#include "host/PathCheck.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

using host::PathCheck;
using namespace std::string_literals;

TEST(PathCheckTest, RefusesNamesThatCouldLeaveTheirFolder) {
    struct Case {
        std::string name;
        bool safe;
    };
    // Two dots are refused just when they form a whole segment, so "..a", "b.." and "..." pass.
    // The s suffix keeps the zero byte inside the string: without it "a\0b" would shrink to "a",
    // which is an accepted name.
    const Case cases[] = {
        {"ScenesList/3/index", true}, {"a", true},          {"a/b.c/d", true},     {"..a/b..", true},
        {"a/.../b", true},            {"", false},          {"/etc/passwd", false}, {"..", false},
        {"../x", false},              {"a/../b", false},    {"a/..", false},        {"a\\b", false},
        {"..\\x", false},             {"a\0b"s, false},     {"a/\0"s, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PathCheck::IsSafeRelative(c.name), c.safe) << c.name;
        // A marker value, so that a refused Join that still wrote to its output would show.
        std::string out = "unchanged";
        EXPECT_EQ(PathCheck::Join("/base", c.name, out), c.safe) << c.name;
        EXPECT_EQ(out, c.safe ? "/base/" + c.name : "unchanged") << c.name;
    }
    std::string out;
    // A base that already ends in a separator must not get a second one.
    EXPECT_TRUE(PathCheck::Join("/base/", "x", out));
    EXPECT_EQ(out, "/base/x");
}

}  // namespace

namespace {

namespace fs = std::filesystem;

// A data folder with a sub-folder "a", the receipt folder "bill", a link "l" to it, and a
// link "away" to a folder outside.
class ResolveScriptPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        base = fs::temp_directory_path() / ("quillon-pathcheck-" + std::to_string(::getpid()));
        // Clears what an interrupted run with the same process id may have left. Creating the
        // links below would fail if they already existed.
        fs::remove_all(base);
        root = (base / "data").string();
        fs::create_directories(base / "data" / "a");
        fs::create_directories(base / "data" / "bill");
        fs::create_directories(base / "outside");
        fs::create_directory_symlink(base / "data" / "bill", base / "data" / "l");
        fs::create_directory_symlink(base / "outside", base / "data" / "away");
    }
    void TearDown() override { fs::remove_all(base); }

    fs::path base;
    std::string root;
};

TEST_F(ResolveScriptPathTest, ScriptNamesStayInTheDataFolderAndAwayFromItsKeptFiles) {
    struct Case {
        std::string path;
        // An empty string stands for the root itself, which is a valid answer, so refusal needs
        // its own mark.
        std::string expected;  // below the root; "-" refused
    };
    const std::string outside = (base / "outside" / "x").string();
    // The refused names are reserved directly below the root: "prefs.json" is refused there but
    // passes inside "a". Whole names count, so "billing", "users" and "prefs.jsonx" pass, while a
    // dot and a suffix after "prefs.json" do not. The "nothing/.." cases step through a folder
    // that does not exist and must still be seen to end in "bill", directly or through the link
    // "l".
    const Case cases[] = {
        {"", "-"},
        {"a\0b"s, "-"},
        {"a\\b", "-"},
        {"a/b.png", "/a/b.png"},
        {"new/deeper/c.jpg", "/new/deeper/c.jpg"},
        {"a/", "/a"},
        {root + "/a/abs.png", "/a/abs.png"},
        {root, ""},
        {".", ""},
        {"../x", "-"},
        {"a/../../x", "-"},
        {outside, "-"},
        {"/x.png", "-"},
        {"away/x", "-"},
        {"bill", "-"},
        {"bill/x", "-"},
        {"./bill/x", "-"},
        {"a/../bill/x", "-"},
        {"nothing/../bill/x", "-"},
        {"nothing/../l/x", "-"},
        {"l/x", "-"},
        {root + "/bill/x", "-"},
        {"user", "-"},
        {"user/acct.txt", "-"},
        {"user/receipt.key", "-"},
        {"a/../user/x.png", "-"},
        {"prefs.json", "-"},
        {"prefs.json.corrupt", "-"},
        {"prefs.json.Ab12Cd", "-"},
        {"a/prefs.json", "/a/prefs.json"},
        {"prefs.jsonx", "/prefs.jsonx"},
        {"billing/x", "/billing/x"},
        {"users", "/users"},
    };
    // Results are compared with the canonical root, since the temporary folder may itself be
    // reached through a link.
    const std::string canonicalRoot = fs::canonical(root).string();
    for (const Case& c : cases) {
        std::string out = "unchanged";
        const bool ok = PathCheck::ResolveScriptPath(c.path, root, out);
        if (c.expected == "-") {
            EXPECT_FALSE(ok) << c.path << " -> " << out;
            EXPECT_EQ(out, "unchanged") << c.path;
        } else {
            EXPECT_TRUE(ok) << c.path;
            EXPECT_EQ(out, canonicalRoot + c.expected) << c.path;
        }
    }
    // The root is read canonically too: given through a link, or with a trailing separator.
    fs::create_directory_symlink(base / "data", base / "link-to-data");
    std::string out;
    EXPECT_TRUE(PathCheck::ResolveScriptPath("a/b", (base / "link-to-data/").string(), out));
    EXPECT_EQ(out, canonicalRoot + "/a/b");
    // Naming the root through a link must not open the reserved folder.
    EXPECT_FALSE(PathCheck::ResolveScriptPath("bill/x", (base / "link-to-data").string(), out));
}

}  // namespace
