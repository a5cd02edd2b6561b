// The player's sound switches and volumes, kept in `cfg/JsonGamePrefs.db`.
#pragma once

#include "data/UJsonBaseC.h"

namespace quillon {

class JsonGamePrefs : public UJsonBase<JsonGamePrefs> {
public:
    JsonGamePrefs() : UJsonBase("JsonGamePrefs") {}

    bool mEnableMusic = true;
    bool mEnableSound = true;
    bool mEnableVoice = true;
    int mMusicVolume = 100;  // percent
    int mSoundVolume = 100;
    int mVoiceVolume = 100;

protected:
    void ToJson(OrderedJson& out) const override;
    void FromJson(const OrderedJson& in) override;
};

}  // namespace quillon
