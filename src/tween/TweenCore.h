// The state of one pooled tween slot, and how each kind of tween reads its start value
// and writes its value. Internal to the tween library: game code holds Tween handles.
// A slot keeps its buffers (id text, path points, sequence items) when it is recycled,
// so making tweens allocates nothing once the pools are warm.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Transform.h"
#include "tween/Eases.h"
#include "tween/InlineFunction.h"
#include "tween/Tween.h"
#include "tween/TweenPath.h"

namespace tween {

namespace detail {

enum class Kind : uint8_t {
    Sequence,
    LocalMove,
    Move,
    LocalRotate,
    Rotate,
    LocalScale,
    LocalScaleX,
    LocalScaleY,
    Float,
    Int,
    Color,
    Alpha,
    LocalPunch,
    LocalPath,
    Path,
};

// Times on a timeline are held as float seconds, as game code and routine waits give
// them: 0.3 + 0.2 is then 0.5, and a sequence of 0.5 s ends with a 0.5 s wait.
double Seconds(double t);

struct SequenceItem {
    double time = 0;    // seconds from the sequence's start
    int32_t slot = -1;  // the nested tween; -1 for a callback
    Callback callback;
};

// Where a tween stands: the loop it is in and the seconds into that loop.
struct LoopPos {
    long long loop = 0;
    double pos = 0;
    bool operator==(const LoopPos&) const = default;
};

struct Core {
    // The slot.
    int32_t slot = -1;
    uint32_t generation = 1;
    bool alive = false;
    bool isSequence = false;  // fixed for the slot's life: sequences and tweens pool apart
    Kind kind = Kind::Float;

    // Settings.
    std::string id;
    engine::Ref<engine::Object> target;
    engine::Ref<engine::Transform> transform;  // what the transform kinds write
    Ease ease = Ease::OutQuad;
    float overshoot = Eases::kDefaultOvershoot;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    float delay = 0;
    double duration = 0;  // one loop; a speed-based tween holds its speed here until it starts
    bool autoKill = true;
    bool snapping = false;
    bool relative = false;
    bool independent = false;
    bool speedBased = false;
    RotateMode rotateMode = RotateMode::Fast;
    PathType pathType = PathType::Linear;
    int resolution = TweenPath::kDefaultResolution;
    int vibrato = 10;
    float elasticity = 1;
    Callback onUpdate;
    Callback onComplete;
    InlineFunction<float()> getFloat;
    InlineFunction<void(float)> setFloat;
    InlineFunction<int()> getInt;
    InlineFunction<void(int)> setInt;
    InlineFunction<engine::Color()> getColor;
    InlineFunction<void(const engine::Color&)> setColor;

    // Values, x y z w (r g b a for colours).
    std::array<float, 4> endValue{};  // as given: end, punch or offset
    std::array<float, 4> startValue{};
    std::array<float, 4> change{};
    std::vector<engine::Vector3> waypoints;  // as given
    std::vector<engine::Vector3> points;     // the path walked: the start value, then the waypoints
    std::vector<float> lengths;              // running lengths of the path's samples

    // Timeline.
    int32_t parent = -1;  // the sequence that holds this tween
    int createdFrame = 0;
    double startScaled = 0;  // the player's clocks when the tween was made
    double startUnscaled = 0;
    bool started = false;   // start values read (a sequence: its first item reached)
    bool resolved = false;  // speed-based duration fixed
    bool complete = false;
    bool inert = false;  // a nested tween whose object has gone: never written again
    LoopPos at;          // where it stands, once started

    // Sequences.
    std::vector<SequenceItem> items;  // in time order; equal times keep insertion order
    double cursor = 0;                // the sequence time its items stand at
    bool fresh = true;                // callbacks at time 0 of this loop are still to run

    // Back to an empty slot; buffers keep their room.
    void Clear();
    bool IsTransformKind() const;
    // Seconds from the start to the end of the last loop, delay included; infinity for endless loops.
    double Full() const;
    int EffectiveLoops() const;
    // The object to write has gone: a target that was set, or the transform a transform kind writes.
    bool SubjectGone() const { return target.expired() || (IsTransformKind() && !transform); }

    // Reads the start value from the object and works out the change.
    void ReadStart();
    // The distance a speed-based tween covers, from the start value read last.
    float Distance() const;
    // Writes the value at eased fraction `eased` of the change.
    void Apply(float eased);
};

}  // namespace detail
}  // namespace tween
