/*
 * Holds a registry reference from construction until one release. Explicit disposal and the
 * destructor share one routine, which frees the reference on the spot, passes it to the installed
 * hook or leaves it in the registry; whichever it was, the handle then pushes nil.
 */
#include "bridge/ScriptHandle.h"

#include <atomic>
#include <utility>

namespace bridge {
namespace {

std::atomic<ScriptHandle::DeferredRelease> gDeferredRelease{nullptr};

}  // namespace

ScriptHandle::ScriptHandle(std::shared_ptr<ScriptState> interpreter, int reference, lua_State* L)
    : _Reference(reference), _Interpreter(std::move(interpreter)) {
    _RefL = L ? L : (_Interpreter ? _Interpreter->L() : nullptr);
}

ScriptHandle::~ScriptHandle() { Dispose(false); }

void ScriptHandle::Dispose() { Dispose(true); }

void ScriptHandle::SetDeferredRelease(DeferredRelease release) {
    gDeferredRelease.store(release, std::memory_order_release);
}

void ScriptHandle::Dispose(bool disposing) {
    if (_Disposed) return;
    if (_Reference != 0 && _Interpreter) {
        lua_State* L = _Interpreter->L();
        DeferredRelease release = gDeferredRelease.load(std::memory_order_acquire);
        if (!L) {
            // The state is closed: its registry went with it.
        } else if (_Interpreter->IsOwnerThread() && (disposing || !release)) {
            luaL_unref(L, LUA_REGISTRYINDEX, _Reference);
        } else if (release) {
            // The hook takes the shared pointer by value, so the state object stays alive for it
            // although this handle drops its own share below.
            release(_Interpreter, _Reference);
        }
        _Reference = 0;
    }
    _Interpreter.reset();
    _Disposed = true;
}

void ScriptHandle::Push(lua_State* L) const {
    if (_Disposed || _Reference == 0) {
        lua_pushnil(L);
        return;
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, _Reference);
}

}  // namespace bridge
