/*
 * Plays sounds and music through reusable audio sources, with each node moving between an idle
 * pool and the list of its channel. A play first asks the sound pool for the clip's entry, then
 * takes a node, stores the entry in it and returns a handle. The per-frame pass sees a stored
 * entry as "still waiting": it hands the clip over, starts it and drops the entry, and later
 * releases the node when the clip or its fade-out ends. The play, stop and volume calls go through
 * the one registered instance, so until Init has run they do nothing or return 0 or null. A
 * separate limiter decides from small slot records whether one more overlapping sound is accepted.
 */
#include "app/AudioSourceMgr.h"

#include <algorithm>
#include <exception>

#include "app/FWDebugUtil.h"
#include "app/GameApp.h"
#include "app/GameGlobal.h"
#include "content/AssetBundleManager.h"
#include "content/AssetPoolManager.h"
#include "data/MBInfoMgr.h"
#include "engine/Random.h"
#include "engine/Time.h"

namespace quillon {
namespace {

const std::string kSoundFolder = "Sounds/";

// Gives null for an empty cache pointer, an entry without an asset, or an asset of another type.
// The type test has to come before the static_cast, which checks nothing itself.
engine::AudioClip* AsClip(const AssetPool::CachePtr& cache) {
    engine::Object* obj = cache ? cache->asset.get() : nullptr;
    return obj && obj->GetType().IsAssignableTo(engine::AudioClip::StaticType()) ? static_cast<engine::AudioClip*>(obj)
                                                                                 : nullptr;
}

// A fresh source plays its clip flat at the channel's volume.
void Prepare(engine::AudioSource& audio, float volume, bool loop) {
    // Pooled sources keep the settings of their previous play, such as a volume faded down to 0 or
    // a mute, so each of these is set again for every play.
    audio.set_spread(AudioSourceMgr::kSpread);
    audio.set_spatialBlend(0);
    audio.set_volume(volume);
    audio.set_mute(false);
    audio.set_loop(loop);
}

}  // namespace

AudioSourceMgr::AudioSourceMgr() = default;
AudioSourceMgr::~AudioSourceMgr() = default;

void AudioSourceMgr::Init() {
    // A repeated call keeps the live instance, so the nodes and handles already given out stay
    // valid.
    if (mInstance) return;
    engine::GameObject* go = engine::GameObject::Create("AudioSourceMgr", GameApp::GetRootObject());
    mInstance = go->AddComponent<AudioSourceMgr>();
    mAudioNodeRoot = go->transform();
}

void AudioSourceMgr::OnDestroy() {
    // Only the registered instance clears the statics; destroying another component of this type
    // leaves them alone.
    if (mInstance.get() != this) return;
    mInstance.reset();
    mAudioNodeRoot.reset();
}

// ---- sources -------------------------------------------------------------------------

AudioSourceMgr::AudioNode* AudioSourceMgr::TakeSource() {
    AudioNode* node = nullptr;
    if (!mAudioPool.empty()) {
        node = mAudioPool.front();
        // The node is now in neither the pool nor a channel list, so the caller must add it to
        // one; the per-frame pass and the stop calls find nodes only through those lists.
        mAudioPool.erase(mAudioPool.begin());
    } else {
        // mNodes owns the nodes through unique_ptr, so the raw pointers in the other lists stay
        // valid when this vector grows.
        mNodes.push_back(std::make_unique<AudioNode>());
        node = mNodes.back().get();
    }
    if (!node->go || !node->audio) {
        // New, or its object was destroyed from outside.
        engine::Transform* root = mAudioNodeRoot.get();
        engine::GameObject* go = engine::GameObject::Create("sound", root ? root->gameObject() : gameObject());
        node->go = go;
        node->trans = go->transform();
        node->audio = go->AddComponent<engine::AudioSource>();
    } else {
        node->go->SetActive(true);
    }
    return node;
}

// Makes a node idle but does not take it out of its channel list. The caller must do that, or the
// node would be idle and current at once. The old handle stays in the node, yet finds nothing
// because lookups search only the channel lists.
void AudioSourceMgr::Park(AudioNode* node) {
    if (engine::AudioSource* audio = node->audio.get(); audio && audio->clip()) {
        audio->Pause();
        audio->set_clip(nullptr);
    }
    if (engine::GameObject* go = node->go.get()) go->SetActive(false);
    // Dropping the entry also ends a wait: a clip that arrives later no longer starts on this
    // node.
    node->cache.reset();
    mAudioPool.push_back(node);
}

void AudioSourceMgr::ReleaseNode(std::vector<AudioNode*>& list, size_t at) {
    Park(list[at]);
    // Constant-time removal that does not keep the order. The update loops run from the end
    // downwards for this reason: with four nodes, releasing index 1 moves node 3 there, which has
    // already been handled, and the loop goes on at 0.
    list[at] = list.back();
    list.pop_back();
}

// ---- plays ---------------------------------------------------------------------------

void AudioSourceMgr::SetPlayRecorder(PlayRecorder recorder, void* context) {
    sPlayRecorder = recorder;
    sPlayRecorderContext = recorder ? context : nullptr;
}

uint32_t AudioSourceMgr::PlaySound(int32_t id, bool loop, float MinDis, float MaxDis, float fadeLength) {
    if (sPlayRecorder) sPlayRecorder(sPlayRecorderContext, id);
    mb_data_sound_list* row = mb_data_sound_list::Find(id);
    if (!row) return 0;
    AudioSourceMgr* mgr = mInstance.get();
    if (!mgr) return 0;
    // The key is built on the row's first play and kept in the row, so later plays skip the string
    // concatenation.
    if (row->poolKey.empty()) row->poolKey = kSoundFolder + row->path.str();
    return mgr->Play(row->poolKey, loop, fadeLength);
}

uint32_t AudioSourceMgr::PlaySound(const std::string& filename, bool loop, float MinDis, float MaxDis,
                                   float fadeLength, bool battleSound) {
    AudioSourceMgr* mgr = mInstance.get();
    return mgr ? mgr->Play(AssetBundleManager::CacheConcat(kSoundFolder, filename), loop, fadeLength) : 0;
}

uint32_t AudioSourceMgr::Play(std::string_view key, bool loop, float fadeLength) {
    if (!GameGlobal::GetSoundEnable()) return 0;
    AssetPool* pool = AssetPoolManager::mSoundsPool;
    if (!pool) return 0;
    const AssetPool::CachePtr& entry = pool->LoadAsync(key);
    if (!entry) return 0;
    // Plays of one clip while it is still being handed over share its source.
    for (size_t i = mCurAudio.size(); i-- > 0;) {
        // Only a waiting node still holds its entry, so a node that has started is never matched
        // and the same clip then gets a second source. Callers sharing a node get the same handle,
        // so a stop by one stops it for all of them; the loop flag and fade of the later call are
        // ignored.
        if (mCurAudio[i]->cache == entry) return mCurAudio[i]->index;
    }
    AudioNode* node = TakeSource();
    node->autoPlay = true;
    node->cache = entry;
    node->fadeLength = fadeLength;
    node->curTime = 0;
    node->bLoad = true;
    // Incremented before use, so the first handle is 1 and 0 stays free to mean that nothing was
    // played.
    node->index = ++mAudioIdMake;
    Prepare(*node->audio, GameGlobal::GetSoundVolume(), loop);
    mCurAudio.push_back(node);
    return node->index;
}

void AudioSourceMgr::StopSound(uint32_t index, float fadeLength) {
    AudioSourceMgr* mgr = mInstance.get();
    if (!mgr) return;
    auto& list = mgr->mCurAudio;
    auto it = std::find_if(list.begin(), list.end(), [index](const AudioNode* n) { return n->index == index; });
    if (it == list.end()) return;
    AudioNode* node = *it;
    // A sound played without a fade stops at once even when a fade length is passed here.
    if (fadeLength <= 0 || node->fadeLength <= 0) {
        mgr->ReleaseNode(list, static_cast<size_t>(it - list.begin()));
        return;
    }
    // The node stays in the list while it fades; UpdateSounds lowers its volume and releases it
    // once curTime reaches the new length.
    node->fadeLength = fadeLength;
    node->curTime = 0;
    node->bLoad = false;
}

uint32_t AudioSourceMgr::PlayMusic(const std::string& filename, bool loop) {
    AudioSourceMgr* mgr = mInstance.get();
    return mgr ? mgr->StartMusic(filename, loop) : 0;
}

uint32_t AudioSourceMgr::StartMusic(const std::string& filename, bool loop) {
    if (!GameGlobal::GetMusicEnable()) {
        // The waiting entry gets a real handle, so StopMusic can still cancel it before music is
        // switched on.
        mYetPlayMusic.push_back({filename, loop, ++mAudioIdMake});
        return mAudioIdMake;
    }
    AssetPool* pool = AssetPoolManager::mSoundsPool;
    if (!pool) return 0;
    const AssetPool::CachePtr& entry = pool->LoadAsync(AssetBundleManager::CacheConcat(kSoundFolder, filename));
    if (!entry) return 0;
    AudioNode* node = TakeSource();
    node->autoPlay = true;
    node->index = ++mAudioIdMake;
    node->cache = entry;
    node->fadeLength = 0;
    node->curTime = 0;
    Prepare(*node->audio, GameGlobal::GetMusicVolume(), loop);
    // Music already playing is not stopped here, so several pieces can run together; BGMHandle
    // then names the one started last.
    mCurMusic.push_back(node);
    GameGlobal::BGMHandle = node->index;
    return node->index;
}

void AudioSourceMgr::StopMusic(uint32_t index) {
    AudioSourceMgr* mgr = mInstance.get();
    if (!mgr) return;
    auto& list = mgr->mCurMusic;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i]->index == index) {
            mgr->ReleaseNode(list, i);
            return;
        }
    }
    // Not among the current music, so the handle may belong to a play remembered while music was
    // off.
    auto& waiting = mgr->mYetPlayMusic;
    auto it = std::find_if(waiting.begin(), waiting.end(), [index](const YetPlayMusicInfo& m) { return m.index == index; });
    if (it != waiting.end()) waiting.erase(it);
}

