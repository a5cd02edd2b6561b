/*
 * Works out playback purely from clock readings: a start time while playing, a stored position
 * while paused. Nothing runs at a clip's end, so the state stays Playing and isPlaying compares
 * the elapsed time instead.
 */
#include "engine/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/Time.h"

namespace engine {
namespace {
double Now() { return Time::realtimeSinceStartup(); }
// A NaN fails the first comparison and becomes the lower bound.
float Clamp(float v, float lo, float hi) { return v > lo ? (v < hi ? v : hi) : lo; }
}  // namespace

void AudioSource::set_clip(AudioClip* clip) {
    if (mClip.get() == clip) return;
    Stop();
    mClip = clip;
}

void AudioSource::Play() {
    if (!mClip) return;
    mState = State::Playing;
    mStartedAt = Now();
}

void AudioSource::Pause() {
    if (mState != State::Playing) return;
    // Read before the state changes, since Elapsed chooses its source by state.
    mPausedAt = Elapsed();
    mState = State::Paused;
}

void AudioSource::UnPause() {
    if (mState != State::Paused) return;
    // Moves the start back by the time already played: paused at 3 s and resumed at clock 10, it
    // becomes 7.
    mStartedAt = Now() - mPausedAt;
    mState = State::Playing;
}

void AudioSource::Stop() {
    mState = State::Stopped;
    mPausedAt = 0;
}

double AudioSource::Elapsed() const {
    switch (mState) {
        case State::Playing:
            return Now() - mStartedAt;
        case State::Paused:
            return mPausedAt;
        case State::Stopped:
            break;
    }
    return 0;
}

bool AudioSource::isPlaying() const {
    const AudioClip* c = mClip.get();
    if (mState != State::Playing || !c) return false;
    return mLoop || Elapsed() < static_cast<double>(c->length());
}

float AudioSource::time() const {
    const AudioClip* c = mClip.get();
    if (!c || c->length() <= 0) return 0;
    const double length = c->length();
    const double t = Elapsed();
    // At 5 s into a 2 s clip, this gives 1 when looped and 2 otherwise.
    return static_cast<float>(mLoop ? std::fmod(t, length) : std::min(t, length));
}

void AudioSource::set_volume(float v) { mVolume = Clamp(v, 0, 1); }
void AudioSource::set_spread(float s) { mSpread = Clamp(s, 0, 360); }
void AudioSource::set_spatialBlend(float b) { mSpatialBlend = Clamp(b, 0, 1); }

}  // namespace engine
