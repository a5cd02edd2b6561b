#include "tween/TweenPool.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "engine/Debug.h"
#include "engine/Player.h"
#include "tween/Tweens.h"

namespace tween::detail {
namespace {

constexpr double kTolerance = Tweens::kTimeTolerance;
// Sequences rarely hold more; a warm sequence slot never grows its item list.
constexpr size_t kItemRoom = 16;

template <class T>
void Room(std::vector<T>& list, size_t count) {
    if (list.capacity() < count) list.reserve(std::max(count, list.capacity() * 2));
}

bool Backward(const Core& c, long long loop) { return c.loopType == LoopType::Yoyo && loop % 2 != 0; }

}  // namespace

TweenPool::Scope::Scope() { ++sDepth; }

TweenPool::Scope::~Scope() {
    if (--sDepth == 0) Flush();
}

Core* TweenPool::Resolve(int32_t slot, uint32_t generation) {
    if (slot < 0 || static_cast<size_t>(slot) >= sCores.size()) return nullptr;
    Core* c = sCores[static_cast<size_t>(slot)].get();
    return c->alive && c->generation == generation ? c : nullptr;
}

int32_t TweenPool::Grow(bool sequence) {
    const auto slot = static_cast<int32_t>(sCores.size());
    auto core = std::make_unique<Core>();
    core->slot = slot;
    core->isSequence = sequence;
    if (sequence) core->items.reserve(kItemRoom);
    sCores.push_back(std::move(core));
    // Every slot fits on the free and pending lists, so a kill never allocates.
    Room(sFreeTweens, sCores.size());
    Room(sFreeSequences, sCores.size());
    Room(sPending, sCores.size());
    return slot;
}

void TweenPool::Reserve(int tweeners, int sequences) {
    int haveTweens = 0, haveSequences = 0;
    for (const auto& c : sCores) (c->isSequence ? haveSequences : haveTweens)++;
    for (; haveTweens < tweeners; ++haveTweens) sFreeTweens.push_back(Grow(false));
    for (; haveSequences < sequences; ++haveSequences) sFreeSequences.push_back(Grow(true));
    Room(sRoots, static_cast<size_t>(std::max(0, tweeners) + std::max(0, sequences)));
}

void TweenPool::Clear() {
    sCores.clear();
    sFreeTweens.clear();
    sFreeSequences.clear();
    sPending.clear();
    sRoots.clear();
    sDepth = 0;
}

int32_t TweenPool::Take(bool sequence, Kind kind) {
    std::vector<int32_t>& free = sequence ? sFreeSequences : sFreeTweens;
    int32_t slot;
    if (free.empty()) {
        slot = Grow(sequence);
    } else {
        slot = free.back();
        free.pop_back();
    }
    Core& c = At(slot);
    c.alive = true;
    c.kind = kind;
    if (const engine::Player* player = engine::Player::Current()) {
        c.createdFrame = player->frame();
        c.startScaled = player->scaledTime();
        c.startUnscaled = player->unscaledTime();
    }
    if (sDepth == 0 && sRoots.size() == sRoots.capacity()) Compact();
    sRoots.push_back({slot, c.generation});
    return slot;
}

void TweenPool::Release(Core& core) {
    if (!core.alive) return;
    core.alive = false;
    if (++core.generation == 0) core.generation = 1;
    for (const SequenceItem& item : core.items) {
        if (item.slot >= 0) Release(At(item.slot));
    }
    if (sDepth > 0) {
        sPending.push_back(core.slot);
    } else {
        Recycle(core.slot);
    }
}

void TweenPool::Recycle(int32_t slot) {
    Core& c = At(slot);
    c.Clear();
    (c.isSequence ? sFreeSequences : sFreeTweens).push_back(slot);
}

void TweenPool::Flush() {
    // Nothing released: the roots are as they were (a look-up that matched nothing, which
    // is most kills and completes by id, costs one pass over the roots, not two).
    if (sPending.empty()) return;
    // Recycling runs no callbacks, but clearing a slot destroys the callbacks it held.
    for (const int32_t slot : sPending) Recycle(slot);
    sPending.clear();
    Compact();
}

void TweenPool::Compact() {
    std::erase_if(sRoots, [](const RootEntry& e) {
        const Core* c = Resolve(e.slot, e.generation);
        return !c || c->parent >= 0;
    });
}

bool TweenPool::Run(Core& core, uint32_t generation, const Callback& callback) {
    if (callback) {
        try {
            callback();
        } catch (const std::exception& e) {
            engine::Debug::LogException(std::string("Tween callback exception: ") + e.what());
        } catch (...) {
            engine::Debug::LogException("Tween callback exception: unknown");
        }
    }
    return core.alive && core.generation == generation;
}

bool TweenPool::Lost(Core& core) {
    if (core.parent < 0) {
        Release(core);
        return false;
    }
    core.inert = true;
    return true;
}

bool TweenPool::Begin(Core& core) {
    if (core.SubjectGone()) return Lost(core);
    core.started = true;
    core.at = {};
    if (core.isSequence) {
        core.cursor = 0;
        core.fresh = true;
        return true;
    }
    core.ReadStart();
    if (core.speedBased && !core.resolved) ResolveSpeed(core);
    return true;
}

void TweenPool::ResolveSpeed(Core& core) {
    const float speed = core.duration;
    core.duration = speed > 0 ? Seconds(core.Distance() / speed) : 0;
    core.resolved = true;
}

LoopPos TweenPool::Split(const Core& core, double t) {
    const double d = core.duration;
    const int loops = core.EffectiveLoops();
    if (loops > 0 && t >= d * loops - kTolerance) return Final(core);
    if (!(d > 0)) return {0, 0};
    // A loop boundary within the tolerance counts as reached, as the player counts a wait.
    // Far past any real loop count the count stops growing, so the cast stays defined.
    auto loop = static_cast<long long>(std::min(std::floor((t + kTolerance) / d), 1e15));
    if (loops > 0 && loop >= loops) return Final(core);
    const double pos = std::clamp(t - static_cast<double>(loop) * d, 0.0, d);
    return {loop, pos};
}

LoopPos TweenPool::Final(const Core& core) {
    return {std::max(1, core.EffectiveLoops()) - 1, std::max(0.0, core.duration)};
}

bool TweenPool::IsFinal(const Core& core, const LoopPos& at) {
    const int loops = core.EffectiveLoops();
    return loops > 0 && at.loop == loops - 1 && at.pos >= core.duration;
}

bool TweenPool::GotoElapsed(Core& core, double elapsed, bool callbacks) {
    if (elapsed < core.delay) {
        if (!core.started) return true;  // still waiting
        elapsed = core.delay;            // rewound to before it began: back to its start
    }
    if (!core.started && !Begin(core)) return false;
    return GotoPos(core, Split(core, elapsed - core.delay), callbacks);
}

bool TweenPool::GotoPos(Core& core, LoopPos to, bool callbacks) {
    if (core.inert) return true;
    if (core.SubjectGone()) return Lost(core);
    if (!core.started) {
        if (!Begin(core)) return false;
    } else if (to == core.at && !(IsFinal(core, to) && !core.complete)) {
        // Nothing moved; but a tween of no duration starts at its end and still has to get there.
        return true;
    }
    return core.isSequence ? MoveSequence(core, to, callbacks) : ApplyTweener(core, to, callbacks);
}

bool TweenPool::ApplyTweener(Core& core, const LoopPos& to, bool callbacks) {
    const uint32_t generation = core.generation;
    core.at = to;
    const double d = core.duration;
    const bool backward = Backward(core, to.loop);
    const double fraction = d > 0 ? (backward ? d - to.pos : to.pos) / d : (backward ? 0 : 1);
    core.Apply(Eases::Evaluate(core.ease, static_cast<float>(fraction), core.overshoot));
    if (callbacks && core.onUpdate && !Run(core, generation, core.onUpdate)) return false;
    return Settle(core, generation, IsFinal(core, to), callbacks);
}

bool TweenPool::Settle(Core& core, uint32_t generation, bool final, bool callbacks) {
    if (!final) {
        core.complete = false;
        return true;
    }
    if (core.complete) return true;
    core.complete = true;
    // A tween on its own runs its OnComplete when it is finished off (Finish).
    if (core.parent >= 0 && callbacks) return Run(core, generation, core.onComplete);
    return true;
}

double TweenPool::ItemEnd(const SequenceItem& item) {
    return item.slot < 0 ? item.time : Seconds(item.time + At(item.slot).Full());
}

bool TweenPool::MoveSequence(Core& core, const LoopPos& to, bool callbacks) {
    const uint32_t generation = core.generation;
    const LoopPos from = core.at;
    const double d = core.duration;
    bool ok = true;
    if (to.loop == from.loop) {
        ok = MoveWithin(core, to.loop, to.pos, callbacks);
    } else if (to.loop > from.loop) {
        ok = MoveWithin(core, from.loop, d, callbacks);
        if (ok) {
            // Loops in between are skipped; the new loop starts from its own start.
            if (core.loopType == LoopType::Restart) {
                Rewind(core);
            } else {
                ok = MoveTimeline(core, Backward(core, to.loop) ? d : 0, false);
            }
        }
        if (ok) ok = MoveWithin(core, to.loop, to.pos, callbacks);
    } else {
        // Back to an earlier loop: an outer sequence rewinding this one.
        Rewind(core);
        ok = MoveWithin(core, to.loop, to.pos, callbacks);
    }
    if (!ok || !(core.alive && core.generation == generation)) return false;
    core.at = to;
    if (callbacks && core.onUpdate && !Run(core, generation, core.onUpdate)) return false;
    return Settle(core, generation, IsFinal(core, to), callbacks);
}

bool TweenPool::MoveWithin(Core& core, long long loop, double to, bool callbacks) {
    return MoveTimeline(core, Backward(core, loop) ? core.duration - to : to, callbacks);
}

bool TweenPool::MoveTimeline(Core& core, double to, bool callbacks) {
    const uint32_t generation = core.generation;
    double at = core.cursor;
    if (to == at && !core.fresh) return true;
    const bool forward = to >= at;
    // One stop at every item start and end in between, so callbacks run in time order.
    while (true) {
        double next = to;
        for (const SequenceItem& item : core.items) {
            for (const double stop : {item.time, ItemEnd(item)}) {
                if (forward ? (stop > at && stop < next) : (stop < at && stop > next)) next = stop;
            }
        }
        if (!Visit(core, at, next, forward, callbacks)) return false;
        if (!(core.alive && core.generation == generation)) return false;
        at = next;
        if (at == to) return true;
    }
}

bool TweenPool::Visit(Core& core, double previous, double at, bool forward, bool callbacks) {
    const uint32_t generation = core.generation;
    const size_t count = core.items.size();
    for (size_t k = 0; k < count; ++k) {
        const size_t i = forward ? k : count - 1 - k;
        const SequenceItem& item = core.items[i];
        if (item.slot < 0) {
            const bool passed = forward ? (core.fresh ? item.time >= previous : item.time > previous) && item.time <= at
                                        : item.time >= at && item.time < previous;
            if (passed && callbacks && !Run(core, generation, item.callback)) return false;
            continue;
        }
        Core& child = At(item.slot);
        const double local = at - item.time;
        if (local < 0 && !child.started) continue;
        // Past its end on the timeline, a tween is at its end, whatever the rounding of the difference.
        const bool ok = at >= ItemEnd(item) ? GotoPos(child, Final(child), callbacks)
                                            : GotoElapsed(child, std::max(0.0, local), callbacks);
        if (!ok) return false;
        if (!(core.alive && core.generation == generation)) return false;
    }
    core.cursor = at;
    // Callbacks at time 0 are still to run after a silent rewind to 0, not after a run back past them.
    if (forward) {
        core.fresh = false;
    } else if (at <= 0) {
        core.fresh = !callbacks;
    }
    return true;
}

void TweenPool::Rewind(Core& core) {
    for (auto it = core.items.rbegin(); it != core.items.rend(); ++it) {
        if (it->slot < 0) continue;
        Core& child = At(it->slot);
        if (child.started) GotoElapsed(child, 0, false);
    }
    core.cursor = 0;
    core.fresh = true;
}

void TweenPool::StepAll(const engine::Player& player) {
    Scope scope;
    const int frame = player.frame();
    const double scaled = player.scaledTime();
    const double unscaled = player.unscaledTime();
    ForEachRoot([&](Core& c) {
        // A tween made in this frame first moves in the next.
        if (c.complete || c.createdFrame == frame) return;
        StepRoot(c, c.independent ? unscaled : scaled, c.independent ? c.startUnscaled : c.startScaled);
    });
}

void TweenPool::StepRoot(Core& core, double now, double start) {
    if (!core.started) {
        if (start + core.delay > now + kTolerance) return;
        if (!Begin(core)) return;
    }
    // Done by the player's rule for waits: its end time has come, within the tolerance.
    const double full = core.Full();
    const bool done = std::isfinite(full) && start + full <= now + kTolerance;
    const LoopPos to = done ? Final(core) : Split(core, std::max(0.0, now - start - core.delay));
    if (!GotoPos(core, to, true)) return;
    if (core.complete) Finish(core);
}

bool TweenPool::Finish(Core& core) {
    const uint32_t generation = core.generation;
    if (!Run(core, generation, core.onComplete)) return false;
    if (core.autoKill) Release(core);
    return true;
}

void TweenPool::KillCompleted(Core& core) {
    Scope scope;
    const uint32_t generation = core.generation;
    if (core.complete) {
        Release(core);
        return;
    }
    if (!core.started && !Begin(core)) return;
    if (!GotoPos(core, {core.at.loop, std::max(0.0, core.duration)}, true)) return;
    if (!Run(core, generation, core.onComplete)) return;
    Release(core);
}

bool TweenPool::Complete(Core& core, bool withCallbacks) {
    if (core.complete || core.EffectiveLoops() < 0) return false;
    Scope scope;
    if (!core.started && !Begin(core)) return true;
    if (!GotoPos(core, Final(core), withCallbacks)) return true;
    core.complete = true;
    Finish(core);
    return true;
}

bool TweenPool::Insert(Core& sequence, double time, Core& child) {
    // A nested sequence's place in its parent is laid out already.
    // Neither may be nested already, so neither can hold the other.
    if (!sequence.isSequence || sequence.started || sequence.parent >= 0 || &sequence == &child || child.parent >= 0 ||
        child.started) {
        return false;
    }
    if (child.speedBased && !child.resolved && !child.isSequence) {
        // The sequence lays its timeline out now, so the distance is measured now.
        if (child.SubjectGone()) return false;
        child.ReadStart();
        ResolveSpeed(child);
    }
    time = time < 0 ? sequence.duration : Seconds(time);
    child.parent = sequence.slot;
    SequenceItem item;
    item.time = time;
    item.slot = child.slot;
    AddItem(sequence, std::move(item), Seconds(time + child.Full()));
    return true;
}

bool TweenPool::InsertCallback(Core& sequence, double time, Callback callback) {
    if (!sequence.isSequence || sequence.started || sequence.parent >= 0) return false;
    time = time < 0 ? sequence.duration : Seconds(time);
    SequenceItem item;
    item.time = time;
    item.callback = std::move(callback);
    AddItem(sequence, std::move(item), time);
    return true;
}

void TweenPool::AddItem(Core& sequence, SequenceItem item, double end) {
    const auto at = std::upper_bound(sequence.items.begin(), sequence.items.end(), item.time,
                                     [](double t, const SequenceItem& i) { return t < i.time; });
    sequence.items.insert(at, std::move(item));
    sequence.duration = std::max(sequence.duration, end);
}

}  // namespace tween::detail
