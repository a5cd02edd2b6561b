/*
 * Runs a play clock that advances by the frame's delta up to mDuration, then wraps or stops;
 * stopping starts a countdown in mAfterglow from mStartLifetime, which Update lowers to zero.
 */
#include "engine/ParticleSystem.h"

#include <cmath>

#include "engine/Time.h"

namespace engine {
namespace {
// The player's tolerance for "this time has come".
constexpr double kTolerance = 1e-9;
}  // namespace

void ParticleSystem::Play() {
    if (mPlaying) return;
    mPlaying = true;
    mTime = 0;
}

void ParticleSystem::Stop() {
    if (!mPlaying) return;
    mPlaying = false;
    mAfterglow = mStartLifetime;
}

void ParticleSystem::Clear() { mAfterglow = 0; }

void ParticleSystem::Update() {
    const double dt = Time::deltaTime();
    if (!mPlaying) {
        mAfterglow = mAfterglow > dt + kTolerance ? mAfterglow - dt : 0;
        return;
    }
    mTime += dt;
    if (mTime + kTolerance < mDuration) return;
    if (mLoop) {
        // With mDuration 2, a time of 2.25 wraps to 0.25, so the overshoot is kept.
        mTime = mDuration > 0 ? std::fmod(mTime, static_cast<double>(mDuration)) : 0;
    } else {
        mTime = mDuration;
        Stop();
    }
}

void ParticleSystem::OnEnable() {
    if (mPlayOnAwake) Play();
}

void ParticleSystem::OnDisable() {
    Stop();
    // Has to follow Stop, which sets mAfterglow again.
    Clear();
}

}  // namespace engine
