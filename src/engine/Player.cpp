/*
 * Drives the game frame by frame: RunFrame advances the clocks, then passes in a fixed order over
 * the lists of behaviours, hooks, delayed calls and routine slots. Callbacks may change those
 * lists while a pass walks them. So passes go by index, and removing a behaviour, a listed hook or
 * a routine only marks its entry (null, id 0, Finished). CompactLists clears the marked entries at
 * the end of the frame, when no pass is running. A routine lives in a slot: StartRoutine fills it,
 * Advance steps it, SetWait records what it waits for and ResumePhase picks the slots that are
 * ready.
 */
#include "engine/Player.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/Application.h"
#include "engine/AsyncOperation.h"
#include "engine/Resources.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Time.h"

namespace engine {

Player::Player() : Player(Options{}) {}

Player::Player(const Options& options) {
    // The player constructed last becomes the current one. The calls below act on static state
    // shared by the whole process, and the clock's reset goes before its settings so that the
    // options hold.
    sCurrent = this;
    Time::Reset();
    Time::UseSteppedClock(options.steppedClock);
    Time::SetTickBase(options.tickBase);
    Time::SetFixedDeltaTime(options.fixedDeltaTime);
    Application::Reset();
    Input::Reset();
    Resources::Reset();
    AsyncOperation::ClearAll();
    Debug::SetMainThread();
    mBehaviours.reserve(256);
    mSlots.reserve(256);
}

Player::~Player() {
    if (!mQuit) {
        // Without a quit the scene still goes: destruction callbacks, no quit callbacks.
        Object::DestroyAll();
    }
    // An older player that is destroyed after a newer one took over must leave the newer one
    // current.
    if (sCurrent == this) sCurrent = nullptr;
}

void Player::Quit() {
    if (mQuit) return;
    // Set before the callbacks, so a Quit from inside one returns at once and no further frame
    // starts.
    mQuit = true;
    mQuitRequested = true;
    // The pass walks a copy because a callback may register a behaviour and so reallocate the
    // list. Unlike focus and pause, the quit notice also reaches inactive and disabled behaviours.
    std::vector<Behaviour*> list = mBehaviours;
    for (Behaviour* b : list) {
        if (b && !b->destroyed()) b->OnApplicationQuit();
    }
    Object::DestroyAll();
}

void Player::SendFocus(bool focus) {
    std::vector<Behaviour*> list = mBehaviours;
    for (Behaviour* b : list) {
        if (b && b->isActiveAndEnabled()) b->OnApplicationFocus(focus);
    }
}

void Player::SendPause(bool pause) {
    std::vector<Behaviour*> list = mBehaviours;
    for (Behaviour* b : list) {
        if (b && b->isActiveAndEnabled()) b->OnApplicationPause(pause);
    }
}

void Player::Register(Behaviour* b) { mBehaviours.push_back(b); }

void Player::Unregister(Behaviour* b) {
    // The entry is nulled, not erased, because a pass may be walking the list by index. With A, B,
    // C, if A unregistered itself at index 0 and were erased, B would move to 0 and the pass would
    // go on to C at 1, skipping B.
    auto it = std::find(mBehaviours.begin(), mBehaviours.end(), b);
    if (it != mBehaviours.end()) {
        *it = nullptr;
        mListsDirty = true;
    }
    // Both start lists are cleared of it, since RunStarts may be in the middle of the batch while
    // new starts gather in the queue.
    std::replace(mStartQueue.begin(), mStartQueue.end(), b, static_cast<Behaviour*>(nullptr));
    std::replace(mStartBatch.begin(), mStartBatch.end(), b, static_cast<Behaviour*>(nullptr));
}

void Player::QueueStart(Behaviour* b) { mStartQueue.push_back(b); }

int Player::AddFrameHook(FramePoint point, FrameHook hook) {
    const auto index = static_cast<size_t>(point);
    if (index >= kFramePointCount || !hook) return 0;
    const int id = mNextHookId++;
    if (mNextHookId <= 0) mNextHookId = 1;
    // The list of a running point must not grow under its pass: the hook being called lives in it.
    std::vector<Hook>& list = mRunningPoint == static_cast<int>(index) ? mAddedHooks : mHooks[index];
    list.push_back({id, std::move(hook)});
    return id;
}

void Player::RemoveFrameHook(int id) {
    // Removed entries carry id 0, so a search for 0 would match one of them.
    if (id == 0) return;
    for (auto& list : mHooks) {
        for (Hook& h : list) {
            if (h.id == id) {
                // Kept until after the frame: the hook may be the one running now.
                h.id = 0;
                mHooksDirty = true;
                return;
            }
        }
    }
    // A hook still waiting here is not being called, so it can be erased at once.
    std::erase_if(mAddedHooks, [id](const Hook& h) { return h.id == id; });
}

void Player::RunHooks(FramePoint point) {
    const auto index = static_cast<size_t>(point);
    std::vector<Hook>& list = mHooks[index];
    if (list.empty()) return;
    mRunningPoint = static_cast<int>(index);
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].id == 0) continue;
        try {
            // An exception ends only the hook that threw it; the hooks after it and the rest of
            // the frame still run.
            list[i].fn();
        } catch (const std::exception& e) {
            Debug::LogException(std::string("Frame hook exception: ") + e.what());
        } catch (...) {
            Debug::LogException("Frame hook exception: unknown");
        }
    }
    mRunningPoint = -1;
    if (!mAddedHooks.empty()) {
        for (Hook& h : mAddedHooks) list.push_back(std::move(h));
        mAddedHooks.clear();
    }
}

