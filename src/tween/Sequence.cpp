/*
 * Adds items to a sequence's timeline. The builder calls resolve the handles to pool cores, pass
 * the work on with a cleaned time, or -1 for the end, and return the sequence for chaining whether
 * or not the item went in. A refusal only logs a warning.
 */
#include "tween/Sequence.h"

#include <cmath>

#include "engine/Debug.h"
#include "tween/TweenPool.h"
#include "tween/Tweens.h"

namespace tween {
namespace {

using detail::Core;
using detail::TweenPool;

// Turns negative, infinite and NaN times into 0, so a caller's negative time cannot pass for the
// -1 that means the end.
double Time(float t) { return std::isfinite(t) && t > 0 ? t : 0; }

void Refused(const char* what) {
    if (Tweens::logBehaviour() == LogBehaviour::ErrorsOnly) return;
    engine::Debug::LogWarning(std::string("Sequence: ") + what +
                              " refused: the sequence has started, or the tween is started, nested or gone");
}

}  // namespace

Sequence& Sequence::Append(Tween tween) {
    Core* s = TweenPool::Resolve(mSlot, mGeneration);
    Core* t = TweenPool::Resolve(tween.mSlot, tween.mGeneration);
    if (!s || !t || !TweenPool::Insert(*s, -1, *t)) Refused("Append");
    return *this;
}

Sequence& Sequence::Insert(float time, Tween tween) {
    Core* s = TweenPool::Resolve(mSlot, mGeneration);
    Core* t = TweenPool::Resolve(tween.mSlot, tween.mGeneration);
    if (!s || !t || !TweenPool::Insert(*s, Time(time), *t)) Refused("Insert");
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    Core* s = TweenPool::Resolve(mSlot, mGeneration);
    // Closed once the sequence starts or is nested: its length must not change under a running
    // clock or a parent's layout.
    if (s && s->isSequence && !s->started && s->parent < 0) {
        s->duration = detail::Seconds(s->duration + Time(seconds));
    } else {
        Refused("AppendInterval");
    }
    return *this;
}

Sequence& Sequence::AppendCallback(Callback callback) {
    Core* s = TweenPool::Resolve(mSlot, mGeneration);
    if (!s || !TweenPool::InsertCallback(*s, -1, std::move(callback))) Refused("AppendCallback");
    return *this;
}

Sequence& Sequence::InsertCallback(float time, Callback callback) {
    Core* s = TweenPool::Resolve(mSlot, mGeneration);
    if (!s || !TweenPool::InsertCallback(*s, Time(time), std::move(callback))) Refused("InsertCallback");
    return *this;
}

}  // namespace tween
