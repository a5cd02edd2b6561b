#include "app/AudioSourceMgr.h"

namespace quillon {

void AudioSourceMgr::Init() {}

// No channel plays yet, so there is no source whose volume could change.
void AudioSourceMgr::UpdateMusicVolume() {}
void AudioSourceMgr::UpdateSoundVolume() {}
void AudioSourceMgr::Clear() {}

}  // namespace quillon