void Player::StepFrames(int frames, float seconds) {
    // Stops early once the player has quit. A pending RequestQuit alone does not stop stepped
    // frames; Run is what turns it into a Quit.
    for (int i = 0; i < frames && !mQuit; ++i) Step(seconds);
}

void Player::Step(float seconds) {
    if (mQuit) return;
    // A negative duration counts as 0: the frame still runs, but the clocks stand still.
    RunFrame(seconds < 0 ? 0 : seconds);
}

int Player::Run(int maxFrames, double maxSeconds, const std::function<void(int)>& beforeFrame) {
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    const auto begin = last;
    int frames = 0;
    while (!mQuit && !mQuitRequested) {
        // A negative limit means none, and a limit of 0 runs no frame. Both limits are checked
        // between frames, so the last frame may end past maxSeconds.
        if (maxFrames >= 0 && frames >= maxFrames) break;
        if (maxSeconds >= 0 && std::chrono::duration<double>(Clock::now() - begin).count() >= maxSeconds) break;
        const auto now = Clock::now();
        double dt = std::chrono::duration<double>(now - last).count();
        last = now;
        // A long stall counts as one third of a second, as engines clamp it.
        dt = std::min(dt, 1.0 / 3.0);
        if (beforeFrame) beforeFrame(mFrame + 1);
        RunFrame(dt);
        ++frames;
        const int fps = Application::targetFrameRate();
        if (fps > 0) {
            // The wait is counted from the start of the frame, so the frame's own work is
            // included: at 50 fps a frame that took 12 ms sleeps about 8 ms, and one that took 25
            // ms does not sleep.
            const auto next = now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
            std::this_thread::sleep_until(next);
        }
    }
    // A requested quit is carried out here, between frames, so that the scene is not destroyed
    // under a running pass.
    if (mQuitRequested && !mQuit) Quit();
    return frames;
}

void Player::RunFrame(double unscaledDelta) {
    // Counted up before anything else runs: waits and delayed calls compare the frame they were
    // made in with this number to tell old ones from those of the current frame.
    ++mFrame;
    // Read once, so a time scale changed during the frame takes effect in the next one.
    const double scale = Time::timeScale();
    const double scaledDelta = unscaledDelta * scale;
    const double previousScaled = mScaledTime;
    mUnscaledTime += unscaledDelta;
    mScaledTime += scaledDelta;
    Debug::DeliverQueued();
    Input::BeginFrame();

    // Starts of behaviours enabled before this frame come first.
    Time::BeginFrame(mUnscaledTime, previousScaled, static_cast<float>(unscaledDelta), static_cast<float>(scaledDelta), mFrame);
    RunStarts();

    const double fixedDt = Time::fixedDeltaTime();
    // Catches up in whole steps and carries the rest over. With steps of 0.02 and a first frame of
    // 0.05 it runs at 0.02 and 0.04 and leaves 0.01 for the next frame. The small tolerance keeps
    // rounding from putting off a step that is just due, and a step of 0 or less is refused
    // because the loop would never end.
    while (fixedDt > 0 && mFixedTime + fixedDt <= mScaledTime + 1e-9) {
        mFixedTime += fixedDt;
        Time::SetFixedTime(static_cast<float>(mFixedTime));
        CallStarted(&Behaviour::FixedUpdate);
        ResumePhase(true, false);
    }
    // Scaled time moves to this frame's value only now; the starts and fixed steps above ran with
    // the previous frame's value as their base.
    Time::BeginFrame(mUnscaledTime, mScaledTime, static_cast<float>(unscaledDelta), static_cast<float>(scaledDelta), mFrame);
    // Behaviours enabled during the fixed steps get their Start here, before their first Update.
    RunStarts();

    RunHooks(FramePoint::BeforeUpdate);
    CallStarted(&Behaviour::Update);
    RunInvokes();
    AsyncOperation::TickAll();
    RunHooks(FramePoint::AfterUpdate);
    RunHooks(FramePoint::Animation);
    ResumePhase(false, false);
    RunHooks(FramePoint::AfterRoutines);
    CallStarted(&Behaviour::LateUpdate);
    RunHooks(FramePoint::AfterLateUpdate);
    RunHooks(FramePoint::Render);
    ResumePhase(false, true);
    // Destruction goes before compaction, so that entries unregistered by it are dropped in the
    // same frame.
    Object::ProcessDestroyQueue();
    CompactLists();
}

