// The tween library: makes tweens and sequences, runs them once a frame on the
// player's clock, and finds them again by id or target to kill or complete them.
//
// Timing: `Init` installs one player hook after the every-frame callbacks and the
// asynchronous operations, before routines resume. A tween made in a frame first
// moves in the next one; it is timed against the player's own clock (scaled, or
// unscaled when independent) and ends with the player's tolerance, so a tween and a
// WaitForSeconds of the same length started in one frame end in one frame, the tween
// first. Start values are read when a tween first starts (after its delay, or when
// its sequence reaches it) and reused by every later loop.
//
// Defaults: ease OutQuad, loops 1 of Restart, auto-kill on, overshoot 1.70158.
// Kill and Complete by id or target look at the tweens and sequences made on their
// own, not at tweens inside sequences. Targets are weak: a tween whose target (or the
// transform it writes) has gone is killed before it writes again, without callbacks;
// inside a sequence such a tween just stops writing and the sequence runs on.
// Tweens live in pools sized by `SetTweensCapacity` and grown on demand; a killed
// tween's slot and buffers go to the next tween made. Main thread only.
#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "engine/Math.h"
#include "engine/Transform.h"
#include "tween/Eases.h"
#include "tween/InlineFunction.h"
#include "tween/Sequence.h"
#include "tween/Tween.h"
#include "tween/TweenPath.h"

namespace tween {

enum class LogBehaviour { Default, Verbose, ErrorsOnly };

namespace detail {
struct Core;
}

class Tweens {
public:
    static constexpr Ease kDefaultEase = Ease::OutQuad;
    static constexpr int kDefaultVibrato = 10;
    // The player's tolerance for "this time has come".
    static constexpr double kTimeTolerance = 1e-9;

    // Sets the library up and installs its frame hook on the current player (once per player).
    static void Init(bool recycleAllByDefault, bool useSafeMode, LogBehaviour logBehaviour);
    // Makes room for this many tweens and sequences; the pools grow on demand beyond.
    static void SetTweensCapacity(int tweeners, int sequences);

    static bool initialized() { return sInitialized; }
    static bool recycling() { return sRecycle; }
    static bool safeMode() { return sSafeMode; }
    static LogBehaviour logBehaviour() { return sLog; }
    static int tweenerCapacity() { return sTweeners; }
    static int sequenceCapacity() { return sSequences; }
    // Kills every tween without callbacks, empties the pools and forgets the set-up.
    static void Reset();

    // Steps every tween for the current frame; the frame hook calls it.
    static void Update();

    // Transforms. Each tween targets the transform.
    static Tween MoveLocal(engine::Transform* transform, const engine::Vector3& end, float duration);
    static Tween Move(engine::Transform* transform, const engine::Vector3& end, float duration);
    static Tween RotateLocal(engine::Transform* transform, const engine::Vector3& endEuler, float duration,
                             RotateMode mode = RotateMode::Fast);
    static Tween Rotate(engine::Transform* transform, const engine::Vector3& endEuler, float duration,
                        RotateMode mode = RotateMode::Fast);
    static Tween ScaleLocal(engine::Transform* transform, const engine::Vector3& end, float duration);
    static Tween ScaleLocal(engine::Transform* transform, float end, float duration);
    static Tween ScaleLocalX(engine::Transform* transform, float end, float duration);
    static Tween ScaleLocalY(engine::Transform* transform, float end, float duration);
    // The local position thrown by `punch` and brought back to rest, see Tweens.cpp.
    static Tween PunchLocal(engine::Transform* transform, const engine::Vector3& punch, float duration,
                            int vibrato = kDefaultVibrato, float elasticity = 1);
    // Along the waypoints from where the transform is when the tween starts. The points are copied.
    static Tween PathLocal(engine::Transform* transform, std::span<const engine::Vector3> waypoints, float duration,
                           PathType type = PathType::Linear, int resolution = TweenPath::kDefaultResolution);
    static Tween Path(engine::Transform* transform, std::span<const engine::Vector3> waypoints, float duration,
                      PathType type = PathType::Linear, int resolution = TweenPath::kDefaultResolution);

    // Values read and written through accessors; no target unless one is set. The
    // accessors (lambdas, std::function) are moved in and kept inline when small.
    static Tween ToFloat(InlineFunction<float()> getter, InlineFunction<void(float)> setter, float end, float duration);
    // Written rounded down.
    static Tween ToInt(InlineFunction<int()> getter, InlineFunction<void(int)> setter, int end, float duration);
    static Tween ToColor(InlineFunction<engine::Color()> getter, InlineFunction<void(const engine::Color&)> setter,
                         const engine::Color& end, float duration);
    // The alpha of a colour; the other channels are read afresh at every write.
    static Tween ToAlpha(InlineFunction<engine::Color()> getter, InlineFunction<void(const engine::Color&)> setter,
                         float end, float duration);

    static Sequence NewSequence();

    // Each gives the number of tweens it stopped or completed.
    static int Kill(std::string_view id, bool complete = false);
    static int Kill(const engine::Object* target, bool complete = false);
    static int KillAll(bool complete = false);
    static int Complete(std::string_view id, bool withCallbacks = true);
    static int Complete(const engine::Object* target, bool withCallbacks = true);
    // Whether a tween with this id (or target) is playing.
    static bool IsTweening(std::string_view id);
    static bool IsTweening(const engine::Object* target);
    // Tweens and sequences made on their own that are playing.
    static int PlayingCount();

private:
    friend class Tween;
    friend class Sequence;

    static inline bool sInitialized = false;
    static inline bool sRecycle = false;
    static inline bool sSafeMode = false;
    static inline LogBehaviour sLog = LogBehaviour::Default;
    static inline int sTweeners = 200;
    static inline int sSequences = 50;
};

}  // namespace tween
