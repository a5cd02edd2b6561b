#include "data/JsonGamePrefs.h"

namespace quillon {

void JsonGamePrefs::ToJson(OrderedJson& out) const {
    out["mEnableMusic"] = mEnableMusic;
    out["mEnableSound"] = mEnableSound;
    out["mEnableVoice"] = mEnableVoice;
    out["mMusicVolume"] = mMusicVolume;
    out["mSoundVolume"] = mSoundVolume;
    out["mVoiceVolume"] = mVoiceVolume;
}

void JsonGamePrefs::FromJson(const OrderedJson& in) {
    if (!in.is_object()) JsonHelper::TypeError(in, "object");
    // Read into a copy: a member of the wrong type throws, and the fields must then stay as they were.
    JsonGamePrefs read = *this;
    JsonHelper::ReadMember(in, "mEnableMusic", read.mEnableMusic);
    JsonHelper::ReadMember(in, "mEnableSound", read.mEnableSound);
    JsonHelper::ReadMember(in, "mEnableVoice", read.mEnableVoice);
    JsonHelper::ReadMember(in, "mMusicVolume", read.mMusicVolume);
    JsonHelper::ReadMember(in, "mSoundVolume", read.mSoundVolume);
    JsonHelper::ReadMember(in, "mVoiceVolume", read.mVoiceVolume);
    *this = read;
}

}  // namespace quillon
