// A sequence: tweens, intervals and callbacks laid out on one timeline that plays,
// loops, completes and is killed as one tween. Items go in before the sequence first
// moves (the frame after it is made); a tween put into a sequence belongs to it from
// then on and cannot be killed or completed on its own. An endless tween counts as
// one loop inside a sequence. Callbacks passed in one frame run in time order.
#pragma once

#include "tween/InlineFunction.h"
#include "tween/Tween.h"

namespace tween {

class Sequence : public Tween {
public:
    Sequence() = default;

    // Puts `tween` at the end of the timeline.
    Sequence& Append(Tween tween);
    // Puts `tween` at `time` seconds from the sequence's start.
    Sequence& Insert(float time, Tween tween);
    // Lengthens the timeline by `seconds`.
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(Callback callback);
    Sequence& InsertCallback(float time, Callback callback);

private:
    friend class Tweens;
    Sequence(int32_t slot, uint32_t generation) : Tween(slot, generation) {}
};

}  // namespace tween
