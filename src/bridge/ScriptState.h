// One script state as the bridge hands it out: the Lua 5.1 state with the standard
// libraries and the bridge's own functions (`print` to the engine log, a native
// traceback), and the error handler every protected call of the game uses; its memory
// comes from an allocator of its own. Handles keep the object by shared pointer; once
// closed its state pointer reads null.
#pragma once

#include <atomic>
#include <lua.hpp>
#include <memory>
#include <string_view>
#include <thread>

#include "bridge/ScriptAllocator.h"

namespace bridge {

class ScriptState {
public:
    // A new state; throws LuaException when Lua cannot create one.
    static std::shared_ptr<ScriptState> Create();

    ScriptState(const ScriptState&) = delete;
    ScriptState& operator=(const ScriptState&) = delete;
    ~ScriptState();

    // The raw state; null once closed. Safe to read from any thread.
    lua_State* L() const { return mL.load(std::memory_order_acquire); }
    bool IsOpen() const { return L() != nullptr; }
    // True on the thread that created the state, the only one allowed to touch it.
    bool IsOwnerThread() const { return std::this_thread::get_id() == mOwner; }
    // Closes the state (its objects are collected); main thread only.
    void Close();

    // Pushes the error handler for protected calls onto `L` (the state or one of its
    // threads): the script function `traceback` once the scripts define one (the
    // bridge then keeps it), else the native traceback.
    void PushTraceback(lua_State* L);

    // Native error handler: the message followed by the script call stack. A message
    // that is not text is handed back unchanged.
    static int Traceback(lua_State* L);
    // `print`: the text forms of all arguments, joined by tabs, as one engine log line.
    static int Print(lua_State* L);
    // Pushes the line `print` makes of the arguments of the running function: their text
    // forms through the state's `tostring`, joined by tabs; raises as `print` does when
    // `tostring` gives something other than a text.
    static void PushPrintLine(lua_State* L);
    // Raises on `L` the script error for an exception caught in a bridge callback:
    // `name` + " : exception " + line feed + the exception's text. Does not return.
    static int RaiseCallbackError(lua_State* L, std::string_view name, std::string_view what);

private:
    ScriptState(lua_State* L, std::unique_ptr<ScriptAllocator> allocator);

    std::atomic<lua_State*> mL;
    std::thread::id mOwner;
    int mTracebackRef = LUA_NOREF;                // the scripts' `traceback`, once seen
    std::unique_ptr<ScriptAllocator> mAllocator;  // the state's memory; goes after it closes
};

}  // namespace bridge
