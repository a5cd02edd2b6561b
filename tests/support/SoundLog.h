// Records every sound the game asks for by table id while it lives, with the frame of
// the ask, whether the sound table has a row for it or not: tests check the sounds a
// Part plays without sound rows. Logs nest: the one made last records, and the one
// before it records again once that one ends.
#pragma once

#include <cstdint>
#include <vector>

#include "app/AudioSourceMgr.h"

namespace testsupport {

class SoundLog {
public:
    struct Play {
        int frame = 0;  // engine::Time::frameCount() of the play
        int32_t id = 0;
        bool operator==(const Play&) const = default;
    };

    SoundLog();
    ~SoundLog();
    SoundLog(const SoundLog&) = delete;
    SoundLog& operator=(const SoundLog&) = delete;

    const std::vector<Play>& plays() const { return mPlays; }
    // The ids in the order played.
    std::vector<int32_t> ids() const;
    int Count(int32_t id) const;
    void Clear() { mPlays.clear(); }

private:
    static void Record(void* context, int32_t id);

    std::vector<Play> mPlays;
    quillon::AudioSourceMgr::PlayRecorder mPreviousRecorder;
    void* mPreviousContext;
};

}  // namespace testsupport
