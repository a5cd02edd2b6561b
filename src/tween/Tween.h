// A handle on one tween (or sequence) of the tween library. A handle is a slot and the
// generation of the tween in it: once the tween is killed its slot goes to the next
// tween made, and the old handle becomes inert (settings do nothing, queries answer
// "not active"), so game code may keep handles as long as it likes.
//
// Settings are chained: Tweens::MoveLocal(t, end, 1).SetEase(Ease::Linear).SetId(key).
// Timing settings (delay, loops, speed-based, relative) are read when the tween starts:
// set them in the frame it is made, before it starts or goes into a sequence; later
// they are ignored. Ease, snapping, id, target, auto-kill and callbacks may change at
// any time.
#pragma once

#include <cstdint>
#include <string_view>

#include "tween/Eases.h"
#include "tween/InlineFunction.h"

namespace engine {
class Object;
}

namespace tween {

enum class LoopType : uint8_t {
    Restart,  // every loop runs from the start values to the end
    Yoyo,     // every other loop runs the eased curve backwards
};

enum class RotateMode : uint8_t {
    Fast,           // each angle the short way round
    FastBeyond360,  // each angle by the full difference to the end angle, turns included
};

class Tween {
public:
    Tween() = default;

    // Not killed yet. A tween with auto-kill stops being active when it completes.
    bool IsActive() const;
    // Active and not complete.
    bool IsPlaying() const;
    bool IsComplete() const;
    bool IsSequence() const;
    // Seconds of one loop, or of every loop with `includeLoops` (-1 for endless loops);
    // a speed-based tween knows its duration once it has started.
    float Duration(bool includeLoops = false) const;
    // Loops run to their end so far.
    int CompletedLoops() const;
    std::string_view id() const;
    engine::Object* target() const;

    Tween& SetEase(Ease ease);
    // `overshoot`: the Back overshoot, the Elastic amplitude, the Flash count.
    Tween& SetEase(Ease ease, float overshoot);
    // `loops` -1: endless.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    // Seconds before the first loop starts.
    Tween& SetDelay(float seconds);
    // Written values are rounded to whole numbers.
    Tween& SetSnapping(bool snapping = true);
    // The end value is an offset from the start value.
    Tween& SetRelative(bool relative = true);
    // Runs on unscaled time: time scale 0 does not hold it.
    Tween& SetIndependentUpdate(bool independent = true);
    // The duration given at creation is a speed in units per second; the duration is
    // the distance to go over that speed, taken when the tween starts.
    Tween& SetSpeedBased(bool speedBased = true);
    Tween& SetId(std::string_view id);
    // The object the tween belongs to, for Kill and Complete by target; kept weakly:
    // once the object is destroyed the tween is killed before it writes again.
    Tween& SetTarget(engine::Object* target);
    // Without auto-kill a completed tween stays (inactive only once killed).
    Tween& SetAutoKill(bool autoKill = true);
    // Runs every frame the tween writes, after the write. Callbacks (a lambda, a
    // std::function) are moved in and kept inline up to Callback::kInlineSize bytes.
    Tween& OnUpdate(Callback callback);
    // Runs once, when the last loop ends.
    Tween& OnComplete(Callback callback);

    // Stops the tween where it is, without callbacks. With `complete` it first jumps to
    // the end of the loop it is in, callbacks on (endless tweens too).
    void Kill(bool complete = false);
    // Jumps to the end of the last loop. Without callbacks, those of sequences and of
    // nested tweens are skipped, the tween's own OnComplete still runs. An endless
    // tween is left running.
    void Complete(bool withCallbacks = true);

    bool operator==(const Tween&) const = default;
    explicit operator bool() const { return IsActive(); }

protected:
    friend class Tweens;
    friend class Sequence;
    Tween(int32_t slot, uint32_t generation) : mSlot(slot), mGeneration(generation) {}

    int32_t mSlot = -1;
    uint32_t mGeneration = 0;
};

}  // namespace tween
