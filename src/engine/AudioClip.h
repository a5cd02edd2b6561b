// An audio clip: sample frames, channels and frequency, read from a PCM WAV file. The
// mixer is silent, so only what playback timing needs is kept.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/Object.h"

namespace engine {

class AudioClip final : public Object {
    ENGINE_TYPE(AudioClip, Object, "Engine")
public:
    // A clip from a RIFF/WAVE file with PCM (or float) samples; null (engine log) otherwise.
    static AudioClip* CreateFromWav(std::string_view name, std::span<const uint8_t> wav);
    static AudioClip* Create(std::string_view name, int samples, int channels, int frequency);
    // Sample frames, channels and frequency of a WAV file; false with `error` set otherwise.
    static bool ParseWav(std::span<const uint8_t> wav, int& frames, int& channels, int& frequency, std::string& error);

    int samples() const { return mSamples; }
    int channels() const { return mChannels; }
    int frequency() const { return mFrequency; }
    float length() const { return mFrequency > 0 ? static_cast<float>(mSamples) / static_cast<float>(mFrequency) : 0; }

private:
    AudioClip(std::string_view name, int samples, int channels, int frequency)
        : Object(name), mSamples(samples), mChannels(channels), mFrequency(frequency) {}
    friend class Object;

    int mSamples;
    int mChannels;
    int mFrequency;
};

}  // namespace engine
