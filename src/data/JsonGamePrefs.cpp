#include "data/JsonGamePrefs.h"

namespace quillon {
namespace {
template <class T>
void ReadField(const nlohmann::json& in, const char* name, T& field) {
    auto it = in.find(name);
    if (it != in.end() && !it->is_null()) field = it->get<T>();
}
}  // namespace

void JsonGamePrefs::ToJson(nlohmann::json& out) const {
    out["mEnableMusic"] = mEnableMusic;
    out["mEnableSound"] = mEnableSound;
    out["mEnableVoice"] = mEnableVoice;
    out["mMusicVolume"] = mMusicVolume;
    out["mSoundVolume"] = mSoundVolume;
    out["mVoiceVolume"] = mVoiceVolume;
}

void JsonGamePrefs::FromJson(const nlohmann::json& in) {
    if (!in.is_object()) throw nlohmann::json::type_error::create(302, "settings file is not an object", &in);
    // Read into a copy: a field of the wrong type throws, and the record must then stay as it was.
    JsonGamePrefs read = *this;
    ReadField(in, "mEnableMusic", read.mEnableMusic);
    ReadField(in, "mEnableSound", read.mEnableSound);
    ReadField(in, "mEnableVoice", read.mEnableVoice);
    ReadField(in, "mMusicVolume", read.mMusicVolume);
    ReadField(in, "mSoundVolume", read.mSoundVolume);
    ReadField(in, "mVoiceVolume", read.mVoiceVolume);
    *this = read;
}

}  // namespace quillon
