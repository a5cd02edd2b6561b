// The audio channels on the stepped clock: shared handles while a clip is handed over,
// sounds that end with their clip, music remembered while switched off, fades, the
// switches, sounds by table id and random sounds, and a load that cannot be asked for.
#include "app/AudioSourceMgr.h"
#include "data/JsonGamePrefs.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/GameGlobal.h"
#include "content/AssetPoolFixture.h"
#include "data/MBInfoMgr.h"
#include "engine/Time.h"
#include "support/AllocationCounter.h"
#include "support/SoundLog.h"

namespace {

using namespace contenttest;
using quillon::AssetBundleManager;
using quillon::AudioSourceMgr;
using quillon::GameGlobal;

constexpr float kFrame = 0.02f;

class AudioSourceMgrTest : public AssetPoolFixture {
protected:
    // The lengths are part of the tests: pop lasts two and a half frames, hum has to be looped to
    // outlive its 0.5 s, and bgm lasts 50 frames.
    void WriteResources() override {
        WriteText(resources() / "Sounds/pop.wav", Wav(0.05f));
        WriteText(resources() / "Sounds/hum.wav", Wav(0.5f));
        WriteText(resources() / "Sounds/bgm.wav", Wav(1.0f));
    }
    // mgr is borrowed from mInstance, which keeps the ownership, so it is fetched anew for each
    // test once Init has run.
    void SetUp() override {
        AssetPoolFixture::SetUp();
        GameGlobal::LoadConfig();
        AudioSourceMgr::Init();
        mgr = AudioSourceMgr::mInstance.get();
    }
    void TearDown() override {
        // The table views are static and outlive the fixture. They are emptied here so that the
        // rows of one test cannot answer the lookups of the next.
        quillon::mb_data_sound_list::GetView().Reset(0);
        quillon::mb_data_sound_random::GetView().Reset(0);
        // The sound switches' save keeps the data folder of the test that made it.
        quillon::JsonGamePrefs::set_instance(nullptr);
        AssetPoolFixture::TearDown();
    }
    // The caller owns the row until it hands it to the table. poolKey is left empty, because the
    // first play by id fills it in.
    static std::unique_ptr<quillon::mb_data_sound_list> SoundRow(int32_t id, const char* path) {
        auto row = std::make_unique<quillon::mb_data_sound_list>();
        row->id = id;
        row->path = quillon::MBString(path);
        return row;
    }
    // The sound table holding one row.
    static void OneSoundRow(int32_t id, const char* path) {
        auto& list = quillon::mb_data_sound_list::GetView();
        list.Reset(1);
        list.Add(SoundRow(id, path));
    }
    // Plays by file name, without a table row. The result is the sound's handle, and 0 means that
    // nothing was played.
    static uint32_t Sound(const std::string& file, bool loop = false, float fade = 0) {
        return AudioSourceMgr::PlaySound(file, loop, 0, 0, fade, false);
    }
    void Step() { Frame(kFrame); }
    // Frames until the sound or music plays, at most a second.
    bool StepUntilPlaying(engine::AudioSource* (*get)(uint32_t), uint32_t h) {
        // The state is looked at before each step, so a sound that already plays costs no frame. A
        // handle that no longer resolves counts as not playing, so the result is false instead of
        // a null access. The getter is a parameter so that the same wait serves both GetSound and
        // GetMusic.
        for (int i = 0; i < 50; ++i) {
            if (get(h) && get(h)->isPlaying()) return true;
            Step();
        }
        return false;
    }

