// A handle on a script value held by registry reference. The handle owns the
// reference: `Dispose` frees it at once (main thread); a handle that is simply
// dropped frees it through the deferred release the script host installs, because a
// handle may be dropped on a thread that must not touch the script runtime.
#pragma once

#include <lua.hpp>
#include <memory>

#include "bridge/ScriptState.h"

namespace bridge {

class ScriptHandle {
public:
    // Receives {state, reference} of a dropped handle; may run on any thread and must
    // not touch the script runtime.
    using DeferredRelease = void (*)(std::shared_ptr<ScriptState> state, int reference);

    // `reference` is a registry reference on `interpreter` (0 for none). `L` is the state
    // the handle calls on: the host's current state, defaulting to the interpreter's own.
    ScriptHandle(std::shared_ptr<ScriptState> interpreter, int reference, lua_State* L = nullptr);
    ScriptHandle(const ScriptHandle&) = delete;
    ScriptHandle& operator=(const ScriptHandle&) = delete;
    virtual ~ScriptHandle();

    // Frees the reference now; on another thread than the state's it counts as a drop.
    // A second call does nothing.
    void Dispose();
    bool IsDisposed() const { return _Disposed; }
    int Reference() const { return _Reference; }
    lua_State* RefL() const { return _RefL; }
    const std::shared_ptr<ScriptState>& Interpreter() const { return _Interpreter; }

    // Pushes the value onto `L` (a thread of the handle's state), nil once disposed.
    void Push(lua_State* L) const;

    // Installed once by the script host. Without one, a handle dropped on the state's own
    // thread frees its reference at once, and one dropped elsewhere leaves it to the state.
    static void SetDeferredRelease(DeferredRelease release);

protected:
    // `disposing` is true for an explicit disposal, false when the handle is dropped.
    void Dispose(bool disposing);

    bool _Disposed = false;
    int _Reference = 0;
    std::shared_ptr<ScriptState> _Interpreter;
    lua_State* _RefL = nullptr;
};

}  // namespace bridge
