// The audio channels (sounds and music). For now only the volume updates that the
// sound settings call exist; plays join when the audio channels land.
#pragma once

namespace quillon {

class AudioSourceMgr {
public:
    static void UpdateMusicVolume();
    static void UpdateSoundVolume();
};

}  // namespace quillon
