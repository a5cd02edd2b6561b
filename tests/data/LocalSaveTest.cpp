/*
 * Drives the level save from Lua and from C++: a store puts one text into PalderSave and writes it
 * as scrambled JSON to PalderSave.db and then to PalderSaveTmp.db. The first scene start reads it
 * back, trying the main file before the second copy, and later requests are served from memory. A
 * file that cannot be decoded is kept aside before a store replaces it, while one that cannot be
 * opened holds off storing until a read succeeds. The fixture joins a script host with a save
 * folder whose writes list and kill name let tests watch or break the disk side; Fresh() separates
 * the runs played within one test.
 */
#include "data/LocalSave.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/Encrypt.h"
#include "data/PalderSave.h"
#include "data/SaveFixture.h"
#include "script/runtime/HostFixture.h"
#include "support/LogCapture.h"

namespace {

using namespace std::string_literals;
using quillon::Encrypt;
using quillon::LocalSave;
using quillon::PalderSave;
using savetest::ReadBytes;
using savetest::WriteBytes;

// A save file as the scrambler writes it: the mode byte, then the scrambled text.
std::string Scrambled(const std::string& text) {
    std::vector<uint8_t> bytes;
    // The mode byte comes back as the return value and is not part of bytes, so it has to be put
    // in front by hand.
    const uint8_t mode = Encrypt::EncryptString(text, bytes);
    return std::string(1, static_cast<char>(mode)) + std::string(bytes.begin(), bytes.end());
}

std::string Unscrambled(const std::string& file) {
    // Decoding takes the whole file, mode byte included, unlike encoding, which hands that byte
    // over separately.
    std::vector<uint8_t> bytes(file.begin(), file.end());
    std::string text;
    Encrypt::DecryptString(bytes, text);
    return text;
}

class LocalSaveTest : public hosttest::HostTest, public savetest::SaveFolder {
protected:
    // The save folder is opened before the host starts, so scripts find it in place.
    void SetUp() override {
        HostTest::SetUp();
        Open();
        StartHost();
    }
    // The host goes down first and the folder closes last, so the folder outlives the scripts that
    // use it.
    void TearDown() override {
        HostTest::TearDown();
        Close();
    }
    std::string Main() const { return ReadBytes(cfg() / "PalderSave.db"); }
    std::string Tmp() const { return ReadBytes(cfg() / "PalderSaveTmp.db"); }
};

TEST_F(LocalSaveTest, AStoreWritesTwoEqualScrambledFilesMainFirst) {
    // Run gives back the script's error text, so an empty string means that it ran through.
    ASSERT_EQ(Run(R"(LocalSave.VelkinSaveToJson("x"))"), "");
    EXPECT_EQ(writes, (std::vector<std::string>{"PalderSave.db", "PalderSaveTmp.db"}));
    const std::string file = Main();
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(Tmp(), file);
    // The file is checked by the range of its mode byte and by unscrambling it, not against fixed
    // bytes.
    EXPECT_LE(static_cast<uint8_t>(file[0]), Encrypt::cMaxModeByte);
    EXPECT_EQ(Unscrambled(file), R"({"LevelSave":"x"})");
    // GetVelkinSave returns a flag and then the text; select(2, ...) picks the text.
    EXPECT_EQ(Eval("select(2, LocalSave.GetVelkinSave())"), "x");
    EXPECT_EQ(Eval("LocalSave.GetUpLoadStream()"), R"({"LevelSave":"x"})");

    // The empty text still makes a JSON text worth writing; a NUL inside a text survives.
    writes.clear();
    ASSERT_EQ(Run(R"(LocalSave.VelkinSaveToJson(""))"), "");
    EXPECT_EQ(writes.size(), 2u);
    EXPECT_EQ(Unscrambled(Tmp()), R"({"LevelSave":""})");
    // With an empty text the flag false comes back alone, without a second value. select('#', ...)
    // counts the results, which would reveal a trailing nil.
    EXPECT_EQ(Eval("select('#', LocalSave.GetVelkinSave())"), "1");
    EXPECT_EQ(Eval("LocalSave.GetVelkinSave()"), "false");
    ASSERT_EQ(Run("LocalSave.VelkinSaveToJson('a\\0b')"), "");
    // Lua counts a, NUL and b as 3, so the text was not cut at the NUL.
    EXPECT_EQ(Eval("#select(2, LocalSave.GetVelkinSave())"), "3");
}

TEST_F(LocalSaveTest, TheFirstSceneReadsTheMainFileFirstAndFallsBackToTheSecondCopy) {
    // The cases with a NUL pass a length because the literal would otherwise end there. 19 covers
    // the 17 bytes of JSON, the NUL and one byte of rubbish after it. In the last case the NUL is
    // byte 14 of 18, so only the 13 bytes up to the colon count, which is no JSON, and the second
    // copy is used.
    struct Case {
        const char* what;
        // nullopt makes no file at all, while an empty string makes a file of zero bytes.
        std::optional<std::string> main, tmp;
        const char* expected;  // nullptr: nothing was loaded
    } cases[] = {
        {"no files", std::nullopt, std::nullopt, nullptr},
        {"plain JSON", R"({"LevelSave":"plain"})", std::nullopt, "plain"},
        // A kill between the two renames leaves the newer save in the main file.
        {"main file wins", Scrambled(R"({"LevelSave":"main"})"), Scrambled(R"({"LevelSave":"tmp"})"), "main"},
        {"no main file", std::nullopt, Scrambled(R"({"LevelSave":"tmp"})"), "tmp"},
        {"garbled main file", std::string("\x07garbage"), Scrambled(R"({"LevelSave":"tmp"})"), "tmp"},
        {"empty main file", std::string(), Scrambled(R"({"LevelSave":"tmp"})"), "tmp"},
        {"not a string", Scrambled(R"({"LevelSave":5})"), Scrambled(R"({"LevelSave":"tmp"})"), "tmp"},
        {"both bad", std::string("{"), Scrambled("[1"), nullptr},
        // One rule for both forms: the text ends at its first NUL.
        {"plain, NUL", std::string("{\"LevelSave\":\"p\"}\0\xff\xfe", 19), std::nullopt, "p"},
        {"scrambled, NUL", Scrambled(std::string("{\"LevelSave\":\"s\"}\0\xff\xfe", 19)), std::nullopt, "s"},
        {"scrambled, NUL inside", Scrambled(std::string("{\"LevelSave\":\0\"s\"}", 18)), Scrambled(R"({"LevelSave":"tmp"})"), "tmp"},
    };
    for (const Case& c : cases) {
        // Without a new run, OnBeginScene would read in the first round only.
        Fresh();
        savetest::fs::remove_all(cfg());
        if (c.main) WriteBytes(cfg() / "PalderSave.db", *c.main);
        if (c.tmp) WriteBytes(cfg() / "PalderSaveTmp.db", *c.tmp);
        testsupport::LogCapture log;
        LocalSave::OnBeginScene();
        // The flag says that loading was attempted: it is set even when neither file gave a save.
        EXPECT_TRUE(LocalSave::mArchiveIsLoaded) << c.what;
        if (c.expected) {
            EXPECT_EQ(Eval("select(2, LocalSave.GetVelkinSave())"), c.expected) << c.what << "\n" << log.Dump();
        } else {
            EXPECT_EQ(Eval("select('#', LocalSave.GetVelkinSave())"), "1") << c.what;
        }
    }
    EXPECT_TRUE(writes.empty()) << "loading writes nothing";
}

TEST_F(LocalSaveTest, AFileThatCannotBeDecodedIsKeptAsideBeforeAStoreReplacesIt) {
    const std::string good = Scrambled(R"({"LevelSave":"level-56"})");
    struct Case {
        const char* what;
        // Puts something unusable at the main file's path: garbled bytes, a folder, or a file too
        // large to be read.
        void (*make)(const savetest::fs::path& file);
        bool tmpGood;  // the second copy holds level-56
    } cases[] = {
        {"garbled", [](const savetest::fs::path& f) { WriteBytes(f, "\x07level-57-progress"); }, true},
        {"a folder", [](const savetest::fs::path& f) { savetest::fs::create_directories(f / "x"); }, true},
        {"1 GiB", [](const savetest::fs::path& f) { savetest::WriteSparse(f, uintmax_t{1} << 30); }, true},
        {"both garbled", [](const savetest::fs::path& f) { WriteBytes(f, "\x07level-57-progress"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        savetest::fs::remove_all(cfg());
        const savetest::fs::path main = cfg() / "PalderSave.db", tmp = cfg() / "PalderSaveTmp.db";
        c.make(main);
        WriteBytes(tmp, c.tmpGood ? good : "\x07level-56-progress");
        // Type and size are noted now because the store below moves the original away. A folder
        // counts as size 0, which skips the size check.
        const auto type = savetest::fs::status(main).type();
        const uintmax_t size = type == savetest::fs::file_type::regular ? savetest::fs::file_size(main) : 0;
        testsupport::LogCapture log;
        LocalSave::OnBeginScene();
        EXPECT_EQ(PalderSave::GetInstance()->mVelkinSave, c.tmpGood ? "level-56" : "");
        // Loading alone saves nothing; the bad file is dealt with by the first store.
        EXPECT_TRUE(writes.empty());

        ASSERT_EQ(Run(R"(LocalSave.VelkinSaveToJson("level-1-fresh"))"), "");
        // Whatever stood at the path is moved as it is, so a folder stays a folder.
        EXPECT_EQ(savetest::fs::status(cfg() / "PalderSave.db.corrupt").type(), type);
        if (size > 0) {
            EXPECT_EQ(savetest::fs::file_size(cfg() / "PalderSave.db.corrupt"), size);
        }
        EXPECT_EQ(log.Count("PalderSave.db could not be read and is kept aside as "), 1) << log.Dump();
        // A copy that could be read is simply replaced; the second file is kept aside only in the
        // case where it was garbled too.
        EXPECT_EQ(savetest::fs::exists(cfg() / "PalderSaveTmp.db.corrupt"), !c.tmpGood);
        EXPECT_EQ(Unscrambled(Main()), R"({"LevelSave":"level-1-fresh"})");
        EXPECT_EQ(Tmp(), Main());

        // Once: the next store keeps nothing more aside.
        const std::string kept = savetest::fs::is_regular_file(cfg() / "PalderSave.db.corrupt") && size < 4096
                                     ? ReadBytes(cfg() / "PalderSave.db.corrupt")
                                     : std::string();
        log.Clear();
        ASSERT_EQ(Run(R"(LocalSave.VelkinSaveToJson("level-2"))"), "");
        EXPECT_FALSE(log.Has("kept aside")) << log.Dump();
        // kept is empty for the folder and for the 1 GiB file, which is not read back into memory.
        // Those two cases rest on the log check above.
        if (!kept.empty()) {
            EXPECT_EQ(ReadBytes(cfg() / "PalderSave.db.corrupt"), kept);
        }
        EXPECT_EQ(Unscrambled(Tmp()), R"({"LevelSave":"level-2"})");
        // The next round expects an empty list after loading.
        writes.clear();
    }
}

TEST_F(LocalSaveTest, AReadErrorHoldsOffEveryStoreOfTheRun) {
    LocalSave::DoVelkinSave("level-57-progress");
    const std::string saved = Main();
    // The save on disk is good; the new run just fails to open it.
    Fresh();
    testsupport::LogCapture log;
    savetest::WithoutDescriptors([] { LocalSave::OnBeginScene(); });
    // One line for each of the two copies.
    EXPECT_EQ(log.Count("PalderSave error : cannot open "), 2) << log.Dump();
    EXPECT_EQ(Eval("LocalSave.GetVelkinSave()"), "false");

    // Two stores, to show that the first refusal does not lift the hold.
    for (const char* text : {"level-1-fresh", "level-2-fresh"}) {
        log.Clear();
        ASSERT_EQ(Run("LocalSave.VelkinSaveToJson('"s + text + "')"), "");
        EXPECT_EQ(log.Count("PalderSave error : not saved: "), 1) << log.Dump();
        EXPECT_EQ(Main(), saved);
        EXPECT_EQ(Tmp(), saved);
    }
    // Nothing was found damaged, so nothing may be moved away either.
    EXPECT_FALSE(savetest::fs::exists(cfg() / "PalderSave.db.corrupt"));

    // A read that gets through lifts the hold.
    PalderSave::GetInstance()->Read();
    // Read was called directly because OnBeginScene has already used up its one read in this run.
    EXPECT_EQ(PalderSave::GetInstance()->mVelkinSave, "level-57-progress");
    LocalSave::DoVelkinSave("level-58");
    EXPECT_EQ(Unscrambled(Main()), R"({"LevelSave":"level-58"})");
}

TEST_F(LocalSaveTest, TextThatIsNotUtf8IsStoredReplacedWithOneWarning) {
    testsupport::LogCapture log;
    ASSERT_EQ(Run(R"(LocalSave.VelkinSaveToJson("ab\255cd\254\253ef"))"), "");  // 9 bytes, 3 not UTF-8
    EXPECT_EQ(log.Count("PalderSave.db: 3 bytes that are not UTF-8 are stored as U+FFFD"), 1) << log.Dump();
    // A store writes two files but warns once.
    EXPECT_EQ(log.lines().size(), 1u) << log.Dump();
    Fresh();
    LocalSave::OnBeginScene();
    // Each bad byte becomes its own U+FFFD, so the neighbours \254\253 give two. The literals are
    // split because c, d, e and f would be taken as hex digits.
    EXPECT_EQ(PalderSave::GetInstance()->mVelkinSave, "ab\xEF\xBF\xBD" "cd\xEF\xBF\xBD\xEF\xBF\xBD" "ef");

    log.Clear();
    // The bytes 195 and 169 are C3 A9, a valid two-byte character, so there is nothing to replace.
    ASSERT_EQ(Run(R"(LocalSave.VelkinSaveToJson("caf\195\169"))"), "");
    EXPECT_TRUE(log.lines().empty()) << log.Dump();
}

TEST_F(LocalSaveTest, ALinkPlantedInTheSaveFolderRedirectsNoStore) {
    const savetest::fs::path outside = SaveFolder::dir / "outside.txt";
    WriteBytes(outside, "untouched");
    WriteBytes(cfg() / "PalderSave.db", Scrambled(R"({"LevelSave":"old"})"));
    // Links stand at both temporary names and at the second copy itself. A store that wrote
    // through one of them would change outside.txt.
    for (const char* name : {"PalderSave.db.tmp", "PalderSaveTmp.db.tmp", "PalderSaveTmp.db"}) {
        savetest::fs::create_symlink(outside, cfg() / name);
    }
    LocalSave::DoVelkinSave("new");
    EXPECT_EQ(ReadBytes(outside), "untouched");
    EXPECT_EQ(Unscrambled(Main()), R"({"LevelSave":"new"})");
    EXPECT_EQ(Tmp(), Main());
    // The link was replaced by a regular file instead of being followed.
    EXPECT_FALSE(savetest::fs::is_symlink(cfg() / "PalderSaveTmp.db"));
}

TEST_F(LocalSaveTest, OnlyTheFirstSceneStartReads) {
    // Syncing before the first scene start must not mark the save as loaded, or the real read
    // would be skipped.
    ASSERT_EQ(Run("LocalSave.ClickToSyncGameLogic()"), "");
    EXPECT_FALSE(LocalSave::mArchiveIsLoaded) << "nothing to sync before the save was read";
    WriteBytes(cfg() / "PalderSave.db", R"({"LevelSave":"first"})");
    LocalSave::OnBeginScene();
    EXPECT_EQ(LocalSave::mPalderSave, PalderSave::GetInstance());
    WriteBytes(cfg() / "PalderSave.db", R"({"LevelSave":"second"})");
    // The file now says "second", but reading again would overwrite the text in memory with the
    // one on disk.
    LocalSave::OnBeginScene();
    EXPECT_EQ(PalderSave::GetInstance()->mVelkinSave, "first");

    // Once read, the text lives in memory.
    savetest::fs::remove_all(cfg());
    EXPECT_EQ(Eval("select(2, LocalSave.GetVelkinSave())"), "first");
}

TEST_F(LocalSaveTest, SyncLoadDataStreamChangesOnlyTheTextInMemory) {
    PalderSave::GetInstance()->mVelkinSave = "kept";
    // An object without a usable member, either absent or null, succeeds and changes nothing. A
    // bare null fails silently, while a wrong type, an array or broken text fails with one log
    // line.
    struct Case {
        const char* text;
        bool result;
        const char* after;
        bool logged;
    } cases[] = {
        {"{}", true, "kept", false},
        {R"({"LevelSave":null})", true, "kept", false},
        {R"({"LevelSave":5})", false, "kept", true},
        {"null", false, "kept", false},
        {"[1]", false, "kept", true},
        {"{", false, "kept", true},
        {R"({"LevelSave":"new","other":1})", true, "new", false},
    };
    for (const Case& c : cases) {
        testsupport::LogCapture log;
        // Passing the text as a global avoids quoting JSON inside Lua source.
        lua_pushstring(L, c.text);
        lua_setglobal(L, "text");
        EXPECT_EQ(Eval("LocalSave.SyncLoadDataStream(text)"), c.result ? "true" : "false") << c.text;
        EXPECT_EQ(PalderSave::GetInstance()->mVelkinSave, c.after) << c.text;
        EXPECT_EQ(log.Count("Sync, PalderSave error : "), c.logged ? 1 : 0) << c.text << "\n" << log.Dump();
    }
    // The sync leaves the disk alone: no file is written and the folder is not even created.
    EXPECT_TRUE(writes.empty());
    EXPECT_FALSE(savetest::fs::exists(cfg()));
}

TEST_F(LocalSaveTest, AKilledWriteLeavesTheFilesWhole) {
    LocalSave::DoVelkinSave("old");
    const std::string old = Main();

    // The main file dies: both files stay old, and the second copy is not even tried.
    kill = "PalderSave.db";
    // Drops the two names left by the store of "old", so the list shows only the next attempt.
    writes.clear();
    testsupport::LogCapture log;
    LocalSave::DoVelkinSave("new");
    EXPECT_EQ(log.Count("PalderSave error : "), 1) << log.Dump();
    // A write that dies is still listed, so a single entry proves that the store stopped after the
    // main file.
    EXPECT_EQ(writes, std::vector<std::string>{"PalderSave.db"});
    EXPECT_EQ(Main(), old);
    EXPECT_EQ(Tmp(), old);

    // The second copy dies: each file holds one whole save.
    kill = "PalderSaveTmp.db";
    // The main file is finished before the second one fails. The next load tries the main file
    // first and therefore finds "new".
    LocalSave::DoVelkinSave("new");
    EXPECT_EQ(Unscrambled(Main()), R"({"LevelSave":"new"})");
    EXPECT_EQ(Unscrambled(Tmp()), R"({"LevelSave":"old"})");
    // The text in memory is kept even though the store did not complete.
    EXPECT_EQ(PalderSave::GetInstance()->mVelkinSave, "new");
}

}  // namespace