void Player::CallStarted(void (Behaviour::*callback)()) {
    // Behaviours added during the pass wait for the next frame. Whether a behaviour is
    // active and enabled is what its last refresh found (every change of its object's
    // activity, of its parent or of its enabled flag refreshes it at once), so the pass
    // does not walk each behaviour's parents three times a frame.
    const size_t count = mBehaviours.size();
    // Reads the list anew at each index, since a callback may reallocate it by registering a
    // behaviour or null an entry further on.
    for (size_t i = 0; i < count; ++i) {
        Behaviour* b = mBehaviours[i];
        if (b && b->mStarted && b->mEnableCalled && !b->destroyed()) (b->*callback)();
    }
}

void Player::RunStarts() {
    // Repeats until no start is left: a behaviour enabled by another's Start lands in the emptied
    // queue and is started in the next round, within the same call.
    while (!mStartQueue.empty()) {
        mStartBatch.swap(mStartQueue);
        for (size_t i = 0; i < mStartBatch.size(); ++i) {
            Behaviour* b = mStartBatch[i];
            if (!b || b->mStarted) continue;
            // Cleared even when the behaviour turns out to be inactive and is dropped from the
            // batch, so the flag does not claim a place it no longer has.
            b->mStartQueued = false;
            if (!b->isActiveAndEnabled()) continue;
            // Set before the call, so that a second entry for the same behaviour is skipped by the
            // check above.
            b->mStarted = true;
            b->Start();
        }
        mStartBatch.clear();
    }
}

Coroutine Player::StartRoutine(Behaviour* host, Routine routine, std::string_view name) {
    if (!routine.valid()) return {};
    size_t index;
    if (!mFreeSlots.empty()) {
        index = mFreeSlots.back();
        mFreeSlots.pop_back();
    } else {
        index = mSlots.size();
        mSlots.emplace_back();
    }
    mOrder.push_back(index);
    Slot& slot = mSlots[index];
    slot.routine = std::move(routine);
    slot.parents.clear();
    slot.host = host;
    slot.name = name;
    slot.id = mNextRoutineId++;
    if (mNextRoutineId == 0) mNextRoutineId = 1;
    slot.wait = Wait::NextFrame;
    // Copied out before the first step: the routine may start others, which can grow mSlots and
    // leave `slot` dangling.
    const uint32_t id = slot.id;
    // Runs to its first yield at once, as an engine does.
    Advance(index);
    return Coroutine{id};
}

void Player::StopRoutine(Behaviour* host, Coroutine handle) {
    if (!handle) return;
    for (size_t i = 0; i < mSlots.size(); ++i) {
        Slot& s = mSlots[i];
        // The host must match too, so a handle passed with another behaviour stops nothing.
        // Finished slots keep their old id until reuse and are passed over.
        if (s.id == handle.id && s.host == host && s.wait != Wait::Finished) EndSlot(s);
    }
}

void Player::StopRoutines(Behaviour* host) {
    for (size_t i = 0; i < mSlots.size(); ++i) {
        Slot& s = mSlots[i];
        if (s.host == host && s.wait != Wait::Finished) EndSlot(s);
    }
}