engine::AudioSource* AudioSourceMgr::GetSound(uint32_t index) {
    AudioSourceMgr* mgr = mInstance.get();
    if (!mgr) return nullptr;
    for (const AudioNode* node : mgr->mCurAudio) {
        if (node->index == index) return node->audio.get();
    }
    return nullptr;
}

engine::AudioSource* AudioSourceMgr::GetMusic(uint32_t index) {
    AudioSourceMgr* mgr = mInstance.get();
    if (!mgr) return nullptr;
    for (const AudioNode* node : mgr->mCurMusic) {
        if (node->index == index) return node->audio.get();
    }
    return nullptr;
}

void AudioSourceMgr::Clear() {
    AudioSourceMgr* mgr = mInstance.get();
    if (!mgr) return;
    // Park leaves the channel lists untouched, so they can be walked here and emptied afterwards
    // in one go.
    for (AudioNode* node : mgr->mCurAudio) mgr->Park(node);
    for (AudioNode* node : mgr->mCurMusic) mgr->Park(node);
    mgr->mCurAudio.clear();
    mgr->mCurMusic.clear();
}

void AudioSourceMgr::Release() {
    AudioSourceMgr* mgr = mInstance.get();
    if (!mgr) return;
    while (!mgr->mCurMusic.empty()) mgr->ReleaseNode(mgr->mCurMusic, mgr->mCurMusic.size() - 1);
    while (!mgr->mCurAudio.empty()) mgr->ReleaseNode(mgr->mCurAudio, mgr->mCurAudio.size() - 1);
    mgr->mYetPlayMusic.clear();
}

