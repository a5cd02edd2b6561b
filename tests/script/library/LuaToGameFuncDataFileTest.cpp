/*
 * Calls the Lua functions that save, load, find and delete files in the data folder, then checks
 * on disk what they did. Names are relative to that folder or absolute paths inside it; one that
 * leads out, or to the preferences, receipts or account files, is refused. Refusal takes two
 * forms: functions that save, load or delete raise a short error, whereas those that look for
 * files or make folders return false.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "content/AssetBundleUri.h"
#include "engine/Application.h"
#include "script/runtime/ScriptCases.h"
#include "support/LogCapture.h"

namespace hosttest {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// A started host whose persistent data folder is `data` (with the preferences, a receipt
// and an account file in it, as on a device), beside a folder `outside` of the test's
// own. D is the data folder's path for scripts, O the outside folder's.
class LuaToGameFuncDataFileTest : public ScriptCaseTest {
protected:
    // The kept files are written with Put, not through Lua, because the script functions refuse
    // those names. D and O come last, since Run needs the host that the base SetUp started.
    void SetUp() override {
        ScriptCaseTest::SetUp();
        previous = engine::Application::persistentDataPath();
        data = dir / "data";
        outside = dir / "outside";
        fs::create_directories(data);
        fs::create_directories(outside);
        engine::Application::set_persistentDataPath(data.string());
        quillon::AssetBundleUri::Reset();
        Put(data / "prefs.json", "{}");
        Put(data / "bill" / "b.x", "receipt");
        Put(data / "user" / "acct.txt", "account");
        Put(outside / "secret.txt", "outside");
        ASSERT_EQ(Run("D = '" + data.string() + "' O = '" + outside.string() + "'"), "");
    }
    // The data path is static, so without this a later test could go on using this test's folder.
    void TearDown() override {
        engine::Application::set_persistentDataPath(previous);
        quillon::AssetBundleUri::Reset();
        ScriptCaseTest::TearDown();
    }

    // Parent folders are made first, since ofstream does not create them. The stream is a
    // temporary that closes at the end of the statement, so the file is complete when Put returns.
    static void Put(const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    // A file that cannot be opened reads as an empty string, so expecting "" would not tell a
    // missing file from an empty one.
    static std::string Read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static std::set<std::string> Names(const fs::path& folder) {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
        return names;
    }
    // The error text of calling Quillon.<call>, or "ok: <first result>".
    std::string Call(const std::string& call) {
        // The inner function runs under pcall, so a raised error comes back as its bare text and a
        // normal return gets the `ok: ` prefix. A load that returns `inside` gives `ok: inside`; a
        // refused name gives `bad file name`.
        return Eval("(function() local ok, r = pcall(function() return Quillon." + call +
                    " end) return ok and 'ok: ' .. tostring(r) or r end)()");
    }

    std::string previous;
    fs::path data;
    fs::path outside;
};

TEST_F(LuaToGameFuncDataFileTest, PlainAndScrambledTextsRoundTripExactly) {
    // B lists the bytes of a text as decimal numbers. \195\169 is the two-byte UTF-8 form of é and
    // has to come back byte for byte, as does the zero byte in `a\0b`. An empty scrambled text is
    // saved as an empty file without a mode byte, and loading it gives false, the same answer as
    // for a missing file.
    ExpectCases({
        {"Quillon.SaveDataText('d/x.txt', 'h\\195\\169')", "true"},
        {"B(Quillon.LoadDataText('d/x.txt'))", "104,195,169"},
        {"Quillon.SaveDataText('d/n.txt', 12)", "true"},
        {"Quillon.LoadDataText('d/n.txt')", "12"},
        {"Quillon.LoadDataText('d/missing.txt')", "false"},
        {"Quillon.SaveEncryptDataText('e/t.dat', 'h\\195\\169 there')", "true"},
        {"B(Quillon.LoadEncryptDataText('e/t.dat'))", "104,195,169,32,116,104,101,114,101"},
        // A third argument is not read: the file is under the data folder all the same.
        {"Quillon.SaveEncryptDataText('e/abs.dat', 'x', true)", "true"},
        {"Quillon.LoadEncryptDataText('e/abs.dat')", "x"},
        {"Quillon.SaveEncryptDataText('e/nul.dat', 'a\\0b')", "true"},
        {"B(Quillon.LoadEncryptDataText('e/nul.dat'))", "97,0,98"},
        {"Quillon.SaveEncryptDataText('e/empty.dat', '')", "true"},
        {"Quillon.LoadEncryptDataText('e/empty.dat')", "false"},
        {"Quillon.LoadEncryptDataText('e/missing.dat')", "false"},
    });
    EXPECT_EQ(Read(data / "d" / "n.txt"), "12");
    EXPECT_EQ(fs::file_size(data / "e" / "empty.dat"), 0u);
    // The mode byte, then one scrambled byte per byte of text.
    EXPECT_EQ(fs::file_size(data / "e" / "t.dat"), 1u + 9u);
    // The 9 bytes are 1 for h, 2 for é and 6 for the rest. The mode byte is skipped here, as it
    // would make the two texts differ even if nothing were scrambled.
    EXPECT_NE(Read(data / "e" / "t.dat").substr(1), "h\xC3\xA9 there");

    struct Error {
        const char* call;
        const char* text;
    };
    // Texts are compared whole: the trailing space belongs to LoadDataText's error, and
    // LoadEncryptDataText has none. A missing name counts like an empty one.
    const Error errors[] = {
        {"SaveDataText('', 'a')", "bad file name"},
        {"SaveDataText(nil, 'a')", "bad file name"},
        {"SaveDataText('d/t.txt', {})", "param is not a text"},
        {"SaveDataText('d/t.txt')", "param is not a text"},
        {"LoadDataText('')", "bad file name "},
        {"LoadDataText()", "bad file name "},
        {"SaveEncryptDataText('', 'a')", "bad file name"},
        {"SaveEncryptDataText('e/t.dat', true)", "param is not a text"},
        {"LoadEncryptDataText('')", "bad file name"},
        {"DeleteFile('')", "bad file name"},
        {"DeleteFileByType('', '.txt')", "bad directory name"},
        {"DeleteFileByType('d', '')", "bad file type"},
    };
    for (const Error& e : errors) EXPECT_EQ(Call(e.call), e.text) << e.call;
    EXPECT_FALSE(fs::exists(data / "d" / "t.txt"));
}

TEST_F(LuaToGameFuncDataFileTest, FoldersAndDeletes) {
    // The names give two matches, the same extension in capitals, another extension, and a match
    // one folder down; deleting `.txt` from `d` may take only the first two.
    for (const char* name : {"a.txt", "b.txt", "A.TXT", "keep.json", "sub/c.txt"}) Put(data / "d" / name, "x");
    testsupport::LogCapture log;
    // The order matters: the second DeleteFile of keep.json is false because the first took it.
    // VerifyDir makes the whole path, VerifyFileDir only the folder of the named file.
    // DeleteFileByType makes a missing folder and answers true, and DeleteFile does not take a
    // folder.
    ExpectCases({
        {"Quillon.IsFileExists('')", "false"},
        {"Quillon.IsFileExists('d/a.txt')", "true"},
        {"Quillon.IsFileExists('d/sub')", "false"},
        {"Quillon.IsDir('d/sub')", "true"},
        {"Quillon.IsDir('')", "false"},
        {"Quillon.VerifyDir('')", "false"},
        {"Quillon.VerifyFileDir('')", "false"},
        {"Quillon.VerifyDir('v/w')", "true"},
        {"Quillon.VerifyFileDir(D .. '/q/r.txt')", "true"},
        {"Quillon.DeleteFileByType('d', '.txt')", "true"},
        {"Quillon.DeleteFileByType('made/here', '.txt')", "true"},
        {"Quillon.DeleteFile('d/keep.json')", "true"},
        {"Quillon.DeleteFile('d/keep.json')", "false"},
        {"Quillon.DeleteFile('d/sub')", "false"},
    });
    EXPECT_TRUE(fs::is_directory(data / "v" / "w"));
    EXPECT_TRUE(fs::is_directory(data / "q"));
    EXPECT_FALSE(fs::exists(data / "q" / "r.txt"));
    EXPECT_TRUE(fs::is_directory(data / "made" / "here"));
    EXPECT_EQ(Names(data / "d"), (std::set<std::string>{"A.TXT", "sub"}));
    EXPECT_TRUE(fs::exists(data / "d" / "sub" / "c.txt"));
    // The log names the resolved path, so the expected one is resolved too; otherwise a symbolic
    // link on the way to the test folder would make them differ.
    const std::string folder = fs::canonical(data / "d").string();
    EXPECT_TRUE(log.Has("DeleteFileByType:" + folder + "/a.txt")) << log.Dump();
    EXPECT_TRUE(log.Has("DeleteFileByType:" + folder + "/b.txt"));
    EXPECT_EQ(log.Count("DeleteFileByType:"), 2);
}

TEST_F(LuaToGameFuncDataFileTest, NamesStayInsideTheDataFolderAndAwayFromItsKeptFiles) {
    Put(data / "in.txt", "inside");
    Put(data / "x", "relative");
    Put(data / "other.json", "{}");
    const std::string secret = (outside / "secret.txt").string();
    struct Case {
        const char* call;
        const char* expected;
    };
    // Names are judged after `.` and `..` are resolved: `a/../bill/x` counts as `bill/x`. The
    // extra argument changes nothing: with true, a path under O is still refused and one under D
    // is read, and with 0 a relative name works as usual. prefs.json.tmp is kept from scripts like
    // prefs.json itself.
    const Case cases[] = {
        {"SaveDataText('../x', 'a')", "bad file name"},
        {"SaveDataText('../outside/secret.txt', 'a')", "bad file name"},
        {"LoadDataText(O .. '/secret.txt', true)", "bad file name "},
        {"LoadEncryptDataText(O .. '/secret.txt', true)", "bad file name"},
        {"DeleteFile(O .. '/secret.txt', true)", "bad file name"},
        {"DeleteFileByType(O, '.txt', true)", "bad directory name"},
        {"IsFileExists('../outside/secret.txt')", "ok: false"},
        {"LoadDataText(D .. '/in.txt', true)", "ok: inside"},
        {"LoadDataText('x', 0)", "ok: relative"},
        {"LoadDataText('prefs.json')", "bad file name "},
        {"LoadDataText('./prefs.json')", "bad file name "},
        {"SaveDataText('prefs.json.tmp', 'a')", "bad file name"},
        {"SaveDataText('bill/x', 'a')", "bad file name"},
        {"SaveDataText('a/../bill/x', 'a')", "bad file name"},
        {"SaveEncryptDataText('user/acct.txt', 'a')", "bad file name"},
        {"DeleteFile('./user/acct.txt')", "bad file name"},
        {"DeleteFileByType('bill', '.x')", "bad directory name"},
        {"IsFileExists('bill/b.x')", "ok: false"},
        {"IsDir('user')", "ok: false"},
        {"VerifyDir('bill/new')", "ok: false"},
        {"VerifyFileDir(D .. '/user/new/f.txt')", "ok: false"},
        {"DeleteFileByType('.', '.json')", "ok: true"},
    };
    testsupport::LogCapture log;
    for (const Case& c : cases) EXPECT_EQ(Call(c.call), c.expected) << c.call;

    EXPECT_EQ(Read(outside / "secret.txt"), "outside");
    // `../x` seen from the data folder is `x` beside it, which is where the refused save would
    // have landed.
    EXPECT_FALSE(fs::exists(dir / "x"));
    EXPECT_EQ(Read(data / "prefs.json"), "{}");
    EXPECT_FALSE(fs::exists(data / "prefs.json.tmp"));
    EXPECT_FALSE(fs::exists(data / "bill" / "x"));
    EXPECT_FALSE(fs::exists(data / "bill" / "new"));
    EXPECT_FALSE(fs::exists(data / "user" / "new"));
    // The refused `a/../bill/x` must not leave its first folder behind.
    EXPECT_FALSE(fs::exists(data / "a"));
    EXPECT_EQ(Read(data / "bill" / "b.x"), "receipt");
    EXPECT_EQ(Read(data / "user" / "acct.txt"), "account");
    // The walk of the data folder itself kept the preferences, with a line, and took the rest.
    EXPECT_FALSE(fs::exists(data / "other.json"));
    EXPECT_TRUE(log.Has("DeleteFileByType: kept " + fs::canonical(data).string() + "/prefs.json")) << log.Dump();
}

TEST_F(LuaToGameFuncDataFileTest, AFailedWriteRaisesAndLeavesWhatWasThere) {
    // A folder already holds the name `target`, so a file cannot be put there and the save has to
    // fail.
    Put(data / "target" / "inside.txt", "old");
    const std::set<std::string> before = Names(data);
    const std::string error = Call("SaveDataText('target', 'new')");
    EXPECT_THAT(error, StartsWith("fail save file " + fs::canonical(data / "target").string() + " : ")) << error;
    // The message must be longer than its fixed words, the path and the 3 characters of ` : `, so
    // some reason follows them.
    EXPECT_GT(error.size(), std::string("fail save file ").size() + (data / "target").string().size() + 3);
    const std::string scrambled = Call("SaveEncryptDataText('target', 'new')");
    EXPECT_THAT(scrambled, StartsWith("fail save file ")) << scrambled;
    EXPECT_TRUE(fs::is_directory(data / "target"));
    EXPECT_EQ(Read(data / "target" / "inside.txt"), "old");
    EXPECT_EQ(Names(data), before) << "no temporary file is left beside it";

    // An existing file that is rewritten is replaced whole.
    Put(data / "f.txt", "old text");
    // The new text is shorter than the old one: writing over its start without cutting the file
    // would leave `new text`.
    EXPECT_EQ(Call("SaveDataText('f.txt', 'new')"), "ok: true");
    EXPECT_EQ(Read(data / "f.txt"), "new");
}

}  // namespace
}  // namespace hosttest
