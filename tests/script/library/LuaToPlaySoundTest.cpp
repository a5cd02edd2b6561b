/*
 * Drives the sound and music functions that scripts call, from Lua text down to the channels of
 * AudioSourceMgr. Each test runs script through Run or Eval and compares what came back with the
 * C++ state behind it. A play call hands out its handle at once, while the sound itself may need
 * some frames before it counts as playing. The managers, switches and table rows are process-wide,
 * so the fixture builds them in SetUp and takes them apart in TearDown.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/AudioSourceMgr.h"
#include "app/GameGlobal.h"
#include "content/AssetBundleManager.h"
#include "content/AssetBundleUri.h"
#include "content/AssetBundleWorker.h"
#include "content/AssetPoolManager.h"
#include "content/SceneLoad.h"
#include "data/JsonGamePrefs.h"
#include "data/MBInfoMgr.h"
#include "engine/Application.h"
#include "engine/AsyncOperation.h"
#include "script/runtime/ScriptCases.h"
#include "support/SoundLog.h"
#include "support/WavBytes.h"

namespace hosttest {
namespace {

namespace fs = std::filesystem;
using quillon::AudioSourceMgr;
using quillon::GameGlobal;

constexpr float kFrame = 0.02f;

// A started host with the audio channels over the built-in sounds "pop" and "bgm", the
// sound preferences stored in a data folder of the test's own, and the sound table rows
// 12 ("pop") and 40 ("bgm").
class LuaToPlaySoundTest : public ScriptCaseTest {
protected:
    void SetUp() override {
        ScriptCaseTest::SetUp();
        // The old path is kept for TearDown. AssetBundleUri is reset right after each change of
        // the path, here and there, and the managers below start only once the new path and the
        // sound files are in place.
        previous = engine::Application::persistentDataPath();
        fs::create_directories(dir / "data");
        engine::Application::set_persistentDataPath((dir / "data").string());
        quillon::AssetBundleUri::Reset();
        Write("Sounds/pop.wav", testsupport::Wav(0.5f));
        Write("Sounds/bgm.wav", testsupport::Wav(1.0f));
        quillon::AssetBundleManager::Init();
        quillon::AssetBundleWorker::Init();
        quillon::AssetPoolManager::Init();
        GameGlobal::LoadConfig();
        AudioSourceMgr::Init();
        auto& rows = quillon::mb_data_sound_list::GetView();
        rows.Reset(2);
        rows.Add(Row(12, "pop"));
        rows.Add(Row(40, "bgm"));
    }
    void TearDown() override {
        // The rows, preferences and managers are static and would leak into the next test, so they
        // are cleared by hand. The base class goes down in the middle, before pending operations
        // are cleared and the bundle manager is freed.
        quillon::mb_data_sound_list::GetView().Reset(0);
        quillon::JsonGamePrefs::set_instance(nullptr);
        quillon::SceneLoad::Reset();
        ScriptCaseTest::TearDown();
        engine::AsyncOperation::ClearAll();
        GameGlobal::Reset();
        quillon::AssetBundleManager::Free();
        quillon::AssetBundleManager::mPkgAssetInfosDic.reset();
        quillon::AssetBundleManager::mResAssetInfos.reset();
        engine::Application::set_persistentDataPath(previous);
        quillon::AssetBundleUri::Reset();
    }
    static std::unique_ptr<quillon::mb_data_sound_list> Row(int32_t id, const char* path) {
        auto row = std::make_unique<quillon::mb_data_sound_list>();
        row->id = id;
        row->path = quillon::MBString(path);
        return row;
    }
    // Frames until the script expression is true, at most a second.
    bool StepUntil(const std::string& expr) {
        // The expression is tested before each step, so one that already holds costs no frame.
        for (int i = 0; i < 50; ++i) {
            if (Eval(expr) == "true") return true;
            player->Step(kFrame);
        }
        return false;
    }

    std::string previous;
};

TEST_F(LuaToPlaySoundTest, SoundsPlayByIdOrFileAndStopAtOnce) {
    testsupport::SoundLog sounds;
    ExpectCases({
        {"Quillon.Game_PlaySound(true)", "0"},
        {"Quillon.Game_PlaySound()", "0"},
        {"Quillon.Game_PlaySound(99)", "0"},
    });
    // Only calls by number reach the sound log: true and the empty call leave no entry, 99 is
    // noted although it has no row, and the call by name adds nothing after 12.
    ASSERT_EQ(Run("byId = Quillon.Game_PlaySound(12.9) byName = Quillon.Game_PlaySound('pop')"), "");
    EXPECT_EQ(sounds.ids(), (std::vector<int32_t>{99, 12})) << "12.9 is the id 12";
    EXPECT_EQ(Eval("byId > 0 and byName == byId"), "true") << "the same clip on its way: one handle";
    ASSERT_TRUE(StepUntil("Quillon.Game_IsSoundPlaying(byId)"));
    ASSERT_EQ(Run("Quillon.Game_StopSound(byId)"), "");
    EXPECT_EQ(Eval("Quillon.Game_IsSoundPlaying(byId)"), "false");
    // 0 is what a refused play call returns, so it must not stand for a sound, in script or in
    // C++.
    EXPECT_EQ(Eval("Quillon.Game_IsSoundPlaying(0)"), "false");
    EXPECT_EQ(AudioSourceMgr::GetSound(0), nullptr);
}

TEST_F(LuaToPlaySoundTest, MusicWaitsForTheGlobalSwitchAndMutes) {
    AudioSourceMgr* mgr = AudioSourceMgr::mInstance.get();
    // With the switch at 0 a request is dropped rather than kept for later, whether it comes by id
    // or by name.
    GameGlobal::SwitchMusic = 0;
    ExpectCases({
        {"Quillon.Game_PlayMusic(40, true)", "0"},
        {"Quillon.Game_PlayMusic('bgm', true)", "0"},
    });
    EXPECT_TRUE(mgr->mCurMusic.empty());
    EXPECT_TRUE(mgr->mYetPlayMusic.empty()) << "nothing queued";
    GameGlobal::SwitchMusic = 1;
    ExpectCases({
        {"Quillon.Game_PlayMusic(41)", "0"},
        {"Quillon.Game_PlayMusic({})", "0"},
    });
    ASSERT_EQ(Run("music = Quillon.Game_PlayMusic(40, true)"), "");
    EXPECT_EQ(Eval("music > 0"), "true");
    engine::AudioSource* source = AudioSourceMgr::GetMusic(static_cast<uint32_t>(std::stoul(Eval("music"))));
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->loop());
    ASSERT_EQ(Run("Quillon.Game_SetMuteMusic(music)"), "");
    EXPECT_TRUE(source->mute()) << "mute without a second argument";
    ASSERT_EQ(Run("Quillon.Game_SetMuteMusic(music, false)"), "");
    EXPECT_FALSE(source->mute());
    // The source is already unmuted, so this shows that nil does not act like the one-argument
    // form, which would mute it.
    ASSERT_EQ(Run("Quillon.Game_SetMuteMusic(music, nil)"), "");
    EXPECT_FALSE(source->mute()) << "an explicit nil is false";
    ASSERT_EQ(Run("Quillon.Game_StopMusic(music)"), "");
    EXPECT_TRUE(mgr->mCurMusic.empty());
    EXPECT_EQ(Run("Quillon.Game_SetMuteMusic(12345)"), "") << "no music of that id: nothing";
}

TEST_F(LuaToPlaySoundTest, SwitchesAndVolumesAreThePlayersStoredSettings) {
    // The cases build on each other in order. The number 0 turns sound on because Lua counts it as
    // true, while nil counts as false. The text '0.5' is read as a number.
    ExpectCases({
        {"Quillon.Game_GetSoundEnable()", "true"},
        {"J(Quillon.Game_SetSoundEnable(false))", "0:"},
        {"Quillon.Game_GetSoundEnable()", "false"},
        {"Quillon.Game_PlaySound('pop')", "0"},
        {"J(Quillon.Game_SetSoundEnable(0))", "0:"},
        {"Quillon.Game_GetSoundEnable()", "true"},
        {"J(Quillon.Game_SetMusicEnable(nil))", "0:"},
        {"Quillon.Game_GetMusicEnable()", "false"},
        {"J(Quillon.Game_SetMusicVolume(0.25))", "0:"},
        {"Quillon.Game_GetMusicVolume()", "0.25"},
        {"J(Quillon.Game_SetSoundVolume('0.5'))", "0:"},
        {"Quillon.Game_GetSoundVolume()", "0.5"},
    });
    EXPECT_FALSE(GameGlobal::GetMusicEnable());
    EXPECT_FLOAT_EQ(GameGlobal::GetSoundVolume(), 0.5f);
}

}  // namespace
}  // namespace hosttest
