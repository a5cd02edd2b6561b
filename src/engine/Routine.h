// Frame-stepped routines: C++20 coroutines that `co_yield` what they hand the
// engine. A routine is a resumable object with two operations, `MoveNext` (run to
// the next yield; false once finished) and `Current` (the value yielded last), so
// a runner can step nested routines itself. An exception thrown by the body is
// rethrown from `MoveNext`. Frames come from the thread's free lists (RoutineFrames.h).
#pragma once

#include <coroutine>
#include <cstddef>
#include <exception>
#include <utility>

#include "engine/RoutineFrames.h"

namespace engine {

class Routine;

// Anything a routine may wait on. The engine resumes the routine once
// `keepWaiting()` is false; the special waits below are recognised by kind.
class YieldInstruction {
public:
    enum class Kind : unsigned char { Custom, EndOfFrame, FixedUpdate, Seconds };
    virtual ~YieldInstruction() = default;
    Kind kind() const { return mKind; }
    virtual bool keepWaiting() const { return false; }

protected:
    explicit YieldInstruction(Kind kind = Kind::Custom) : mKind(kind) {}

private:
    Kind mKind;
};

class WaitForEndOfFrame final : public YieldInstruction {
public:
    WaitForEndOfFrame() : YieldInstruction(Kind::EndOfFrame) {}
};

class WaitForFixedUpdate final : public YieldInstruction {
public:
    WaitForFixedUpdate() : YieldInstruction(Kind::FixedUpdate) {}
};

// Waits `seconds` of scaled game time from the frame it was yielded in. The object
// holds only its duration, so one object may be yielded by many routines at once.
class WaitForSeconds final : public YieldInstruction {
public:
    explicit WaitForSeconds(float seconds) : YieldInstruction(Kind::Seconds), mSeconds(seconds) {}
    float seconds() const { return mSeconds; }

private:
    float mSeconds;
};

// Waits while a test holds; the test is asked once per frame.
class CustomYieldInstruction : public YieldInstruction {
public:
    CustomYieldInstruction() : YieldInstruction(Kind::Custom) {}
};

// The value a routine yielded last.
class YieldValue {
public:
    enum class Kind : unsigned char { Nothing, Instruction, Seconds, Routine, Other };

    YieldValue() = default;
    YieldValue(std::nullptr_t) {}
    YieldValue(const YieldInstruction* instr) : mKind(instr ? Kind::Instruction : Kind::Nothing), mInstr(instr) {}
    YieldValue(const YieldInstruction& instr) : YieldValue(&instr) {}
    // A wait made on the spot: the duration is kept inline, nothing is allocated.
    YieldValue(const WaitForSeconds& wait) : mKind(Kind::Seconds), mSeconds(wait.seconds()) {}
    YieldValue(Routine&& routine);
    // Any other object: the engine treats it as "next frame".
    static YieldValue Other(const void* object) {
        YieldValue v;
        v.mKind = Kind::Other;
        v.mOther = object;
        return v;
    }

    YieldValue(YieldValue&&) noexcept;
    YieldValue& operator=(YieldValue&&) noexcept;
    ~YieldValue();

    Kind kind() const { return mKind; }
    bool isNothing() const { return mKind == Kind::Nothing; }
    bool isRoutine() const { return mKind == Kind::Routine; }
    const YieldInstruction* instruction() const { return mKind == Kind::Instruction ? mInstr : nullptr; }
    float seconds() const { return mSeconds; }
    const void* other() const { return mOther; }
    // Takes the yielded routine out of the value (the value becomes Nothing).
    Routine TakeRoutine();

private:
    Kind mKind = Kind::Nothing;
    const YieldInstruction* mInstr = nullptr;
    float mSeconds = 0;
    const void* mOther = nullptr;
    std::coroutine_handle<> mRoutine;  // owned while kind is Routine
};

class Routine {
public:
    struct promise_type {
        YieldValue current;
        std::exception_ptr error;

        static void* operator new(std::size_t size) { return RoutineFrames::Take(size); }
        static void operator delete(void* frame, std::size_t size) noexcept { RoutineFrames::Give(frame, size); }

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        std::suspend_always yield_value(YieldValue value) {
            current = std::move(value);
            return {};
        }
        std::suspend_always yield_value(std::nullptr_t) {
            current = YieldValue();
            return {};
        }
        std::suspend_always yield_value(const YieldInstruction* instr) {
            current = YieldValue(instr);
            return {};
        }
        std::suspend_always yield_value(const YieldInstruction& instr) {
            current = YieldValue(&instr);
            return {};
        }
        std::suspend_always yield_value(const WaitForSeconds& wait) {
            current = YieldValue(wait);
            return {};
        }
        std::suspend_always yield_value(Routine&& routine) {
            current = YieldValue(std::move(routine));
            return {};
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : mHandle(std::exchange(other.mHandle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            mHandle = std::exchange(other.mHandle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool valid() const { return static_cast<bool>(mHandle); }
    bool done() const { return !mHandle || mHandle.done(); }

    // Runs to the next yield. False when the routine has finished (or is empty);
    // an exception thrown by the routine's body is rethrown here.
    bool MoveNext() {
        if (!mHandle || mHandle.done()) return false;
        mHandle.promise().current = YieldValue();
        mHandle.resume();
        if (mHandle.promise().error) {
            std::exception_ptr e = std::exchange(mHandle.promise().error, nullptr);
            std::rethrow_exception(e);
        }
        return !mHandle.done();
    }
    YieldValue& Current() { return mHandle.promise().current; }

    void Reset() {
        if (mHandle) {
            mHandle.destroy();
            mHandle = {};
        }
    }

    // Internal: ownership transfer through YieldValue.
    std::coroutine_handle<> Release() { return std::exchange(mHandle, {}); }
    static Routine Adopt(std::coroutine_handle<> h) {
        Routine r;
        r.mHandle = Handle::from_address(h.address());
        return r;
    }

private:
    explicit Routine(Handle h) : mHandle(h) {}
    Handle mHandle;
};

inline YieldValue::YieldValue(Routine&& routine) : mKind(Kind::Routine), mRoutine(routine.Release()) {
    if (!mRoutine) mKind = Kind::Nothing;
}
inline YieldValue::YieldValue(YieldValue&& o) noexcept
    : mKind(o.mKind), mInstr(o.mInstr), mSeconds(o.mSeconds), mOther(o.mOther), mRoutine(std::exchange(o.mRoutine, {})) {
    o.mKind = Kind::Nothing;
}
inline YieldValue& YieldValue::operator=(YieldValue&& o) noexcept {
    if (this != &o) {
        if (mRoutine) mRoutine.destroy();
        mKind = o.mKind;
        mInstr = o.mInstr;
        mSeconds = o.mSeconds;
        mOther = o.mOther;
        mRoutine = std::exchange(o.mRoutine, {});
        o.mKind = Kind::Nothing;
    }
    return *this;
}
inline YieldValue::~YieldValue() {
    if (mRoutine) mRoutine.destroy();
}
inline Routine YieldValue::TakeRoutine() {
    if (mKind != Kind::Routine) return Routine();
    mKind = Kind::Nothing;
    return Routine::Adopt(std::exchange(mRoutine, {}));
}

}  // namespace engine