void AudioSourceMgr::UpdateMusicVolume() {
    AudioSourceMgr* mgr = mInstance.get();
    if (!mgr) return;
    const bool on = GameGlobal::GetMusicEnable();
    if (on) {
        // Each is a new play with a new handle; the handle given out earlier means nothing now.
        std::vector<YetPlayMusicInfo> waiting = std::move(mgr->mYetPlayMusic);
        // A moved-from vector has an unspecified content, so it is emptied explicitly. The loop
        // walks the local copy because StartMusic may itself append to mYetPlayMusic.
        mgr->mYetPlayMusic.clear();
        for (const YetPlayMusicInfo& m : waiting) mgr->StartMusic(m.name, m.loop);
    }
    const float volume = GameGlobal::GetMusicVolume();
    for (AudioNode* node : mgr->mCurMusic) {
        if (engine::AudioSource* audio = node->audio.get()) {
            // Switching off mutes the sources instead of stopping them, so they can be heard again
            // when music is switched back on.
            audio->set_mute(!on);
            audio->set_volume(volume);
        }
    }
}

void AudioSourceMgr::UpdateSoundVolume() {
    AudioSourceMgr* mgr = mInstance.get();
    if (!mgr) return;
    const bool on = GameGlobal::GetSoundEnable();
    const float volume = GameGlobal::GetSoundVolume();
    for (AudioNode* node : mgr->mCurAudio) {
        if (engine::AudioSource* audio = node->audio.get()) {
            audio->set_mute(!on);
            // This also overwrites the volume of a sound in mid-fade; the next UpdateSounds
            // computes its faded value again from the stored volume.
            audio->set_volume(volume);
        }
    }
}

