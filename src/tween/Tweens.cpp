/*
 * Makes tweens and sequences in pooled slots and finds them again by id or target to kill,
 * complete or count them. A maker takes a slot, fills in its settings and returns a handle of slot
 * and generation; no start value is read yet. Init hooks Update into the current player's frame,
 * and Update steps the pool from there. Look-ups walk only the tweens made on their own, so a
 * nested tween is reached through its sequence. The pool, the settings and the hook are static
 * state shared by the whole program.
 */
#include "tween/Tweens.h"

#include <cmath>

#include "engine/Player.h"
#include "tween/TweenPool.h"

namespace tween {
namespace {

using detail::Core;
using detail::Kind;
using detail::TweenPool;

// The frame hook lives as long as the player that holds it; this token goes with it,
// so Init can tell whether the current player has the hook yet.
struct Hook {
    std::weak_ptr<int> token;
    // Compared only while the token is alive, since a new player could sit at the old one's
    // address.
    engine::Player* player = nullptr;
    int id = 0;
};

Hook& TheHook() {
    static Hook hook;
    return hook;
}

// NaN, infinity and negative times become 0, and a tween of no duration reaches its end on its
// first step.
double NonNegative(float s) { return std::isfinite(s) && s > 0 ? s : 0; }

std::array<float, 4> Values(const engine::Vector3& v) { return {v.x, v.y, v.z, 0}; }

// Take also lists the slot among the roots, so the tween runs even if the caller drops the handle.
// The reference stays good when the pool grows, because slots are held by pointer.
Core& Make(Kind kind, double duration, const std::array<float, 4>& end) {
    Core& c = TweenPool::At(TweenPool::Take(false, kind));
    c.duration = duration;
    c.endValue = end;
    return c;
}

Core& OnTransform(Kind kind, engine::Transform* transform, const std::array<float, 4>& end, float duration) {
    Core& c = Make(kind, NonNegative(duration), end);
    // Without a transform the tween has nothing to write: it goes at its first step.
    c.transform = transform;
    // Lets Kill, Complete and IsTweening find the tween by its transform.
    c.target = transform;
    return c;
}

// With `kill` set, `completeThem` first runs a tween to the end of its current loop; otherwise it
// says whether callbacks run on the way to the final end.
template <class F>
int EachMatch(F&& matches, bool completeThem, bool kill) {
    // Callbacks may kill or make tweens during the walk. The open scope holds back recycling and
    // compacting, so root indexes stay put and no slot is reused under the walk.
    TweenPool::Scope scope;
    int count = 0;
    TweenPool::ForEachRoot([&](Core& c) {
        if (!matches(c)) return;
        if (kill) {
            // Counted first, so a tween that its own callback kills still counts.
            ++count;
            if (completeThem) {
                TweenPool::KillCompleted(c);
            } else {
                TweenPool::Release(c);
            }
        } else if (TweenPool::Complete(c, completeThem)) {
            ++count;
        }
    });
    return count;
}

}  // namespace

void Tweens::Init(bool recycleAllByDefault, bool useSafeMode, LogBehaviour logBehaviour) {
    sInitialized = true;
    sRecycle = recycleAllByDefault;
    sSafeMode = useSafeMode;
    sLog = logBehaviour;
    Hook& hook = TheHook();
    engine::Player* player = engine::Player::Current();
    // A second Init with the same player updates the settings but adds no second hook. Without a
    // player nothing is hooked, and a later Init can still do it.
    if (player && (hook.token.expired() || hook.player != player)) {
        auto token = std::make_shared<int>(0);
        hook.token = token;
        hook.player = player;
        // The capture looks idle but owns the token: without it the token would expire at the end
        // of this block, and each Init would add another hook.
        hook.id = player->AddFrameHook(engine::FramePoint::AfterUpdate, [token] { Tweens::Update(); });
    }
}

// The pool only grows: a number below what it already has removes no slots.
void Tweens::SetTweensCapacity(int tweeners, int sequences) {
    sTweeners = tweeners;
    sSequences = sequences;
    TweenPool::Reserve(tweeners, sequences);
}

// Call it only when no tween callback is running: the pool destroys its slots at once instead of
// waiting for the last scope to close.
void Tweens::Reset() {
    Hook& hook = TheHook();
    // A live token shows that the player still holds the hook, so the pointer may be used. This
    // must come before the hook is cleared, which loses the id.
    if (!hook.token.expired() && hook.player) hook.player->RemoveFrameHook(hook.id);
    hook = Hook{};
    TweenPool::Clear();
    sInitialized = sRecycle = sSafeMode = false;
    sLog = LogBehaviour::Default;
    // These only restore the recorded numbers; no slots are reserved here.
    sTweeners = 200;
    sSequences = 50;
}

// Positions come from the player's clocks, not from a time step, so a repeated call at the same
// clock time moves nothing further.
void Tweens::Update() {
    if (const engine::Player* player = engine::Player::Current()) TweenPool::StepAll(*player);
}

Tween Tweens::MoveLocal(engine::Transform* transform, const engine::Vector3& end, float duration) {
    Core& c = OnTransform(Kind::LocalMove, transform, Values(end), duration);
    return Tween(c.slot, c.generation);
}

Tween Tweens::Move(engine::Transform* transform, const engine::Vector3& end, float duration) {
    Core& c = OnTransform(Kind::Move, transform, Values(end), duration);
    return Tween(c.slot, c.generation);
}

Tween Tweens::RotateLocal(engine::Transform* transform, const engine::Vector3& endEuler, float duration,
                          RotateMode mode) {
    Core& c = OnTransform(Kind::LocalRotate, transform, Values(endEuler), duration);
    // Still in time after the slot is taken, because the timeline skips a tween in the frame that
    // made it.
    c.rotateMode = mode;
    return Tween(c.slot, c.generation);
}

Tween Tweens::Rotate(engine::Transform* transform, const engine::Vector3& endEuler, float duration, RotateMode mode) {
    Core& c = OnTransform(Kind::Rotate, transform, Values(endEuler), duration);
    c.rotateMode = mode;
    return Tween(c.slot, c.generation);
}

Tween Tweens::ScaleLocal(engine::Transform* transform, const engine::Vector3& end, float duration) {
    Core& c = OnTransform(Kind::LocalScale, transform, Values(end), duration);
    return Tween(c.slot, c.generation);
}

Tween Tweens::ScaleLocal(engine::Transform* transform, float end, float duration) {
    Core& c = OnTransform(Kind::LocalScale, transform, {end, end, end, 0}, duration);
    return Tween(c.slot, c.generation);
}

Tween Tweens::ScaleLocalX(engine::Transform* transform, float end, float duration) {
    Core& c = OnTransform(Kind::LocalScaleX, transform, {end, 0, 0, 0}, duration);
    return Tween(c.slot, c.generation);
}

Tween Tweens::ScaleLocalY(engine::Transform* transform, float end, float duration) {
    // The value sits in element 0, as for X; only the kind tells the two apart.
    Core& c = OnTransform(Kind::LocalScaleY, transform, {end, 0, 0, 0}, duration);
    return Tween(c.slot, c.generation);
}

Tween Tweens::PunchLocal(engine::Transform* transform, const engine::Vector3& punch, float duration, int vibrato,
                         float elasticity) {
    Core& c = OnTransform(Kind::LocalPunch, transform, Values(punch), duration);
    // Negative vibrato becomes 0 and a non-finite elasticity becomes 1; finite elasticity is kept
    // as given, with no range applied.
    c.vibrato = vibrato < 0 ? 0 : vibrato;
    c.elasticity = std::isfinite(elasticity) ? elasticity : 1;
    return Tween(c.slot, c.generation);
}

Tween Tweens::PathLocal(engine::Transform* transform, std::span<const engine::Vector3> waypoints, float duration,
                        PathType type, int resolution) {
    Core& c = OnTransform(Kind::LocalPath, transform, {}, duration);
    // Copied into the slot's own buffer, so the caller's span need not outlive this call.
    c.waypoints.assign(waypoints.begin(), waypoints.end());
    c.pathType = type;
    // Stored unclamped; TweenPath limits it to 1..100 when it measures and reads the path.
    c.resolution = resolution;
    return Tween(c.slot, c.generation);
}

Tween Tweens::Path(engine::Transform* transform, std::span<const engine::Vector3> waypoints, float duration,
                   PathType type, int resolution) {
    Tween t = PathLocal(transform, waypoints, duration, type, resolution);
    // The kind can still change here, since both path kinds use the same pool and the tween has
    // not begun.
    TweenPool::At(t.mSlot).kind = Kind::Path;
    return t;
}

// No target is set here, so the timeline cannot tell when something the getter or setter refers to
// has gone, and calls by target pass the tween by.
Tween Tweens::ToFloat(InlineFunction<float()> getter, InlineFunction<void(float)> setter, float end,
                      float duration) {
    Core& c = Make(Kind::Float, NonNegative(duration), {end, 0, 0, 0});
    c.getFloat = std::move(getter);
    c.setFloat = std::move(setter);
    return Tween(c.slot, c.generation);
}

Tween Tweens::ToInt(InlineFunction<int()> getter, InlineFunction<void(int)> setter, int end, float duration) {
    Core& c = Make(Kind::Int, NonNegative(duration), {static_cast<float>(end), 0, 0, 0});
    c.getInt = std::move(getter);
    c.setInt = std::move(setter);
    return Tween(c.slot, c.generation);
}

Tween Tweens::ToColor(InlineFunction<engine::Color()> getter, InlineFunction<void(const engine::Color&)> setter,
                      const engine::Color& end, float duration) {
    Core& c = Make(Kind::Color, NonNegative(duration), {end.r, end.g, end.b, end.a});
    c.getColor = std::move(getter);
    c.setColor = std::move(setter);
    return Tween(c.slot, c.generation);
}

Tween Tweens::ToAlpha(InlineFunction<engine::Color()> getter, InlineFunction<void(const engine::Color&)> setter,
                      float end, float duration) {
    // The end alpha goes into element 0, not element 3 where ToColor puts it.
    Core& c = Make(Kind::Alpha, NonNegative(duration), {end, 0, 0, 0});
    c.getColor = std::move(getter);
    c.setColor = std::move(setter);
    return Tween(c.slot, c.generation);
}

// Starts with duration 0 and is stretched as items go in. Items are refused once it has started,
// but it is not stepped before the next frame, which leaves time to fill it.
Sequence Tweens::NewSequence() {
    Core& c = TweenPool::At(TweenPool::Take(true, Kind::Sequence));
    return Sequence(c.slot, c.generation);
}

int Tweens::Kill(std::string_view id, bool complete) {
    return EachMatch([id](const Core& c) { return c.id == id; }, complete, true);
}

int Tweens::Kill(const engine::Object* target, bool complete) {
    // Null matches nothing; without this check it could equal the empty target of tweens that have
    // none.
    if (!target) return 0;
    return EachMatch([target](const Core& c) { return c.target.get() == target; }, complete, true);
}

// Nested tweens go with their sequence and are not counted separately.
int Tweens::KillAll(bool complete) {
    return EachMatch([](const Core&) { return true; }, complete, true);
}

// Endless and already finished tweens are left alone and not counted. Without callbacks, updates
// and sequence callbacks stay silent, but the tween's own OnComplete still runs.
int Tweens::Complete(std::string_view id, bool withCallbacks) {
    return EachMatch([id](const Core& c) { return c.id == id; }, withCallbacks, false);
}

int Tweens::Complete(const engine::Object* target, bool withCallbacks) {
    if (!target) return 0;
    return EachMatch([target](const Core& c) { return c.target.get() == target; }, withCallbacks, false);
}

// A tween waiting out its delay counts, while a finished one kept alive does not. The walk runs no
// callbacks, so it needs no scope.
bool Tweens::IsTweening(std::string_view id) {
    bool found = false;
    TweenPool::ForEachRoot([&](const Core& c) { found = found || (!c.complete && c.id == id); });
    return found;
}

bool Tweens::IsTweening(const engine::Object* target) {
    if (!target) return false;
    bool found = false;
    TweenPool::ForEachRoot([&](const Core& c) { found = found || (!c.complete && c.target.get() == target); });
    return found;
}

// A sequence counts as one, however many tweens it holds.
int Tweens::PlayingCount() {
    int count = 0;
    TweenPool::ForEachRoot([&](const Core& c) { count += c.complete ? 0 : 1; });
    return count;
}

}  // namespace tween
