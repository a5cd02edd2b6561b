// A particle effect's timing, without particles: it plays for its duration (again and
// again when looping), and its particles stay alive one lifetime after it stops
// emitting. A one-shot stops by itself at its duration. With "play on awake" it starts
// each time its object becomes active; deactivating the object stops and clears it.
// It steps in the every-frame callbacks, on scaled time. Content also gives the shape
// particles are emitted from.
#pragma once

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/Mesh.h"
#include "engine/SerializedField.h"

namespace engine {

class ParticleSystem final : public Behaviour {
    ENGINE_TYPE(ParticleSystem, Behaviour, "Engine")
public:
    // The emitter's shape; a mesh shape emits from `mesh`.
    struct ShapeModule {
        Ref<Mesh> mesh;
        static void DescribeFields(RecordFields<ShapeModule>& fields) { fields.Field("mesh", &ShapeModule::mesh); }
    };

    ParticleSystem() = default;
    static void DescribeFields(FieldList& fields) {
        Behaviour::DescribeFields(fields);
        fields.Field("duration", &ParticleSystem::mDuration)
            .Field("loop", &ParticleSystem::mLoop)
            .Field("playOnAwake", &ParticleSystem::mPlayOnAwake)
            .Field("startLifetime", &ParticleSystem::mStartLifetime)
            .Field("startColor", &ParticleSystem::mStartColor)
            .Field("shape", &ParticleSystem::mShape);
    }

    float duration() const { return mDuration; }
    void set_duration(float seconds) { mDuration = seconds > 0 ? seconds : 0; }
    bool loop() const { return mLoop; }
    void set_loop(bool loop) { mLoop = loop; }
    bool playOnAwake() const { return mPlayOnAwake; }
    void set_playOnAwake(bool play) { mPlayOnAwake = play; }
    float startLifetime() const { return mStartLifetime; }
    void set_startLifetime(float seconds) { mStartLifetime = seconds > 0 ? seconds : 0; }
    const Color& startColor() const { return mStartColor; }
    void set_startColor(const Color& color) { mStartColor = color; }
    ShapeModule& shape() { return mShape; }
    const ShapeModule& shape() const { return mShape; }

    // Starts emitting from time 0; a system that plays already plays on.
    void Play();
    // Stops emitting; the live particles finish their lifetime.
    void Stop();
    // Removes the live particles; a playing system goes on emitting.
    void Clear();
    bool isPlaying() const { return mPlaying; }
    // Playing, or particles still alive.
    bool isAlive() const { return mPlaying || mAfterglow > 0; }
    // Seconds into the current cycle.
    float time() const { return static_cast<float>(mTime); }

    void Update() override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    float mDuration = 5;
    bool mLoop = true;
    bool mPlayOnAwake = true;
    float mStartLifetime = 5;
    Color mStartColor;
    ShapeModule mShape;
    bool mPlaying = false;
    double mTime = 0;       // into the current cycle
    double mAfterglow = 0;  // seconds the last particles still live after emission stopped
};

}  // namespace engine
