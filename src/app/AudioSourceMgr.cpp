#include "app/AudioSourceMgr.h"

namespace quillon {

// No channel plays yet, so there is no source whose volume could change.
void AudioSourceMgr::UpdateMusicVolume() {}
void AudioSourceMgr::UpdateSoundVolume() {}

}  // namespace quillon
