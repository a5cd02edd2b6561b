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

using quillon::Encrypt;
using quillon::LocalSave;
using quillon::PalderSave;
using savetest::ReadBytes;
using savetest::WriteBytes;

// A save file as the scrambler writes it: the mode byte, then the scrambled text.
std::string Scrambled(const std::string& text) {
    std::vector<uint8_t> bytes;
    const uint8_t mode = Encrypt::EncryptString(text, bytes);
    return std::string(1, static_cast<char>(mode)) + std::string(bytes.begin(), bytes.end());
}

std::string Unscrambled(const std::string& file) {
    std::vector<uint8_t> bytes(file.begin(), file.end());
    std::string text;
    Encrypt::DecryptString(bytes, text);
    return text;
}

class LocalSaveTest : public hosttest::HostTest, public savetest::SaveFolder {
protected:
    void SetUp() override {
        HostTest::SetUp();
        Open();
        StartHost();
    }
    void TearDown() override {
        HostTest::TearDown();
        Close();
    }
    std::string Main() const { return ReadBytes(cfg() / "PalderSave.db"); }
    std::string Tmp() const { return ReadBytes(cfg() / "PalderSaveTmp.db"); }
};

TEST_F(LocalSaveTest, AStoreWritesTwoEqualScrambledFilesMainFirst) {
    ASSERT_EQ(Run(R"(LocalSave.VelkinSaveToJson("x"))"), "");
    EXPECT_EQ(writes, (std::vector<std::string>{"PalderSave.db", "PalderSaveTmp.db"}));
    const std::string file = Main();
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(Tmp(), file);
    EXPECT_LE(static_cast<uint8_t>(file[0]), Encrypt::cMaxModeByte);
    EXPECT_EQ(Unscrambled(file), R"({"LevelSave":"x"})");
    EXPECT_EQ(Eval("select(2, LocalSave.GetVelkinSave())"), "x");
    EXPECT_EQ(Eval("LocalSave.GetUpLoadStream()"), R"({"LevelSave":"x"})");

    // The empty text still makes a JSON text worth writing; a NUL inside a text survives.
    writes.clear();
    ASSERT_EQ(Run(R"(LocalSave.VelkinSaveToJson(""))"), "");
    EXPECT_EQ(writes.size(), 2u);
    EXPECT_EQ(Unscrambled(Tmp()), R"({"LevelSave":""})");
    EXPECT_EQ(Eval("select('#', LocalSave.GetVelkinSave())"), "1");
    EXPECT_EQ(Eval("LocalSave.GetVelkinSave()"), "false");
    ASSERT_EQ(Run("LocalSave.VelkinSaveToJson('a\\0b')"), "");
    EXPECT_EQ(Eval("#select(2, LocalSave.GetVelkinSave())"), "3");
}

TEST_F(LocalSaveTest, TheFirstSceneReadsTheSecondCopyFirstAndFallsBackToTheMainFile) {
    struct Case {
        const char* what;
        std::optional<std::string> tmp, main;
        const char* expected;  // nullptr: nothing was loaded
    } cases[] = {
        {"no files", std::nullopt, std::nullopt, nullptr},
        {"plain JSON", std::nullopt, R"({"LevelSave":"plain"})", "plain"},
        {"second copy wins", Scrambled(R"({"LevelSave":"tmp"})"), Scrambled(R"({"LevelSave":"main"})"), "tmp"},
        {"no second copy", std::nullopt, Scrambled(R"({"LevelSave":"main"})"), "main"},
        {"garbled second copy", std::string("\x07garbage"), Scrambled(R"({"LevelSave":"main"})"), "main"},
        {"empty second copy", std::string(), Scrambled(R"({"LevelSave":"main"})"), "main"},
        {"not a string", Scrambled(R"({"LevelSave":5})"), Scrambled(R"({"LevelSave":"main"})"), "main"},
        {"both bad", Scrambled("[1"), std::string("{"), nullptr},
    };
    for (const Case& c : cases) {
        Fresh();
        savetest::fs::remove_all(cfg());
        if (c.tmp) WriteBytes(cfg() / "PalderSaveTmp.db", *c.tmp);
        if (c.main) WriteBytes(cfg() / "PalderSave.db", *c.main);
        testsupport::LogCapture log;
        LocalSave::OnBeginScene();
        EXPECT_TRUE(LocalSave::mArchiveIsLoaded) << c.what;
        if (c.expected) {
            EXPECT_EQ(Eval("select(2, LocalSave.GetVelkinSave())"), c.expected) << c.what << "\n" << log.Dump();
        } else {
            EXPECT_EQ(Eval("select('#', LocalSave.GetVelkinSave())"), "1") << c.what;
        }
    }
    EXPECT_TRUE(writes.empty()) << "loading writes nothing";
}

TEST_F(LocalSaveTest, OnlyTheFirstSceneStartReads) {
    ASSERT_EQ(Run("LocalSave.ClickToSyncGameLogic()"), "");
    EXPECT_FALSE(LocalSave::mArchiveIsLoaded) << "nothing to sync before the save was read";
    WriteBytes(cfg() / "PalderSave.db", R"({"LevelSave":"first"})");
    LocalSave::OnBeginScene();
    EXPECT_EQ(LocalSave::mPalderSave, PalderSave::GetInstance());
    WriteBytes(cfg() / "PalderSave.db", R"({"LevelSave":"second"})");
    LocalSave::OnBeginScene();
    EXPECT_EQ(PalderSave::GetInstance()->mVelkinSave, "first");

    // Once read, the text lives in memory.
    savetest::fs::remove_all(cfg());
    EXPECT_EQ(Eval("select(2, LocalSave.GetVelkinSave())"), "first");
}

TEST_F(LocalSaveTest, SyncLoadDataStreamChangesOnlyTheTextInMemory) {
    PalderSave::GetInstance()->mVelkinSave = "kept";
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
        lua_pushstring(L, c.text);
        lua_setglobal(L, "text");
        EXPECT_EQ(Eval("LocalSave.SyncLoadDataStream(text)"), c.result ? "true" : "false") << c.text;
        EXPECT_EQ(PalderSave::GetInstance()->mVelkinSave, c.after) << c.text;
        EXPECT_EQ(log.Count("Sync, PalderSave error : "), c.logged ? 1 : 0) << c.text << "\n" << log.Dump();
    }
    EXPECT_TRUE(writes.empty());
    EXPECT_FALSE(savetest::fs::exists(cfg()));
}

TEST_F(LocalSaveTest, AKilledWriteLeavesTheFilesWhole) {
    LocalSave::DoVelkinSave("old");
    const std::string old = Main();

    // The main file dies: both files stay old, and the second copy is not even tried.
    kill = "PalderSave.db";
    writes.clear();
    testsupport::LogCapture log;
    LocalSave::DoVelkinSave("new");
    EXPECT_EQ(log.Count("PalderSave error : "), 1) << log.Dump();
    EXPECT_EQ(writes, std::vector<std::string>{"PalderSave.db"});
    EXPECT_EQ(Main(), old);
    EXPECT_EQ(Tmp(), old);

    // The second copy dies: each file holds one whole save.
    kill = "PalderSaveTmp.db";
    LocalSave::DoVelkinSave("new");
    EXPECT_EQ(Unscrambled(Main()), R"({"LevelSave":"new"})");
    EXPECT_EQ(Unscrambled(Tmp()), R"({"LevelSave":"old"})");
    EXPECT_EQ(PalderSave::GetInstance()->mVelkinSave, "new");
}

}  // namespace
