/*
 * Covers the global settings, which sit in a shared record saved as JSON, along with the debug
 * flags and the object path helper. The record pointer is empty until LoadConfig or OnBeginScene
 * reads the file; from then on the getters answer from the record and the setters also write it
 * back to disk. Volumes are fractions to callers but whole percentages in the record. The record
 * is a singleton, so the fixture overwrites it with a default one around each test and points the
 * data path at a temporary folder.
 */
#include "app/GameGlobal.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "data/JsonGamePrefs.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "support/LogCapture.h"

namespace {

namespace fs = std::filesystem;
using quillon::GameGlobal;
using quillon::JsonGamePrefs;

// Each test gets its own persistent data folder and a fresh settings record.
class GameGlobalTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this has to be a modifiable
        // array.
        char pattern[] = "/tmp/quillon-gameglobal-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        mDir = pattern;
        // Kept so that teardown can put back the process-wide path.
        mPreviousData = engine::Application::persistentDataPath();
        engine::Application::set_persistentDataPath(mDir);
        GameGlobal::Reset();
        *JsonGamePrefs::GetInstance() = JsonGamePrefs();
    }
    void TearDown() override {
        GameGlobal::Reset();
        *JsonGamePrefs::GetInstance() = JsonGamePrefs();
        engine::Application::set_persistentDataPath(mPreviousData);
        std::error_code ec;
        // With an error code the call does not throw, so a failed clean-up cannot break the
        // teardown.
        fs::remove_all(mDir, ec);
    }
    std::string SettingsFile() const { return mDir + "/cfg/JsonGamePrefs.db"; }
    void WriteSettings(const std::string& text) const {
        fs::create_directories(mDir + "/cfg");
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // anything reads it.
        std::ofstream(SettingsFile()) << text;
    }
    // Parsing throws on a missing or broken file, which fails the calling test.
    nlohmann::json ReadSettings() const {
        std::ifstream in(SettingsFile());
        std::stringstream ss;
        ss << in.rdbuf();
        return nlohmann::json::parse(ss.str());
    }

    std::string mDir;
    std::string mPreviousData;
};

// Until the record is loaded the setters drop their values instead of queuing them, and no file is
// created.
TEST_F(GameGlobalTest, WithoutARecordGettersAnswerDefaultsAndSettersDoNothing) {
    GameGlobal::SetMusicEnable(false);
    GameGlobal::SetSoundEnable(false);
    GameGlobal::SetVoiceEnable(false);
    GameGlobal::SetMusicVolume(0.1f);
    GameGlobal::SetSoundVolume(0.2f);
    GameGlobal::SetVoiceVolume(0.3f);
    EXPECT_TRUE(GameGlobal::GetMusicEnable());
    EXPECT_TRUE(GameGlobal::GetSoundEnable());
    EXPECT_TRUE(GameGlobal::GetVoiceEnable());
    EXPECT_EQ(GameGlobal::GetMusicVolume(), 1.0f);
    EXPECT_EQ(GameGlobal::GetSoundVolume(), 1.0f);
    EXPECT_EQ(GameGlobal::GetVoiceVolume(), 1.0f);
    EXPECT_FALSE(fs::exists(SettingsFile()));
    // The dropped changes do not reach the record read later.
    JsonGamePrefs* record = GameGlobal::LoadConfig();
    EXPECT_TRUE(record->mEnableMusic);
    // 100 is the stored form of the full volume that the getters report as 1.0.
    EXPECT_EQ(record->mSoundVolume, 100);
}

TEST_F(GameGlobalTest, SettersStoreAndWriteTheRecord) {
    GameGlobal::OnBeginScene();
    ASSERT_NE(GameGlobal::mJsonCfg, nullptr);

    // 0.555 times 100 is 55.5, stored as 55, so the getter returns 0.55 and not the value passed
    // in.
    GameGlobal::SetMusicVolume(0.555f);
    EXPECT_EQ(GameGlobal::mJsonCfg->mMusicVolume, 55);
    EXPECT_FLOAT_EQ(GameGlobal::GetMusicVolume(), 0.55f);
    GameGlobal::SetSoundVolume(0.999f);
    EXPECT_EQ(GameGlobal::mJsonCfg->mSoundVolume, 99);  // truncated, not rounded
    GameGlobal::SetVoiceVolume(-0.257f);
    EXPECT_EQ(GameGlobal::mJsonCfg->mVoiceVolume, -25);  // toward zero
    GameGlobal::SetMusicEnable(false);
    GameGlobal::SetSoundEnable(false);
    GameGlobal::SetVoiceEnable(false);
    EXPECT_FALSE(GameGlobal::GetMusicEnable());
    EXPECT_FALSE(GameGlobal::GetSoundEnable());
    EXPECT_FALSE(GameGlobal::GetVoiceEnable());

    const nlohmann::json saved = ReadSettings();
    // Compares the whole document, so a missing or extra field fails as well as a wrong value.
    EXPECT_EQ(saved, (nlohmann::json{{"mEnableMusic", false}, {"mEnableSound", false}, {"mEnableVoice", false},
                                     {"mMusicVolume", 55}, {"mSoundVolume", 99}, {"mVoiceVolume", -25}}));

    // Out-of-range volumes from a script store a defined value.
    GameGlobal::SetMusicVolume(std::nanf(""));
    // Converting NaN or an out-of-range float to an int is undefined in C++, so these values need
    // handling before the cast: NaN becomes 0 and the huge ones stop at the int limits.
    EXPECT_EQ(GameGlobal::mJsonCfg->mMusicVolume, 0);
    GameGlobal::SetMusicVolume(1e30f);
    EXPECT_EQ(GameGlobal::mJsonCfg->mMusicVolume, std::numeric_limits<int32_t>::max());
    GameGlobal::SetMusicVolume(-1e30f);
    EXPECT_EQ(GameGlobal::mJsonCfg->mMusicVolume, std::numeric_limits<int32_t>::min());
}

