// A sound source on a scene object. The mixer is silent: a source only keeps time, on the
// player's unscaled clock, so a clip that is not looped stops playing once its length has
// passed since it started. A source stops when it is disabled or its object deactivated.
#pragma once

#include "engine/AudioClip.h"
#include "engine/Behaviour.h"

namespace engine {

class AudioSource final : public Behaviour {
    ENGINE_TYPE(AudioSource, Behaviour, "Engine")
public:
    AudioSource() = default;

    AudioClip* clip() const { return mClip.get(); }
    // A new clip stops the source and rewinds it.
    void set_clip(AudioClip* clip);

    // Plays the clip from its start; nothing without a clip.
    void Play();
    // Holds the position; `UnPause` goes on from it.
    void Pause();
    void UnPause();
    void Stop();
    // Started, not paused or stopped, and (unless looped) not past the clip's end.
    bool isPlaying() const;
    // Seconds into the clip: wrapped for a looped clip, at most its length otherwise.
    float time() const;

    float volume() const { return mVolume; }
    void set_volume(float v);
    bool mute() const { return mMute; }
    void set_mute(bool m) { mMute = m; }
    bool loop() const { return mLoop; }
    void set_loop(bool l) { mLoop = l; }
    // Degrees, 0 to 360.
    float spread() const { return mSpread; }
    void set_spread(float s);
    // 0 plain 2D sound, 1 fully 3D.
    float spatialBlend() const { return mSpatialBlend; }
    void set_spatialBlend(float b);

protected:
    void OnDisable() override { Stop(); }

private:
    enum class State : unsigned char { Stopped, Playing, Paused };
    // Seconds played, unwrapped.
    double Elapsed() const;

    Ref<AudioClip> mClip;
    State mState = State::Stopped;
    double mStartedAt = 0;  // clock reading at which position 0 would have played
    double mPausedAt = 0;   // seconds played when paused
    float mVolume = 1;
    bool mMute = false;
    bool mLoop = false;
    float mSpread = 0;
    float mSpatialBlend = 0;
};

}  // namespace engine
