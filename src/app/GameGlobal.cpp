/*
 * Keeps the game's process-wide flags and passes the sound settings through to the stored
 * preferences record. LoadConfig reads that record once and publishes it in mJsonCfg; the setters
 * write into it through Store, and the getters read it through Enabled and Volume. Until then the
 * setters drop their value and the getters answer enabled and full volume. Debug flags live apart
 * in a map created on first use.
 */
#include "app/GameGlobal.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "app/AudioSourceMgr.h"
#include "data/JsonGamePrefs.h"
#include "engine/Settings.h"

namespace quillon {

// Orders names byte by byte after lowering their case, so "GodMode" and "godmode" are one key. The
// unsigned casts are needed because std::tolower is undefined for negative chars.
bool GameGlobal::CaseInsensitiveLess::operator()(std::string_view a, std::string_view b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

void GameGlobal::ApplySettings() { OptIP = engine::Settings::GetString("opt_ip", kDefaultOptIP); }

void GameGlobal::SetGmGlobalFlag(std::string_view k, bool b) {
    if (!mGmFlagDict) mGmFlagDict = std::make_unique<std::map<std::string, bool, CaseInsensitiveLess>>();
    // The comparator is transparent, so the search works on the view itself and a std::string is
    // built only for a new flag.
    auto it = mGmFlagDict->find(k);
    if (it != mGmFlagDict->end()) {
        it->second = b;
    } else {
        mGmFlagDict->emplace(std::string(k), b);
    }
}

bool GameGlobal::IsGmGlobalFlag(std::string_view type) {
    if (!mGmFlagDict) return false;
    auto it = mGmFlagDict->find(type);
    return it != mGmFlagDict->end() && it->second;
}

JsonGamePrefs* GameGlobal::LoadConfig() {
    if (!mJsonCfg) {
        JsonGamePrefs* record = JsonGamePrefs::GetInstance();
        record->Read();
        // Published only after Read has returned; later calls hand back the same pointer without
        // reading again.
        mJsonCfg = record;
    }
    return mJsonCfg;
}

void GameGlobal::OnBeginScene() { LoadConfig(); }

namespace {
// v × 100 truncated toward zero, computed in single precision as the stored volume is.
// A script may pass anything: NaN stores 0 and values past the int range stop at its ends.
int Percent(float v) {
    // The float product decides the result: 0.29f × 100 rounds to 29 here, while a double product
    // would fall just short and truncate to 28.
    const float p = v * 100.0f;
    if (!(p == p)) return 0;
    // The range is tested before the cast because converting an out-of-range float to int is
    // undefined. 2147483648 is used as the limit since a float cannot hold INT32_MAX exactly.
    if (p >= 2147483648.0f) return INT32_MAX;
    if (p <= -2147483648.0f) return INT32_MIN;
    return static_cast<int>(p);
}

// Stores one sound setting, writes the prefs through and lets the players pick the new level up.
template <typename T>
void Store(T JsonGamePrefs::*field, T value, void (*apply)() = nullptr) {
    JsonGamePrefs* cfg = GameGlobal::mJsonCfg;
    if (!cfg) return;
    cfg->*field = value;
    cfg->Flush();
    // Runs last, so the players are notified when the record already holds the new value. The
    // voice setters pass no callback.
    if (apply) apply();
}

bool Enabled(bool JsonGamePrefs::*field) { return GameGlobal::mJsonCfg ? GameGlobal::mJsonCfg->*field : true; }

float Volume(int JsonGamePrefs::*field) {
    return GameGlobal::mJsonCfg ? static_cast<float>(GameGlobal::mJsonCfg->*field) / 100.0f : 1.0f;
}
}  // namespace

void GameGlobal::SetMusicEnable(bool b) { Store(&JsonGamePrefs::mEnableMusic, b, AudioSourceMgr::UpdateMusicVolume); }
bool GameGlobal::GetMusicEnable() { return Enabled(&JsonGamePrefs::mEnableMusic); }

void GameGlobal::SetSoundEnable(bool b) { Store(&JsonGamePrefs::mEnableSound, b, AudioSourceMgr::UpdateSoundVolume); }
bool GameGlobal::GetSoundEnable() { return Enabled(&JsonGamePrefs::mEnableSound); }

void GameGlobal::SetVoiceEnable(bool b) { Store(&JsonGamePrefs::mEnableVoice, b); }
bool GameGlobal::GetVoiceEnable() { return Enabled(&JsonGamePrefs::mEnableVoice); }

void GameGlobal::SetMusicVolume(float v) {
    Store(&JsonGamePrefs::mMusicVolume, Percent(v), AudioSourceMgr::UpdateMusicVolume);
}
float GameGlobal::GetMusicVolume() { return Volume(&JsonGamePrefs::mMusicVolume); }

void GameGlobal::SetSoundVolume(float v) {
    Store(&JsonGamePrefs::mSoundVolume, Percent(v), AudioSourceMgr::UpdateSoundVolume);
}
float GameGlobal::GetSoundVolume() { return Volume(&JsonGamePrefs::mSoundVolume); }

void GameGlobal::SetVoiceVolume(float v) { Store(&JsonGamePrefs::mVoiceVolume, Percent(v)); }
float GameGlobal::GetVoiceVolume() { return Volume(&JsonGamePrefs::mVoiceVolume); }

// Climbs from the object to its root, putting each name and then its slash in front: "/C", then
// "/B/C", then "/A/B/C". A null object gives an empty path.
std::string GameGlobal::GetGameObjectPath(const engine::GameObject* o) {
    std::string path;
    for (const engine::Transform* t = o ? o->transform() : nullptr; t; t = t->parent()) {
        path.insert(0, t->gameObject()->name());
        path.insert(0, "/");
    }
    return path;
}

void GameGlobal::Reset() {
    FPS = 60;
    IsAppStarted = false;
    IsAppExit = false;
    IsEEA = NoADS = TestADS = 0;
    SwitchMusic = 1;
    IsEnableAtlasAutoUnload = true;
    BGMHandle = 0;
    Gui2Culling = 11;
    nUiCamera2Culling = 1 << 11;
    // Only the pointer is dropped; the next LoadConfig fetches the record and reads it again.
    mJsonCfg = nullptr;
    mGmFlagDict.reset();
    ApplySettings();
}

}  // namespace quillon
