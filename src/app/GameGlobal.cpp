#include "app/GameGlobal.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>

#include "app/AudioSourceMgr.h"
#include "data/JsonGamePrefs.h"
#include "engine/Settings.h"

namespace quillon {

bool GameGlobal::CaseInsensitiveLess::operator()(std::string_view a, std::string_view b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

void GameGlobal::ApplySettings() { OptIP = engine::Settings::GetString("opt_ip", kDefaultOptIP); }

void GameGlobal::SetGmGlobalFlag(std::string_view k, bool b) {
    if (!mGmFlagDict) mGmFlagDict = std::make_unique<std::map<std::string, bool, CaseInsensitiveLess>>();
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
        mJsonCfg = record;
    }
    return mJsonCfg;
}

void GameGlobal::OnBeginScene() { LoadConfig(); }

namespace {
// v × 100 truncated toward zero, computed in single precision as the stored volume is.
// A script may pass anything: NaN stores 0 and values past the int range stop at its ends.
int Percent(float v) {
    const float p = v * 100.0f;
    if (!(p == p)) return 0;
    if (p >= 2147483648.0f) return INT32_MAX;
    if (p <= -2147483648.0f) return INT32_MIN;
    return static_cast<int>(p);
}
}  // namespace

void GameGlobal::SetMusicEnable(bool b) {
    if (!mJsonCfg) return;
    mJsonCfg->mEnableMusic = b;
    mJsonCfg->Flush();
    AudioSourceMgr::UpdateMusicVolume();
}
bool GameGlobal::GetMusicEnable() { return mJsonCfg ? mJsonCfg->mEnableMusic : true; }

void GameGlobal::SetSoundEnable(bool b) {
    if (!mJsonCfg) return;
    mJsonCfg->mEnableSound = b;
    mJsonCfg->Flush();
    AudioSourceMgr::UpdateSoundVolume();
}
bool GameGlobal::GetSoundEnable() { return mJsonCfg ? mJsonCfg->mEnableSound : true; }

void GameGlobal::SetVoiceEnable(bool b) {
    if (!mJsonCfg) return;
    mJsonCfg->mEnableVoice = b;
    mJsonCfg->Flush();
}
bool GameGlobal::GetVoiceEnable() { return mJsonCfg ? mJsonCfg->mEnableVoice : true; }

void GameGlobal::SetMusicVolume(float v) {
    if (!mJsonCfg) return;
    mJsonCfg->mMusicVolume = Percent(v);
    mJsonCfg->Flush();
    AudioSourceMgr::UpdateMusicVolume();
}
float GameGlobal::GetMusicVolume() { return mJsonCfg ? static_cast<float>(mJsonCfg->mMusicVolume) / 100.0f : 1.0f; }

void GameGlobal::SetSoundVolume(float v) {
    if (!mJsonCfg) return;
    mJsonCfg->mSoundVolume = Percent(v);
    mJsonCfg->Flush();
    AudioSourceMgr::UpdateSoundVolume();
}
float GameGlobal::GetSoundVolume() { return mJsonCfg ? static_cast<float>(mJsonCfg->mSoundVolume) / 100.0f : 1.0f; }

void GameGlobal::SetVoiceVolume(float v) {
    if (!mJsonCfg) return;
    mJsonCfg->mVoiceVolume = Percent(v);
    mJsonCfg->Flush();
}
float GameGlobal::GetVoiceVolume() { return mJsonCfg ? static_cast<float>(mJsonCfg->mVoiceVolume) / 100.0f : 1.0f; }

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
    mJsonCfg = nullptr;
    mGmFlagDict.reset();
    ApplySettings();
}

}  // namespace quillon
