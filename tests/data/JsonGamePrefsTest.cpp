/*
 * Checks how the preferences move between memory and one JSON file: Read merges the file into the
 * fields, Flush writes all six, and guard scopes hold both off until the outermost one closes. The
 * fixture's writes list names the files that were saved, kill names a file whose write is to fail,
 * and cfg() is the folder they live in. A damaged file is kept aside before it is replaced, while
 * a file that could not be opened blocks saving until a read succeeds. A test that plays several
 * runs calls Fresh() before it fetches the instance again.
 */
#include "data/JsonGamePrefs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/SaveFixture.h"
#include "support/LogCapture.h"

namespace {

using quillon::JsonGamePrefs;
using savetest::ReadBytes;
using savetest::WriteBytes;

class JsonGamePrefsTest : public savetest::SaveFixture {
protected:
    std::string File() const { return ReadBytes(cfg() / "JsonGamePrefs.db"); }
    // What writes must equal after exactly one save.
    const std::vector<std::string> once{"JsonGamePrefs.db"};
};

TEST_F(JsonGamePrefsTest, DefaultsUntilTheFirstFlushWhichWritesCompactJsonInFieldOrder) {
    JsonGamePrefs* prefs = JsonGamePrefs::GetInstance();
    EXPECT_EQ(prefs->mConfigUri, (cfg() / "JsonGamePrefs.db").string());
    prefs->Read();
    EXPECT_TRUE(prefs->mEnableMusic && prefs->mEnableSound && prefs->mEnableVoice);
    EXPECT_EQ(prefs->mMusicVolume, 100);
    EXPECT_EQ(prefs->mSoundVolume, 100);
    EXPECT_EQ(prefs->mVoiceVolume, 100);
    EXPECT_TRUE(writes.empty());
    // Reading without a file leaves no trace on disk, not even the folder.
    EXPECT_FALSE(savetest::fs::exists(cfg()));

    prefs->mEnableSound = false;
    prefs->mVoiceVolume = 7;
    // All six fields are written, not just the two that changed.
    prefs->Flush();
    EXPECT_EQ(writes, once);
    EXPECT_EQ(File(),
              R"({"mEnableMusic":true,"mEnableSound":false,"mEnableVoice":true,)"
              R"("mMusicVolume":100,"mSoundVolume":100,"mVoiceVolume":7})");
}

TEST_F(JsonGamePrefsTest, AFileOverwritesOnlyTheFieldsItNames) {
    WriteBytes(cfg() / "JsonGamePrefs.db", R"({"mMusicVolume":30,"unknown":[1]})");
    JsonGamePrefs* prefs = JsonGamePrefs::GetInstance();
    prefs->Read();
    EXPECT_EQ(prefs->mMusicVolume, 30);
    EXPECT_TRUE(prefs->mEnableMusic && prefs->mEnableSound && prefs->mEnableVoice);
    EXPECT_EQ(prefs->mSoundVolume, 100);
    EXPECT_EQ(prefs->mVoiceVolume, 100);
}

TEST_F(JsonGamePrefsTest, AFileThatDoesNotFitIsLoggedAndChangesNothing) {
    // The third text matters most: its valid mSoundVolume comes before the mMusicVolume of a wrong
    // type, so a reader that assigned fields while parsing would leave 20 behind.
    const char* files[] = {"{\"mMusicVolume\":", "[]", R"({"mSoundVolume":20,"mMusicVolume":true})",
                           R"({"mMusicVolume":null})"};
    for (const char* text : files) {
        JsonGamePrefs* prefs = JsonGamePrefs::GetInstance();
        // 55 is neither the default 100 nor the file's 20, so the check below tells an untouched
        // field from a reset one and from a half-applied file.
        prefs->mSoundVolume = 55;
        WriteBytes(cfg() / "JsonGamePrefs.db", text);
        testsupport::LogCapture log;
        prefs->Read();
        EXPECT_EQ(log.Count("UJsonBaseC error : "), 1) << text << "\n" << log.Dump();
        EXPECT_EQ(prefs->mSoundVolume, 55) << text;
        EXPECT_EQ(prefs->mMusicVolume, 100) << text;
    }
}

TEST_F(JsonGamePrefsTest, NothingUnreadReplacesTheFile) {
    const savetest::fs::path file = cfg() / "JsonGamePrefs.db", kept = cfg() / "JsonGamePrefs.db.corrupt";
    // Damaged: kept aside once before the first flush replaces it.
    struct Case {
        const char* what;
        // A lambda without captures converts to this pointer, so each case can make its own file.
        // The last one is 64 * 1048576 + 1 = 67108865 bytes, a single byte over the limit.
        void (*make)(const savetest::fs::path& file);
    } cases[] = {
        {"not JSON", [](const savetest::fs::path& f) { WriteBytes(f, R"({"mMusicVolume":)"); }},
        {"a member of another type", [](const savetest::fs::path& f) { WriteBytes(f, R"({"mMusicVolume":"x"})"); }},
        {"over 64 MiB", [](const savetest::fs::path& f) { savetest::WriteSparse(f, (uintmax_t{64} << 20) + 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        savetest::fs::remove_all(cfg());
        c.make(file);
        // Taken before the flush moves the file away. The size serves to recognise the kept copy
        // without reading 64 MiB back.
        const uintmax_t size = savetest::fs::file_size(file);
        JsonGamePrefs* prefs = JsonGamePrefs::GetInstance();
        testsupport::LogCapture log;
        prefs->Read();
        prefs->mMusicVolume = 40;
        prefs->Flush();
        EXPECT_EQ(savetest::fs::file_size(kept), size);
        EXPECT_EQ(log.Count("JsonGamePrefs.db could not be read and is kept aside as "), 1) << log.Dump();
        EXPECT_NE(File().find(R"("mMusicVolume":40,)"), std::string::npos);
        // Keeping the file aside again would put the small JSON just written over the kept copy,
        // and its size would change.
        prefs->Flush();
        EXPECT_EQ(savetest::fs::file_size(kept), size);
    }

    // A read error: no flush of the run replaces the file until a read gets through.
    Fresh();
    WriteBytes(file, R"({"mMusicVolume":30})");
    JsonGamePrefs* prefs = JsonGamePrefs::GetInstance();
    testsupport::LogCapture log;
    // The file is intact but cannot be opened, so its content is unknown rather than damaged, and
    // the field stays at its default.
    savetest::WithoutDescriptors([prefs] { prefs->Read(); });
    EXPECT_EQ(prefs->mMusicVolume, 100);
    // Saving now would replace the unread 30 with the default 100, so Flush logs the refusal and
    // leaves the file alone.
    prefs->Flush();
    EXPECT_EQ(log.Count("UJsonBaseC error : not saved: "), 1) << log.Dump();
    EXPECT_EQ(File(), R"({"mMusicVolume":30})");
    prefs->Read();
    EXPECT_EQ(prefs->mMusicVolume, 30);
    prefs->mMusicVolume = 31;
    prefs->Flush();
    EXPECT_NE(File().find(R"("mMusicVolume":31,)"), std::string::npos);
}

TEST_F(JsonGamePrefsTest, GuardScopesHoldOffReadAndFlushAndTheOutermostCloseSaves) {
    JsonGamePrefs* prefs = JsonGamePrefs::GetInstance();
    {
        auto outer = prefs->guard();
        {
            auto inner = prefs->guard();
            prefs->mMusicVolume = 1;
            prefs->Flush();
            // Written past the preferences, so it does not show up in writes. The 99 is there to
            // be noticed if the Read below gets through.
            WriteBytes(cfg() / "JsonGamePrefs.db", R"({"mMusicVolume":99})");
            prefs->Read();
            EXPECT_EQ(prefs->mMusicVolume, 1) << "Read inside a scope does nothing";
        }
        EXPECT_TRUE(writes.empty()) << "neither Flush nor the inner close writes";
        // The inner scope is already closed, so this is the outermost close: it saves 1 over the
        // 99 on disk. The second Dispose and the end of the block must not save again.
        outer.Dispose();
        EXPECT_EQ(writes, once);
        outer.Dispose();
    }
    EXPECT_EQ(writes, once) << "a scope closes once";
    EXPECT_NE(File().find(R"("mMusicVolume":1,)"), std::string::npos) << File();

    // A scope without any change saves as well.
    { auto unchanged = prefs->guard(); }
    // One save from the nested scopes and one from this scope.
    EXPECT_EQ(writes.size(), 2u);
    EXPECT_EQ(prefs->mGuardCount, 0);
}

TEST_F(JsonGamePrefsTest, AKilledWriteLeavesTheOldFileWhole) {
    JsonGamePrefs* prefs = JsonGamePrefs::GetInstance();
    prefs->Flush();
    const std::string before = File();
    // The name is that of the finished file, and the write of it fails from here on.
    kill = "JsonGamePrefs.db";
    prefs->mMusicVolume = 5;
    testsupport::LogCapture log;
    // The failure reaches the log only: Flush returns normally to its caller.
    prefs->Flush();
    EXPECT_EQ(log.Count("UJsonBaseC error : "), 1) << log.Dump();
    EXPECT_EQ(File(), before);
    EXPECT_EQ(prefs->mMusicVolume, 5) << "the values in memory stay";
}

}  // namespace