// ---- after every frame ------------------------------------------------------------------

void AudioSourceMgr::LateUpdate() {
    // An exception in the sound pass skips the music pass for this frame; both run again on the
    // next one.
    try {
        UpdateSounds();
        UpdateMusic();
    } catch (const std::exception& e) {
        FWDebugUtil::Exception(e);
    }
}

void AudioSourceMgr::UpdateSounds() {
    const float dt = engine::Time::deltaTime();
    for (size_t i = mCurAudio.size(); i-- > 0;) {
        AudioNode* node = mCurAudio[i];
        engine::AudioSource* audio = node->audio.get();
        if (!audio) {
            ReleaseNode(mCurAudio, i);
            continue;
        }
        if (node->cache) {
            if (node->cache->IsAsync()) continue;
            // Neither loading nor done means that the load failed, so the node goes back to the
            // pool.
            if (!node->cache->IsDone()) {
                ReleaseNode(mCurAudio, i);
                continue;
            }
            engine::AudioClip* clip = AsClip(node->cache);
            audio->set_clip(clip);
            if (node->fadeLength > 0) {
                // A fade-in may not outlast its clip: a fade of 5 s on a 2 s clip becomes 2 s, so
                // full volume is reached by the clip's end.
                if (clip) node->fadeLength = std::min(node->fadeLength, clip->length());
                audio->set_volume(0);  // the fade-in starts silent
            }
            if (node->autoPlay && audio->clip()) audio->Play();
            // From here on the node counts as started, and a new play of the same clip takes its
            // own source.
            node->cache.reset();
            continue;
        }
        if (!audio->clip()) continue;  // the entry held no clip: kept until stopped or cleared
        if (node->fadeLength > 0 && node->curTime < node->fadeLength) {
            node->curTime += dt;
            if (node->curTime >= node->fadeLength && !node->bLoad) {
                ReleaseNode(mCurAudio, i);
                continue;
            }
            // With a fade of 0.5 s and curTime at 0.2 s, t is 0.4: a fade-in plays at 0.4 of the
            // stored volume, a fade-out at 0.6. The cap at 1 covers a frame that oversteps the
            // end.
            const float t = std::min(node->curTime / node->fadeLength, 1.0f);
            audio->set_volume(GameGlobal::GetSoundVolume() * (node->bLoad ? t : 1 - t));
        } else if (node->autoPlay && !audio->isPlaying()) {
            ReleaseNode(mCurAudio, i);
        }
    }
}

void AudioSourceMgr::UpdateMusic() {
    for (size_t i = mCurMusic.size(); i-- > 0;) {
        AudioNode* node = mCurMusic[i];
        engine::AudioSource* audio = node->audio.get();
        if (!audio) {
            ReleaseNode(mCurMusic, i);
            continue;
        }
        if (node->cache) {
            if (node->cache->IsAsync()) continue;
            if (!node->cache->IsDone()) {
                ReleaseNode(mCurMusic, i);
                continue;
            }
            // An entry without a usable clip leaves the source empty, and the node then stays
            // listed until it is stopped or cleared.
            audio->set_clip(AsClip(node->cache));
            if (audio->clip()) audio->Play();
            node->cache.reset();
        }
        // A music without loop that has ended.
        if (audio->clip() && !audio->isPlaying()) ReleaseNode(mCurMusic, i);
    }
}

