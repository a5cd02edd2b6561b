// Owns the scene and runs frames. Order within a frame:
//   starts, fixed steps (each followed by the routines waiting for a fixed step),
//   [BeforeUpdate hooks], every-frame callbacks, delayed calls, asynchronous operations,
//   [AfterUpdate hooks], [Animation hooks], routines resumed for the frame,
//   [AfterRoutines hooks], after-frame callbacks, [AfterLateUpdate hooks],
//   [Render hooks], end-of-frame waits, deferred destruction.
// Hooks let the layers above the engine (input notifications, tweens, animators,
// geometry refill, rendering) run at fixed points without the engine knowing them.
// The clock is real time (`Run`) or stepped by hand (`Step`), so tests are exact.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Routine.h"

namespace engine {

// The fixed points of a frame where hooks run, in frame order.
enum class FramePoint : uint8_t {
    BeforeUpdate,     // before the every-frame callbacks: input notifications
    AfterUpdate,      // after the every-frame callbacks and asynchronous operations: tweens
    Animation,        // after the AfterUpdate hooks, before routines resume: animators
    AfterRoutines,    // after routines resume, before the after-frame callbacks: engine services
    AfterLateUpdate,  // after the after-frame callbacks: geometry refill
    Render,           // cameras render; end-of-frame waits follow
};

class Player {
public:
    struct Options {
        bool steppedClock = true;
        float fixedDeltaTime = 0.02f;
        uint64_t tickBase = 0;  // Time::SetTickBase
    };

    Player();
    explicit Player(const Options& options);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    static Player* Current() { return sCurrent; }

    // Runs exactly one frame that lasts `seconds` of unscaled time.
    void Step(float seconds);
    // Runs `frames` frames of `seconds` each.
    void StepFrames(int frames, float seconds = 1.0f / 60.0f);
    // Real-time loop: runs frames until quit, or until a frame or time limit.
    // Returns the number of frames run.
    // `beforeFrame` runs before each frame with the number of the frame about to run.
    int Run(int maxFrames = -1, double maxSeconds = -1, const std::function<void(int)>& beforeFrame = {});
    int frame() const { return mFrame; }
    // The clocks as the player adds them up, frame by frame: scaled game time and
    // unscaled time in seconds. Layers that time things against routine waits read these.
    double scaledTime() const { return mScaledTime; }
    double unscaledTime() const { return mUnscaledTime; }

    // Quit: quit callbacks, then destruction of the scene. Safe to call twice.
    void Quit();
    bool quitRequested() const { return mQuitRequested; }
    void RequestQuit() { mQuitRequested = true; }
    bool hasQuit() const { return mQuit; }

    // Focus and pause notices, which behaviours receive.
    void SendFocus(bool focus);
    void SendPause(bool pause);

    // Engine internals used by behaviours.
    void Register(Behaviour* b);
    void Unregister(Behaviour* b);
    void QueueStart(Behaviour* b);
    // `name` is kept as a view for stops by name; empty for a routine without one.
    Coroutine StartRoutine(Behaviour* host, Routine routine, std::string_view name = {});
    void StopRoutine(Behaviour* host, Coroutine handle);
    void StopRoutines(Behaviour* host);
    // Every running routine of `host` under `name`; an empty name names none.
    void StopRoutines(Behaviour* host, std::string_view name);
    bool IsRoutineRunning(const Behaviour* host, std::string_view name) const;
    size_t ActiveRoutineCount() const;
    void Invoke(Behaviour* host, std::function<void()> call, float seconds);
    void CancelInvokes(const Behaviour* host);
    bool IsInvoking(const Behaviour* host) const;

    // Runs `hook` once a frame at `point`; hooks at one point run in the order added.
    // A hook added while its point runs starts at that point in the next frame; a
    // removed hook never runs again, even later in the same frame. Ids are never 0.
    using FrameHook = std::function<void()>;
    int AddFrameHook(FramePoint point, FrameHook hook);
    void RemoveFrameHook(int id);
    // An engine service: a hook after the routines, before the after-frame callbacks.
    using FrameService = FrameHook;
    int AddFrameService(FrameService service) { return AddFrameHook(FramePoint::AfterRoutines, std::move(service)); }
    void RemoveFrameService(int id) { RemoveFrameHook(id); }

private:
    enum class Wait : unsigned char { NextFrame, EndOfFrame, FixedUpdate, Seconds, Instruction, Finished };

    struct Slot {
        Routine routine;                 // the routine being stepped now
        std::vector<Routine> parents;    // routines that yielded a routine and wait for it
        Behaviour* host = nullptr;
        std::string_view name;           // text that outlives the routine
        uint32_t id = 0;
        Wait wait = Wait::Finished;
        int frameYielded = 0;
        double resumeAt = 0;
        const YieldInstruction* instr = nullptr;
    };

    void RunFrame(double unscaledDelta);
    void RunStarts();
    void ResumePhase(bool fixedPhase, bool endOfFrame);
    // Steps the slot's routine once and records its new wait.
    void Advance(size_t index);
    void SetWait(Slot& slot, YieldValue& value);
    // Ends the slot's routine and frees the slot after the frame.
    void EndSlot(Slot& slot);
    // Calls `callback` on every started behaviour that is active and enabled.
    void CallStarted(void (Behaviour::*callback)());
    void CompactLists();
    void RunHooks(FramePoint point);
    // Runs the delayed calls that are due; those made meanwhile wait for a later frame.
    void RunInvokes();

    static inline Player* sCurrent = nullptr;

    double mUnscaledTime = 0;
    double mScaledTime = 0;
    double mFixedTime = 0;
    int mFrame = 0;
    bool mQuitRequested = false;
    bool mQuit = false;

    std::vector<Behaviour*> mBehaviours;  // registration order; null slots compacted after the frame
    std::vector<Behaviour*> mStartQueue;
    std::vector<Behaviour*> mStartBatch;
    struct DelayedCall {
        Behaviour* host = nullptr;  // null once run or cancelled; the entry goes after the pass
        double dueAt = 0;
        int frameMade = 0;
        std::function<void()> call;
    };
    std::vector<DelayedCall> mInvokes;
    bool mRunningInvokes = false;
    std::vector<Slot> mSlots;
    std::vector<size_t> mFreeSlots;
    // The live slots in the order their routines started: routines resume in that order, so
    // that which slot a routine reused (a matter of what ran before) never changes the order.
    std::vector<size_t> mOrder;
    uint32_t mNextRoutineId = 1;
    bool mListsDirty = false;
    struct Hook {
        int id = 0;  // 0 once removed; the entry goes after the frame
        FrameHook fn;
    };
    static constexpr size_t kFramePointCount = static_cast<size_t>(FramePoint::Render) + 1;
    std::array<std::vector<Hook>, kFramePointCount> mHooks;
    // Hooks added while their own point runs; they join its list when that pass ends.
    std::vector<Hook> mAddedHooks;
    int mRunningPoint = -1;
    bool mHooksDirty = false;
    int mNextHookId = 1;
};

}  // namespace engine