TEST_F(GameGlobalTest, LoadConfigReadsTheFileOnce) {
    // Only two fields are given; the others must keep their defaults.
    WriteSettings(R"({"mEnableMusic":false,"mSoundVolume":40})");
    JsonGamePrefs* record = GameGlobal::LoadConfig();
    EXPECT_FALSE(GameGlobal::GetMusicEnable());
    EXPECT_TRUE(GameGlobal::GetSoundEnable());
    EXPECT_FLOAT_EQ(GameGlobal::GetSoundVolume(), 0.4f);
    EXPECT_EQ(GameGlobal::GetMusicVolume(), 1.0f);

    // Changes the file behind the held record. Music staying off below shows that it is not read
    // again.
    WriteSettings(R"({"mEnableMusic":true})");
    GameGlobal::OnBeginScene();  // a later scene start keeps the held record
    EXPECT_EQ(GameGlobal::LoadConfig(), record);
    EXPECT_FALSE(GameGlobal::GetMusicEnable());
}

// A failed read is all or nothing: the third text has a usable volume of 30, yet the volume stays
// at 100 because another field has the wrong type.
TEST_F(GameGlobalTest, UnreadableFilesLeaveTheDefaults) {
    const char* files[] = {
        "not json",
        "[1,2,3]",
        R"({"mMusicVolume":30,"mEnableSound":"yes"})",  // a wrong type drops the whole read
    };
    for (const char* text : files) {
        *JsonGamePrefs::GetInstance() = JsonGamePrefs();
        // Drops the held record, since LoadConfig would otherwise keep it and not read the next
        // text.
        GameGlobal::Reset();
        WriteSettings(text);
        testsupport::LogCapture capture;
        GameGlobal::LoadConfig();
        EXPECT_EQ(capture.Count("UJsonBaseC error : "), 1) << text << "\n" << capture.Dump();
        EXPECT_EQ(GameGlobal::mJsonCfg->mMusicVolume, 100) << text;
        EXPECT_TRUE(GameGlobal::GetSoundEnable()) << text;
    }
}

// Setting and asking may differ in case, and a flag that was never set reads as false.
TEST_F(GameGlobalTest, GmFlagsIgnoreCase) {
    EXPECT_FALSE(GameGlobal::IsGmGlobalFlag("DisablePreUnloadAssets"));
    GameGlobal::SetGmGlobalFlag("DisablePreUnloadAssets", true);
    EXPECT_TRUE(GameGlobal::IsGmGlobalFlag("disablepreunloadassets"));
    EXPECT_TRUE(GameGlobal::IsGmGlobalFlag("DISABLEPREUNLOADASSETS"));
    EXPECT_FALSE(GameGlobal::IsGmGlobalFlag("Other"));
    GameGlobal::SetGmGlobalFlag("DISABLEPREUNLOADASSETS", false);  // the same flag
    EXPECT_FALSE(GameGlobal::IsGmGlobalFlag("DisablePreUnloadAssets"));
}

// Names are joined from the topmost parent down, each with a slash before it, so a root object
// alone gives "/A". A null object gives an empty text.
TEST_F(GameGlobalTest, GameObjectPathRunsFromTheRoot) {
    engine::Player player;
    auto* a = engine::GameObject::Create("A");
    auto* b = engine::GameObject::Create("B", a);
    auto* c = engine::GameObject::Create("C", b);
    EXPECT_EQ(GameGlobal::GetGameObjectPath(c), "/A/B/C");
    EXPECT_EQ(GameGlobal::GetGameObjectPath(a), "/A");
    EXPECT_EQ(GameGlobal::GetGameObjectPath(nullptr), "");
}

}  // namespace