void Player::StopRoutines(Behaviour* host, std::string_view name) {
    if (name.empty()) return;
    for (size_t i = 0; i < mSlots.size(); ++i) {
        Slot& s = mSlots[i];
        if (s.host == host && s.wait != Wait::Finished && s.name == name) EndSlot(s);
    }
}

bool Player::IsRoutineRunning(const Behaviour* host, std::string_view name) const {
    if (name.empty()) return false;
    return std::any_of(mSlots.begin(), mSlots.end(), [&](const Slot& s) {
        return s.host == host && s.wait != Wait::Finished && s.name == name;
    });
}

void Player::EndSlot(Slot& slot) {
    slot.wait = Wait::Finished;
    // If the routine stops itself while it runs, Advance holds it in a local variable, so this
    // does not destroy the code being executed.
    slot.routine.Reset();
    slot.parents.clear();
    slot.host = nullptr;
    slot.name = {};
    mListsDirty = true;
}

void Player::Invoke(Behaviour* host, std::function<void()> call, float seconds) {
    // The delay runs on scaled time. The frame number makes even a delay of 0 wait: a call made in
    // frame 10 runs in frame 11 at the earliest.
    mInvokes.push_back({host, mScaledTime + seconds, mFrame, std::move(call)});
}

void Player::CancelInvokes(const Behaviour* host) {
    for (DelayedCall& d : mInvokes) {
        if (d.host == host) {
            d.host = nullptr;
            if (!mRunningInvokes) d.call = nullptr;
        }
    }
    // During RunInvokes the entries are only marked by their null host, because erasing would
    // shift them under its index and shorten the list below its fixed count.
    if (!mRunningInvokes) std::erase_if(mInvokes, [](const DelayedCall& d) { return !d.host; });
}

bool Player::IsInvoking(const Behaviour* host) const {
    return std::any_of(mInvokes.begin(), mInvokes.end(), [host](const DelayedCall& d) { return d.host == host; });
}

void Player::RunInvokes() {
    if (mInvokes.empty()) return;
    mRunningInvokes = true;
    const size_t count = mInvokes.size();
    // Calls due in the same frame run in the order they were made, not by due time.
    for (size_t i = 0; i < count; ++i) {
        DelayedCall& d = mInvokes[i];
        if (!d.host || d.frameMade >= mFrame || d.dueAt > mScaledTime + 1e-9) continue;
        // Marked as done before it runs, so IsInvoking asked from inside the call counts only
        // other pending calls.
        d.host = nullptr;
        // The call may add or cancel delayed calls: it runs from a copy, the list may grow.
        const std::function<void()> call = std::move(d.call);
        // Like a frame hook: one failing call is logged, the others still run.
        try {
            call();
        } catch (const std::exception& e) {
            Debug::LogException(std::string("Delayed call exception: ") + e.what());
        } catch (...) {
            Debug::LogException("Delayed call exception: unknown");
        }
    }
    mRunningInvokes = false;
    std::erase_if(mInvokes, [](const DelayedCall& d) { return !d.host; });
}

size_t Player::ActiveRoutineCount() const {
    size_t n = 0;
    for (const Slot& s : mSlots) n += s.wait != Wait::Finished;
    return n;
}

void Player::SetWait(Slot& slot, YieldValue& value) {
    slot.frameYielded = mFrame;
    slot.instr = nullptr;
    switch (value.kind()) {
        case YieldValue::Kind::Nothing:
        case YieldValue::Kind::Other:
        case YieldValue::Kind::Routine:
            slot.wait = Wait::NextFrame;
            return;
        case YieldValue::Kind::Seconds:
            slot.wait = Wait::Seconds;
            // Measured on scaled time, so the wait does not progress while the time scale is 0.
            slot.resumeAt = mScaledTime + value.seconds();
            return;
        case YieldValue::Kind::Instruction: {
            const YieldInstruction* instr = value.instruction();
            switch (instr->kind()) {
                case YieldInstruction::Kind::EndOfFrame: slot.wait = Wait::EndOfFrame; return;
                case YieldInstruction::Kind::FixedUpdate: slot.wait = Wait::FixedUpdate; return;
                case YieldInstruction::Kind::Seconds:
                    slot.wait = Wait::Seconds;
                    slot.resumeAt = mScaledTime + static_cast<const WaitForSeconds*>(instr)->seconds();
                    return;
                case YieldInstruction::Kind::Custom:
                    slot.wait = Wait::Instruction;
                    // Only the pointer is kept and ResumePhase asks it each frame, so the
                    // instruction must live as long as the wait.
                    slot.instr = instr;
                    return;
            }
        }
    }
}

