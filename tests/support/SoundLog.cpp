/*
 * Hooks into the audio manager's single play recorder for the object's lifetime and keeps what it
 * replaced, to put it back at the end. Logs must therefore end in the reverse order of their
 * making.
 */
#include "support/SoundLog.h"

#include <algorithm>

#include "engine/Time.h"

namespace testsupport {

SoundLog::SoundLog()
    : mPreviousRecorder(quillon::AudioSourceMgr::playRecorder()),
      mPreviousContext(quillon::AudioSourceMgr::playRecorderContext()) {
    quillon::AudioSourceMgr::SetPlayRecorder(&SoundLog::Record, this);
}

SoundLog::~SoundLog() { quillon::AudioSourceMgr::SetPlayRecorder(mPreviousRecorder, mPreviousContext); }

std::vector<int32_t> SoundLog::ids() const {
    std::vector<int32_t> out;
    out.reserve(mPlays.size());
    for (const Play& p : mPlays) out.push_back(p.id);
    return out;
}

int SoundLog::Count(int32_t id) const {
    return static_cast<int>(std::count_if(mPlays.begin(), mPlays.end(), [id](const Play& p) { return p.id == id; }));
}

// The recorder is a plain function with a context pointer, which the constructor set to this log.
void SoundLog::Record(void* context, int32_t id) {
    static_cast<SoundLog*>(context)->mPlays.push_back({engine::Time::frameCount(), id});
}

}  // namespace testsupport
