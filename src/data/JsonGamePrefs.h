// The persisted sound settings.
#pragma once

#include "data/UJsonBaseC.h"

namespace quillon {

class JsonGamePrefs : public UJsonBase<JsonGamePrefs> {
public:
    JsonGamePrefs() : UJsonBase("JsonGamePrefs") {}

    bool mEnableMusic = true;
    bool mEnableSound = true;
    bool mEnableVoice = true;
    int mMusicVolume = 100;
    int mSoundVolume = 100;
    int mVoiceVolume = 100;

protected:
    void ToJson(nlohmann::json& out) const override;
    void FromJson(const nlohmann::json& in) override;
};

}  // namespace quillon
