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
    ReadField(in, "mEnableMusic", mEnableMusic);
    ReadField(in, "mEnableSound", mEnableSound);
    ReadField(in, "mEnableVoice", mEnableVoice);
    ReadField(in, "mMusicVolume", mMusicVolume);
    ReadField(in, "mSoundVolume", mSoundVolume);
    ReadField(in, "mVoiceVolume", mVoiceVolume);
}

}  // namespace quillon
