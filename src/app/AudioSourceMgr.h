// The audio channels, sounds and music, on the scene object "AudioSourceMgr" under the
// root object. Every play takes a pooled source (a scene object "sound" with an engine
// audio source), asks the sound pool for the clip "Sounds/" + file name asynchronously and
// returns a handle at once; handles count up from 1 across both channels, 0 meaning
// nothing was played. After every frame waiting sources get their clips and start, fades
// run and sources whose sound has ended go back to the pool. A sound play while sound is
// off does nothing; a music play while music is off is remembered and played, under a
// new handle, once music is switched on. Switches and volumes are GameGlobal's stored
// sound settings. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "content/AssetPool.h"
#include "engine/AudioSource.h"
#include "engine/Behaviour.h"
#include "engine/GameObject.h"

namespace quillon {

class AudioSourceMgr final : public engine::Behaviour {
    ENGINE_TYPE(AudioSourceMgr, engine::Behaviour, "")
public:
    // One pooled source.
    struct AudioNode {
        uint32_t index = 0;  // the handle of its current play
        engine::Ref<engine::GameObject> go;
        engine::Ref<engine::Transform> trans;
        engine::Ref<engine::AudioSource> audio;
        AssetPool::CachePtr cache;  // the clip's entry while the source waits for it
        bool autoPlay = false;      // start when the clip arrives, release when it stops
        float fadeLength = 0;       // seconds; 0 or less: no fade
        float curTime = 0;
        bool bLoad = false;  // fading in (true) or out (false)
    };
    // A music play asked for while music was off.
    struct YetPlayMusicInfo {
        std::string name;
        bool loop = false;
        uint32_t index = 0;
    };

    // Limits overlapping sounds; nothing in the game uses it yet.
    class MutexSound {
    public:
        struct Node {
            int32_t excelId = 0;  // 0: a free slot
            int32_t instId = 0;
            int32_t tick = 0;
            bool isSelf = false;
        };

        int32_t mBaseLife = 1600;
        int32_t mSameLife = 800;
        int32_t mBaseLimit = 3;
        int32_t mSelfLimit = 3;
        std::vector<Node> nodes;

        MutexSound(int32_t baseLife, int32_t sameLife, int32_t baseLimit, int32_t selfLimit);
        // The slot to record a new sound in, or -1 to refuse it.
        int32_t Check(int32_t excelId, int32_t tick, bool isSelf);
        void ResetCache(int32_t index, int32_t excelId, int32_t instId, int32_t tick, bool isSelf);
        void Stop(int32_t instId);
    };

    static constexpr float kSpread = 180;

    static inline engine::Ref<AudioSourceMgr> mInstance;
    static inline engine::Ref<engine::Transform> mAudioNodeRoot;
    static inline uint32_t mAudioIdMake = 0;

    std::vector<AudioNode*> mCurAudio;
    std::vector<AudioNode*> mCurMusic;
    std::vector<AudioNode*> mAudioPool;  // idle; taken from the front, returned to the end
    std::vector<YetPlayMusicInfo> mYetPlayMusic;

    static void Init();
    // The sound of table row `id` (mb_data_sound_list); 0 without a row. The distances are
    // not used. A warm play (the row played before, its clip in the sound pool, a source
    // free) allocates nothing.
    static uint32_t PlaySound(int32_t id, bool loop, float MinDis, float MaxDis, float fadeLength);
    // Hears every play by table id, on entry: before the row is looked up and before the
    // sound switch is asked, so it hears ids that play nothing. None by default; tests
    // install one to see the sounds the game asks for.
    using PlayRecorder = void (*)(void* context, int32_t id);
    static void SetPlayRecorder(PlayRecorder recorder, void* context);
    static PlayRecorder playRecorder() { return sPlayRecorder; }
    static void* playRecorderContext() { return sPlayRecorderContext; }
    // The distances and `battleSound` do not change what is played.
    static uint32_t PlaySound(const std::string& filename, bool loop, float MinDis, float MaxDis, float fadeLength,
                              bool battleSound);
    // Stops at once, or fades out over `fadeLength` s a sound played with a fade.
    static void StopSound(uint32_t index, float fadeLength);
    static uint32_t PlayMusic(const std::string& filename, bool loop);
    static void StopMusic(uint32_t index);
    // The source of that sound or music (also while it waits for its clip), or null.
    static engine::AudioSource* GetSound(uint32_t index);
    static engine::AudioSource* GetMusic(uint32_t index);
    // Returns every source to the pool; remembered music stays.
    static void Clear();
    // Releases every source and forgets the remembered music.
    static void Release();
    static void UpdateMusicVolume();
    static void UpdateSoundVolume();
    // A sound id drawn from row `randlistID` of mb_data_sound_random; 0 without one.
    static int32_t RandomSound(int32_t randlistID);
    // The sound id of the first (weight, id) pair at which the weights reach `r`; 0 when none does.
    static int32_t PickRandomSound(const std::vector<int32_t>& sounds, int32_t r);

    AudioSourceMgr();
    ~AudioSourceMgr() override;

protected:
    // The after-frame pass.
    void LateUpdate() override;
    void OnDestroy() override;

private:
    AudioNode* TakeSource();
    // Back to the pool, out of `list` (its last node moves into the gap).
    void ReleaseNode(std::vector<AudioNode*>& list, size_t at);
    void Park(AudioNode* node);
    void UpdateSounds();
    void UpdateMusic();
    // A sound by its key in the sound pool ("Sounds/" + file name).
    uint32_t Play(std::string_view key, bool loop, float fadeLength);
    uint32_t StartMusic(const std::string& filename, bool loop);

    std::vector<std::unique_ptr<AudioNode>> mNodes;  // every node ever made; sources are never destroyed

    static inline PlayRecorder sPlayRecorder = nullptr;
    static inline void* sPlayRecorderContext = nullptr;
};

}  // namespace quillon
