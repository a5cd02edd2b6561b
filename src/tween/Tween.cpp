/*
 * Carries out the calls on a tween handle by looking its slot and generation up in the pool on
 * every use. When the lookup gives null, queries return an empty answer and settings do nothing.
 * Settings write straight into the core that was found; those that shape the timing are dropped
 * without a warning once the tween has started or sits in a sequence. Kill and Complete pass on to
 * the pool, and only for tweens outside a sequence.
 */
#include "tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "tween/TweenPool.h"

namespace tween {
namespace {

using detail::Core;
using detail::TweenPool;

// Timing of a tween inside a sequence is fixed by the sequence's layout.
bool TimingOpen(const Core& c) { return c.parent < 0 && !c.started; }

// NaN, infinity and negative values become 0.
float NonNegative(float s) { return std::isfinite(s) && s > 0 ? s : 0; }

}  // namespace

bool Tween::IsActive() const { return TweenPool::Resolve(mSlot, mGeneration) != nullptr; }

bool Tween::IsPlaying() const {
    const Core* c = TweenPool::Resolve(mSlot, mGeneration);
    return c && !c->complete;
}

bool Tween::IsComplete() const {
    const Core* c = TweenPool::Resolve(mSlot, mGeneration);
    return c && c->complete;
}

bool Tween::IsSequence() const {
    const Core* c = TweenPool::Resolve(mSlot, mGeneration);
    return c && c->isSequence;
}

float Tween::Duration(bool includeLoops) const {
    const Core* c = TweenPool::Resolve(mSlot, mGeneration);
    if (!c) return 0;
    if (!includeLoops) return static_cast<float>(c->duration);
    // The delay is not counted: 2 seconds with 3 loops gives 6. Loops set to 0 count as one.
    const int loops = c->EffectiveLoops();
    return loops < 0 ? -1 : static_cast<float>(c->duration * loops);
}

int Tween::CompletedLoops() const {
    const Core* c = TweenPool::Resolve(mSlot, mGeneration);
    if (!c || !c->started) return 0;
    // A running tween reports its loop index, capped to fit an int since an endless tween keeps
    // counting; a complete one reports its full loop count.
    return c->complete ? c->EffectiveLoops() : static_cast<int>(std::min<long long>(c->at.loop, INT32_MAX));
}

std::string_view Tween::id() const {
    const Core* c = TweenPool::Resolve(mSlot, mGeneration);
    // The view points into the core's own text, so copy it if it must outlast the tween or a later
    // SetId.
    return c ? std::string_view(c->id) : std::string_view();
}

engine::Object* Tween::target() const {
    const Core* c = TweenPool::Resolve(mSlot, mGeneration);
    return c ? c->target.get() : nullptr;
}

Tween& Tween::SetEase(Ease ease) {
    if (Core* c = TweenPool::Resolve(mSlot, mGeneration)) c->ease = ease;
    return *this;
}

Tween& Tween::SetEase(Ease ease, float overshoot) {
    if (Core* c = TweenPool::Resolve(mSlot, mGeneration)) {
        c->ease = ease;
        c->overshoot = std::isfinite(overshoot) ? overshoot : Eases::kDefaultOvershoot;
    }
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    Core* c = TweenPool::Resolve(mSlot, mGeneration);
    if (c && TimingOpen(*c)) {
        // Every negative count is stored as -1, the one endless value. 0 is kept and played as one
        // loop by EffectiveLoops.
        c->loops = loops < 0 ? -1 : loops;
        c->loopType = type;
    }
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    Core* c = TweenPool::Resolve(mSlot, mGeneration);
    if (c && TimingOpen(*c)) c->delay = NonNegative(seconds);
    return *this;
}

Tween& Tween::SetSnapping(bool snapping) {
    if (Core* c = TweenPool::Resolve(mSlot, mGeneration)) c->snapping = snapping;
    return *this;
}

Tween& Tween::SetRelative(bool relative) {
    Core* c = TweenPool::Resolve(mSlot, mGeneration);
    // Nesting does not close this one, only the start does: ReadStart is where the flag is used.
    if (c && !c->started) c->relative = relative;
    return *this;
}

Tween& Tween::SetIndependentUpdate(bool independent) {
    if (Core* c = TweenPool::Resolve(mSlot, mGeneration)) c->independent = independent;
    return *this;
}

Tween& Tween::SetSpeedBased(bool speedBased) {
    Core* c = TweenPool::Resolve(mSlot, mGeneration);
    // A sequence has no start and end values, so no distance to divide by a speed.
    if (c && TimingOpen(*c) && !c->isSequence) c->speedBased = speedBased;
    return *this;
}

Tween& Tween::SetId(std::string_view id) {
    if (Core* c = TweenPool::Resolve(mSlot, mGeneration)) c->id.assign(id);
    return *this;
}

Tween& Tween::SetTarget(engine::Object* target) {
    if (Core* c = TweenPool::Resolve(mSlot, mGeneration)) c->target = target;
    return *this;
}

Tween& Tween::SetAutoKill(bool autoKill) {
    if (Core* c = TweenPool::Resolve(mSlot, mGeneration)) c->autoKill = autoKill;
    return *this;
}

Tween& Tween::OnUpdate(Callback callback) {
    // There is one callback per event: a second call replaces the first, and an empty one removes
    // it.
    if (Core* c = TweenPool::Resolve(mSlot, mGeneration)) c->onUpdate = std::move(callback);
    return *this;
}

Tween& Tween::OnComplete(Callback callback) {
    if (Core* c = TweenPool::Resolve(mSlot, mGeneration)) c->onComplete = std::move(callback);
    return *this;
}

void Tween::Kill(bool complete) {
    Core* c = TweenPool::Resolve(mSlot, mGeneration);
    // A tween inside a sequence lives and dies with it.
    if (!c || c->parent >= 0) return;
    if (complete) {
        TweenPool::KillCompleted(*c);
    } else {
        TweenPool::Release(*c);
    }
}

void Tween::Complete(bool withCallbacks) {
    Core* c = TweenPool::Resolve(mSlot, mGeneration);
    if (c && c->parent < 0) TweenPool::Complete(*c, withCallbacks);
}

}  // namespace tween
