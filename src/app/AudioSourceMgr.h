// The audio channels (sounds and music). For now only the volume updates that the
// sound settings call and the stop that scene loading calls exist; plays join when the
// audio channels land.
#pragma once

namespace quillon {

class AudioSourceMgr {
public:
    // Set-up entry of the audio channels; the channels are not built yet.
    static void Init();
    static void UpdateMusicVolume();
    static void UpdateSoundVolume();
    // Stops every sound and the music (nothing plays yet).
    static void Clear();
};

}  // namespace quillon