// ---- random sounds and the overlap limiter ---------------------------------------------

int32_t AudioSourceMgr::RandomSound(int32_t randlistID) {
    const mb_data_sound_random* row = mb_data_sound_random::Find(randlistID);
    if (!row) return 0;
    const std::vector<int32_t>& sounds = *row->sounds;
    // The list holds (weight, id) pairs, so an odd count means an incomplete pair and nothing is
    // drawn.
    if (sounds.size() % 2 != 0) {
        FWDebugUtil::LogError("随机声音表的数据数量为奇数，ID：{0}", randlistID);
        return 0;
    }
    return PickRandomSound(sounds, static_cast<int32_t>(engine::Random::Range(0.0f, 100.0f)));
}

// Walks the running sum of the weights. For {30, 101, 70, 102}, r = 30 gives 101 because the sum
// 30 reaches it, and r = 31 gives 102 at the sum 100.
int32_t AudioSourceMgr::PickRandomSound(const std::vector<int32_t>& sounds, int32_t r) {
    int64_t sum = 0;  // weights come from content: no overflow whatever they are
    for (size_t i = 0; i + 1 < sounds.size(); i += 2) {
        sum += sounds[i];
        if (sum >= r) return sounds[i + 1];
    }
    return 0;
}

AudioSourceMgr::MutexSound::MutexSound(int32_t baseLife, int32_t sameLife, int32_t baseLimit, int32_t selfLimit)
    : mBaseLife(baseLife), mSameLife(sameLife), mBaseLimit(baseLimit), mSelfLimit(selfLimit) {
    // Negative limits count as 0, since converting them to size_t would ask for a huge vector.
    // Limits of 3 and 3 give 6 slots.
    nodes.resize(static_cast<size_t>(std::max(baseLimit, 0)) + static_cast<size_t>(std::max(selfLimit, 0)));
}

// Only picks a slot and frees expired ones on the way; the new sound is recorded when the caller
// passes the result to ResetCache.
int32_t AudioSourceMgr::MutexSound::Check(int32_t excelId, int32_t tick, bool isSelf) {
    int32_t freeSlot = -1;
    int32_t others = 0;
    int32_t selfOthers = 0;
    for (size_t i = 0; i < nodes.size(); ++i) {
        Node& n = nodes[i];
        const int32_t age = AssetPool::Elapsed(tick, n.tick);
        if (n.excelId != 0 && age > mBaseLife) n.excelId = 0;
        if (n.excelId == 0) {
            freeSlot = static_cast<int32_t>(i);
            continue;
        }
        if (n.excelId == excelId) {
            // A sound with the same id reuses its slot, whatever the limits say. With mSameLife at
            // 800, a repeat at age 500 is refused unless the new one is a self sound and the
            // recorded one is not.
            return age > mSameLife || (isSelf && !n.isSelf) ? static_cast<int32_t>(i) : -1;
        }
        ++others;
        if (n.isSelf) ++selfOthers;
    }
    // Self sounds are counted only against each other, while other sounds are counted against all.
    // With both limits at 3 and two self sounds plus one other recorded, a further self sound is
    // accepted and a further other one refused.
    if (isSelf) return selfOthers < mSelfLimit ? freeSlot : -1;
    return others < mBaseLimit ? freeSlot : -1;
}

void AudioSourceMgr::MutexSound::ResetCache(int32_t index, int32_t excelId, int32_t instId, int32_t tick,
                                            bool isSelf) {
    // The -1 of a refused Check is ignored here, so its result can be passed on untested.
    if (index < 0 || static_cast<size_t>(index) >= nodes.size()) return;
    nodes[static_cast<size_t>(index)] = {excelId, instId, tick, isSelf};
}

void AudioSourceMgr::MutexSound::Stop(int32_t instId) {
    for (Node& n : nodes) {
        if (n.instId == instId) {
            n.excelId = 0;
            return;
        }
    }
}

}  // namespace quillon