    AudioSourceMgr* mgr = nullptr;
};

TEST_F(AudioSourceMgrTest, PlaysOfAClipBeingHandedOverShareASourceAndASoundEndsWithItsClip) {
    // No frame is stepped between the two asks, so the clip cannot have arrived and the second ask
    // joins the source that is already waiting for it.
    const uint32_t h1 = Sound("pop");
    const uint32_t h2 = Sound("pop");
    ASSERT_NE(h1, 0u);
    EXPECT_EQ(h2, h1) << "the clip is still on its way";
    ASSERT_NE(AudioSourceMgr::GetSound(h1), nullptr);
    EXPECT_FALSE(AudioSourceMgr::GetSound(h1)->isPlaying());
    ASSERT_TRUE(StepUntilPlaying(AudioSourceMgr::GetSound, h1));
    // Taken in the frame where the play was first seen; the release time below is measured from
    // here.
    const double startedAt = engine::Time::realtimeSinceStartup();
    engine::AudioSource* first = AudioSourceMgr::GetSound(h1);
    EXPECT_EQ(first->spread(), 180);
    EXPECT_EQ(first->spatialBlend(), 0);

    const uint32_t h3 = Sound("pop");
    EXPECT_NE(h3, h1) << "the clip started: a second source plays it again";
    ASSERT_TRUE(StepUntilPlaying(AudioSourceMgr::GetSound, h3));
    EXPECT_EQ(mgr->mCurAudio.size(), 2u);

    // Released in the first pass after its 0.05 s, back to the pool.
    while (AudioSourceMgr::GetSound(h1) && engine::Time::realtimeSinceStartup() < startedAt + 1) Step();
    // The pass runs once a frame, so a sound can outlast its clip by up to one frame. With steps
    // of 0.02 s the first pass after 0.05 s comes at 0.06 s, inside the 0.07 s allowed. The loop
    // above gives up after a second, so a sound that is never released fails here and does not
    // hang the test.
    EXPECT_LE(engine::Time::realtimeSinceStartup() - startedAt, 0.05 + kFrame + 1e-6);
    // The source is switched off and kept, not destroyed, which is why the pointer taken earlier
    // can still be read.
    EXPECT_FALSE(first->gameObject()->activeSelf());
    while (!mgr->mCurAudio.empty() && engine::Time::realtimeSinceStartup() < startedAt + 1) Step();
    // The first source was released before the second, and the next play depends on that order:
    // the pool gives out its oldest entry first.
    ASSERT_EQ(mgr->mAudioPool.size(), 2u);

    // A looping sound plays until stopped; one played without a fade stops at once.
    const uint32_t hum = Sound("hum", true);
    EXPECT_EQ(AudioSourceMgr::GetSound(hum), first) << "the source idle longest is taken first";
    ASSERT_TRUE(StepUntilPlaying(AudioSourceMgr::GetSound, hum));
    // These 100 steps are 2 s, four times the length of hum, so only a loop can still be playing.
    for (int i = 0; i < 100; ++i) Step();
    EXPECT_TRUE(AudioSourceMgr::GetSound(hum)->isPlaying());
    // No step follows, so the handle has to stop resolving within this call, although half a
    // second is asked for.
    AudioSourceMgr::StopSound(hum, 0.5f);
    EXPECT_EQ(AudioSourceMgr::GetSound(hum), nullptr);

    // A play of a loaded clip takes a pooled source and allocates nothing.
    const std::string pop = "pop";
    // The file name is built before the counter starts, and PlaySound is called directly with it,
    // so that no string made by the test is counted.
    testsupport::AllocationCounter counter;
    const uint32_t again = AudioSourceMgr::PlaySound(pop, false, 0, 0, 0, false);
    EXPECT_EQ(counter.count(), 0u);
    EXPECT_NE(again, 0u);
}

TEST_F(AudioSourceMgrTest, TheSoundSwitchGatesPlaysAndMutesWhatPlays) {
    // Looped, so that the sound cannot end by itself while the switch is turned off and on.
    const uint32_t playing = Sound("hum", true);
    ASSERT_TRUE(StepUntilPlaying(AudioSourceMgr::GetSound, playing));
    // Switching off mutes a running sound but does not stop it: its handle still resolves, and
    // switching on makes the same source audible again.
    GameGlobal::SetSoundEnable(false);
    EXPECT_TRUE(AudioSourceMgr::GetSound(playing)->mute());
    EXPECT_EQ(Sound("pop"), 0u);
    EXPECT_EQ(mgr->mCurAudio.size(), 1u) << "nothing taken";
    GameGlobal::SetSoundEnable(true);
    // The new volume has to reach a source that already plays, not just sounds started later.
    GameGlobal::SetSoundVolume(0.25f);
    Step();
    EXPECT_EQ(mgr->mCurAudio.size(), 1u) << "a refused play is not played later";
    EXPECT_FALSE(AudioSourceMgr::GetSound(playing)->mute());
    EXPECT_FLOAT_EQ(AudioSourceMgr::GetSound(playing)->volume(), 0.25f);
}

TEST_F(AudioSourceMgrTest, MusicAskedForWhileOffPlaysUnderANewHandleOnceSwitchedOn) {
    GameGlobal::SetMusicEnable(false);
    // A sound asked for while its switch is off gets 0, but music gets a real handle. That handle
    // names the remembered request, so GetMusic finds no source for it, yet StopMusic can still
    // withdraw it.
    const uint32_t h = AudioSourceMgr::PlayMusic("bgm", true);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(AudioSourceMgr::GetMusic(h), nullptr);
    EXPECT_EQ(GameGlobal::BGMHandle, 0u);
    AudioSourceMgr::Clear();
    EXPECT_EQ(mgr->mYetPlayMusic.size(), 1u) << "kept by Clear";

    GameGlobal::SetMusicEnable(true);
    // Switching on starts the remembered music under a fresh handle and leaves it in BGMHandle.
    // Code that has kept the handle from PlayMusic must read this one to reach the music.
    const uint32_t h2 = GameGlobal::BGMHandle;
    EXPECT_NE(h2, h);
    ASSERT_TRUE(StepUntilPlaying(AudioSourceMgr::GetMusic, h2));
    AudioSourceMgr::StopMusic(h);
    EXPECT_NE(AudioSourceMgr::GetMusic(h2), nullptr) << "the old handle refers to nothing";
    AudioSourceMgr::StopMusic(h2);
    EXPECT_EQ(AudioSourceMgr::GetMusic(h2), nullptr);

    // Stopped before music comes on: nothing plays then.
    GameGlobal::SetMusicEnable(false);
    // StopMusic takes the handle of the remembered request and removes the request, so switching
    // on finds nothing to start.
    AudioSourceMgr::StopMusic(AudioSourceMgr::PlayMusic("bgm", false));
    GameGlobal::SetMusicEnable(true);
    EXPECT_TRUE(mgr->mCurMusic.empty());

    // A music without loop goes once it has ended.
    const uint32_t once = AudioSourceMgr::PlayMusic("bgm", false);
    ASSERT_TRUE(StepUntilPlaying(AudioSourceMgr::GetMusic, once));
    // That is 1.04 s against a clip of 1 s, or 50 frames; the two extra frames leave room for the
    // pass that releases it.
    for (int i = 0; i < 52; ++i) Step();
    EXPECT_EQ(AudioSourceMgr::GetMusic(once), nullptr);
}

TEST_F(AudioSourceMgrTest, AFadeInRisesToTheSoundVolumeAndAFadeOutLowersItToTheRelease) {
    GameGlobal::SetSoundVolume(0.5f);
    // A fade of 0.2 s takes ten frames, and the twelve steps below run past its end so that the
    // last reading shows the final volume.
    const uint32_t h = Sound("hum", true, 0.2f);
    ASSERT_TRUE(StepUntilPlaying(AudioSourceMgr::GetSound, h));
    engine::AudioSource* audio = AudioSourceMgr::GetSound(h);
    EXPECT_EQ(audio->volume(), 0) << "the fade-in starts silent";
    std::vector<float> in;
    for (int i = 0; i < 12; ++i) {
        Step();
        in.push_back(audio->volume());
    }
    // in[4] is read after five steps, at 0.1 s. Half of the fade has passed, so the volume is half
    // of 0.5, which is 0.25.
    EXPECT_NEAR(in[4], 0.5f * 5 * kFrame / 0.2f, 1e-4);
    EXPECT_FLOAT_EQ(in.back(), 0.5f) << "and ends at the sound volume";
    EXPECT_TRUE(std::is_sorted(in.begin(), in.end()));

    AudioSourceMgr::StopSound(h, 0.5f);
    std::vector<float> out;
    // The limit of 40 readings ends the loop if the sound is never released. The last reading is
    // taken after the release, through the pointer to the source, so the release must not raise
    // the volume again or the order check below fails.
    while (AudioSourceMgr::GetSound(h) && out.size() < 40) {
        Step();
        out.push_back(audio->volume());
    }
    // 0.5 s at 0.02 s a frame is 25 steps; one more is allowed because the summed frame times may
    // fall just short of 0.5.
    EXPECT_GE(out.size(), 25u) << "released when 0.5 s have passed";
    EXPECT_LE(out.size(), 26u);
    // out[12] follows thirteen steps, 0.26 s into the fade, so 0.48 of the starting 0.5 is left,
    // which is 0.24.
    EXPECT_NEAR(out[12], 0.5f * (1 - 13 * kFrame / 0.5f), 1e-4) << "halfway it is lower";
    EXPECT_TRUE(std::is_sorted(out.rbegin(), out.rend())) << "it only goes down";
}

TEST_F(AudioSourceMgrTest, SoundsByTableIdAndRandomSounds) {
    OneSoundRow(601, "pop");
    EXPECT_NE(AudioSourceMgr::PlaySound(601, false, 0, 0, 0), 0u);
    EXPECT_EQ(AudioSourceMgr::PlaySound(602, false, 0, 0, 0), 0u) << "no row";

    struct Draw {
        int32_t r;
        int32_t id;
    } draws[] = {{0, 601}, {30, 601}, {31, 602}, {100, 602}};
    // The list holds pairs of a weight and a sound id. The weights are added up and the first sum
    // that is not below the draw wins: the sums are 30 and 100, so 0 to 30 give 601 and 31 to 100
    // give 602.
    const std::vector<int32_t> sounds = {30, 601, 70, 602};
    for (const Draw& d : draws) EXPECT_EQ(AudioSourceMgr::PickRandomSound(sounds, d.r), d.id) << d.r;
    EXPECT_EQ(AudioSourceMgr::PickRandomSound({10, 601}, 50), 0) << "no pair reaches the draw";

    auto& random = quillon::mb_data_sound_random::GetView();
    random.Reset(2);
    auto even = std::make_unique<quillon::mb_data_sound_random>();
    even->id = 1;
    even->sounds = std::make_shared<const std::vector<int32_t>>(sounds);
    random.Add(std::move(even));
    auto odd = std::make_unique<quillon::mb_data_sound_random>();
    odd->id = 2;
    // The last weight has no id after it. The whole row is then refused with a log line, although
    // its first pair would be usable.
    odd->sounds = std::make_shared<const std::vector<int32_t>>(std::vector<int32_t>{30, 601, 70});
    random.Add(std::move(odd));
    // The draws are random here, so only membership is checked; the exact borders are covered by
    // PickRandomSound above.
    for (int i = 0; i < 20; ++i) {
        const int32_t id = AudioSourceMgr::RandomSound(1);
        EXPECT_TRUE(id == 601 || id == 602) << id;
    }
    EXPECT_EQ(AudioSourceMgr::RandomSound(2), 0);
    EXPECT_EQ(log.Count("随机声音表的数据数量为奇数，ID：2"), 1) << log.Dump();
    EXPECT_EQ(AudioSourceMgr::RandomSound(3), 0);
}

// A row's pool key is made once: a warm play by id makes no text, and nor does an id
// without a row; a reload of the row drops the key, so the next play takes the new file.
TEST_F(AudioSourceMgrTest, APlayByIdMakesItsKeyOnceAndAReloadDropsIt) {
    OneSoundRow(601, "pop");
    const uint32_t first = AudioSourceMgr::PlaySound(601, false, 0, 0, 0);
    ASSERT_TRUE(StepUntilPlaying(AudioSourceMgr::GetSound, first));
    while (!mgr->mCurAudio.empty()) Step();

    // The first play has loaded the clip, made the key and, by running to its end, put its source
    // back in the pool. Had it been left playing, the next play would need another source and the
    // count would not be zero.
    testsupport::AllocationCounter counter;
    const uint32_t warm = AudioSourceMgr::PlaySound(601, false, 0, 0, 0);
    const uint32_t none = AudioSourceMgr::PlaySound(602, false, 0, 0, 0);
    EXPECT_EQ(counter.count(), 0u);
    EXPECT_NE(warm, 0u);
    EXPECT_EQ(none, 0u);
    EXPECT_EQ(quillon::mb_data_sound_list::Find(601)->poolKey, "Sounds/pop");

    // The update puts in a fresh row whose key is empty. A key kept from the old row would go on
    // playing pop.
    quillon::mb_data_sound_list::GetView().Update(SoundRow(601, "hum"));
    EXPECT_EQ(quillon::mb_data_sound_list::Find(601)->poolKey, "");
    ASSERT_NE(AudioSourceMgr::PlaySound(601, false, 0, 0, 0), 0u);
    // No step has run since the warm play, so its source may still be in the list; the newest play
    // is the last entry.
    EXPECT_EQ(mgr->mCurAudio.back()->cache->fileUri, "Sounds/hum");
}

// The recorder hears every id asked for, before the table and the switch decide.
TEST_F(AudioSourceMgrTest, ASoundLogRecordsEveryIdAskedForWhileItLives) {
    ASSERT_EQ(AudioSourceMgr::playRecorder(), nullptr) << "none by default";
    OneSoundRow(700, "pop");
    {
        // The log installs itself as the play recorder for as long as it lives. Refused plays are
        // expected in it too, so it shows what was asked for and not what was heard.
        testsupport::SoundLog sounds;
        Step();
        const int frame = engine::Time::frameCount();
        EXPECT_EQ(AudioSourceMgr::PlaySound(601, false, 0, 0, 0), 0u) << "no row";
        GameGlobal::SetSoundEnable(false);
        EXPECT_EQ(AudioSourceMgr::PlaySound(700, false, 0, 0, 0), 0u) << "sound is off";
        GameGlobal::SetSoundEnable(true);
        Step();
        {
            // A second log takes over while it lives and then gives the place back to the outer
            // one. The outer log therefore lacks id 7 but has the play of 700 that follows.
            testsupport::SoundLog inner;
            AudioSourceMgr::PlaySound(7, false, 0, 0, 0);
            EXPECT_EQ(inner.ids(), std::vector<int32_t>{7});
        }
        AudioSourceMgr::PlaySound(700, false, 0, 0, 0);
        using Play = testsupport::SoundLog::Play;
        EXPECT_EQ(sounds.plays(), (std::vector<Play>{{frame, 601}, {frame, 700}, {frame + 1, 700}}));
        EXPECT_EQ(sounds.Count(700), 2);
    }
    EXPECT_EQ(AudioSourceMgr::playRecorder(), nullptr);
    EXPECT_NE(AudioSourceMgr::PlaySound(700, false, 0, 0, 0), 0u) << "plays on with no log";
}

TEST_F(AudioSourceMgrTest, AClipNoLoadCanBeAskedForFailsAndLaterPlaysGiveNothing) {
    // An entry the catalogue cannot load from: both asks of the sound pool come back empty.
    AssetBundleManager::GetAssetInfo("Sounds/odd")->mSourceType = static_cast<quillon::SourceType>(9);
    EXPECT_EQ(Sound("odd"), 0u);
    EXPECT_EQ(log.Count("PkgBundleMgr.Load : bad source type 9"), 2) << log.Dump();
    // The failed entry stays in the pool, marked as failed. The next play sees the mark and
    // returns 0 without asking the loader, so the log count stays at 2.
    EXPECT_TRUE(quillon::AssetPoolManager::mSoundsPool->Find("Sounds/odd")->IsFail());
    EXPECT_EQ(Sound("odd"), 0u);
    EXPECT_EQ(log.Count("PkgBundleMgr.Load : bad source type 9"), 2) << "not asked again";
    EXPECT_TRUE(mgr->mCurAudio.empty());
}

TEST_F(AudioSourceMgrTest, TheOverlapLimiterRefusesRepeatsAndCrowds) {
    // The arguments are the time a slot stays live, the time in which a sound may not repeat, and
    // the limits for other sounds and for the player's own. The slots are the two limits together,
    // 2 + 1 = 3.
    AudioSourceMgr::MutexSound limiter(1600, 800, 2, 1);
    ASSERT_EQ(limiter.nodes.size(), 3u);
    auto record = [&](int32_t id, int32_t tick, bool self) {
        // Check only chooses a slot; ResetCache books it. A refused play books nothing, so the
        // refusal at 800 does not restart the wait, and at 801 the distance is still counted from
        // 0.
        const int32_t slot = limiter.Check(id, tick, self);
        if (slot >= 0) limiter.ResetCache(slot, id, id * 10, tick, self);
        return slot;
    };
    EXPECT_GE(record(1, 0, false), 0);
    EXPECT_EQ(record(1, 800, false), -1) << "the same sound within 800 ms";
    EXPECT_GE(record(1, 801, false), 0) << "later it takes its own slot again";
    EXPECT_GE(record(2, 900, false), 0);
    EXPECT_EQ(record(3, 900, false), -1) << "two other sounds live: the base limit";
    EXPECT_GE(record(4, 900, true), 0) << "a sound of the player's own counts against its own limit";
    // The live slots were booked at 801 and 900, so they are 1799 and 1700 ms old, both past 1600.
    EXPECT_GE(record(3, 2600, false), 0) << "the slots aged out";
    // Stop goes by the play handle, which record sets to ten times the id, so 30 frees the slot of
    // sound 3.
    limiter.Stop(30);
    EXPECT_EQ(std::count_if(limiter.nodes.begin(), limiter.nodes.end(), [](const auto& n) { return n.excelId == 3; }),
              0);
}

}  // namespace
