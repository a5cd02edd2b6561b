// Process-wide flags and settings shared by the whole game, and the accessors of
// the persisted sound settings.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/GameObject.h"

namespace quillon {

class JsonGamePrefs;

class GameGlobal {
public:
    static inline int FPS = 60;
    static inline bool IsAppStarted = false;
    static inline bool IsAppExit = false;
    static inline int IsEEA = 0;
    static inline int NoADS = 0;
    static inline int TestADS = 0;
    static constexpr const char* kDefaultOptIP = "localhost";
    static inline std::string OptIP = kDefaultOptIP;  // the "opt_ip" setting once ApplySettings ran
    static inline int SwitchMusic = 1;
    static inline bool IsEnableAtlasAutoUnload = true;
    static inline uint32_t BGMHandle = 0;
    static inline int Gui2Culling = 11;
    static inline int nUiCamera2Culling = 1 << 11;
    static inline JsonGamePrefs* mJsonCfg = nullptr;

    // Takes the deployment settings that hold defaults of these fields.
    static void ApplySettings();

    static void SetGmGlobalFlag(std::string_view k, bool b);
    static bool IsGmGlobalFlag(std::string_view type);

    static JsonGamePrefs* LoadConfig();
    static void OnBeginScene();

    static void SetMusicEnable(bool b);
    static bool GetMusicEnable();
    static void SetSoundEnable(bool b);
    static bool GetSoundEnable();
    static void SetVoiceEnable(bool b);
    static bool GetVoiceEnable();
    static void SetMusicVolume(float v);
    static float GetMusicVolume();
    static void SetSoundVolume(float v);
    static float GetSoundVolume();
    static void SetVoiceVolume(float v);
    static float GetVoiceVolume();

    // "/A/B/C" for C under B under the scene root A.
    static std::string GetGameObjectPath(const engine::GameObject* o);

    // Returns every field to its initial value (tests and a fresh start).
    static void Reset();

private:
    struct CaseInsensitiveLess {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };
    static inline std::unique_ptr<std::map<std::string, bool, CaseInsensitiveLess>> mGmFlagDict;
};

}  // namespace quillon