void Player::Advance(size_t index) {
    // Moved out of the slot for the step, because the routine may start others and reallocate
    // mSlots while it runs.
    Routine current = std::move(mSlots[index].routine);
    const uint32_t id = mSlots[index].id;
    bool running = false;
    try {
        running = current.MoveNext();
    } catch (const std::exception& e) {
        Debug::LogException(std::string("Routine exception: ") + e.what());
        running = false;
        // An exception ends the whole chain: with the parents gone, the code below ends the slot
        // instead of resuming the routine that yielded this one.
        mSlots[index].parents.clear();
    } catch (...) {
        Debug::LogException("Routine exception: unknown");
        running = false;
        mSlots[index].parents.clear();
    }
    Slot& slot = mSlots[index];  // the vector may have grown while the routine ran
    if (slot.id != id || slot.wait == Wait::Finished) return;  // stopped while running
    if (running) {
        if (current.Current().isRoutine()) {
            // A nested routine runs to its end before the yielder resumes; each seam costs a frame.
            Routine child = current.Current().TakeRoutine();
            slot.parents.push_back(std::move(current));
            slot.routine = std::move(child);
            slot.wait = Wait::NextFrame;
            slot.frameYielded = mFrame;
            return;
        }
        SetWait(slot, current.Current());
        slot.routine = std::move(current);
        return;
    }
    // The nested routine has ended, so the innermost one waiting for it takes over. If a parent
    // yields a child in frame 5, the child first steps in frame 6; should it end there, the parent
    // resumes in frame 7.
    if (!slot.parents.empty()) {
        slot.routine = std::move(slot.parents.back());
        slot.parents.pop_back();
        slot.wait = Wait::NextFrame;
        slot.frameYielded = mFrame;
        return;
    }
    EndSlot(slot);
}

void Player::ResumePhase(bool fixedPhase, bool endOfFrame) {
    // Routines started meanwhile wait for a later phase; slots are reused only after the frame.
    const size_t count = mOrder.size();
    for (size_t k = 0; k < count; ++k) {
        const size_t i = mOrder[k];
        Slot& s = mSlots[i];
        bool ready = false;
        switch (s.wait) {
            case Wait::Finished: break;
            // No frame check here: a routine that waits for a fixed step again can resume several
            // times in one frame, once for each step.
            case Wait::FixedUpdate: ready = fixedPhase; break;
            case Wait::EndOfFrame: ready = endOfFrame; break;
            // Without the frame check, a routine started by an Update would take its second step
            // in the same frame.
            case Wait::NextFrame: ready = !fixedPhase && !endOfFrame && s.frameYielded < mFrame; break;
            // A wait of 0 seconds still lasts until the next frame, because of the same check.
            case Wait::Seconds: ready = !fixedPhase && !endOfFrame && s.frameYielded < mFrame && s.resumeAt <= mScaledTime + 1e-9; break;
            case Wait::Instruction:
                // The instruction is asked last, so it is not polled in other phases or in the
                // frame of its yield.
                ready = !fixedPhase && !endOfFrame && s.frameYielded < mFrame && !(s.instr && s.instr->keepWaiting());
                break;
        }
        if (ready) Advance(i);
    }
}

void Player::CompactLists() {
    if (mHooksDirty) {
        mHooksDirty = false;
        for (auto& list : mHooks) std::erase_if(list, [](const Hook& h) { return h.id == 0; });
    }
    if (!mListsDirty) return;
    mListsDirty = false;
    mBehaviours.erase(std::remove(mBehaviours.begin(), mBehaviours.end(), nullptr), mBehaviours.end());
    mFreeSlots.clear();
    for (size_t i = 0; i < mSlots.size(); ++i) {
        if (mSlots[i].wait == Wait::Finished) mFreeSlots.push_back(i);
    }
    // Must go together with freeing the slots: an index left here would appear twice once the slot
    // is reused, and its routine would be visited twice in a phase.
    std::erase_if(mOrder, [this](size_t i) { return mSlots[i].wait == Wait::Finished; });
    // Lowest free slot first, so routine order follows start order as far as possible.
    std::reverse(mFreeSlots.begin(), mFreeSlots.end());
}

}  // namespace engine
