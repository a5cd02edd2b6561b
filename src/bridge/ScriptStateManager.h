// The bridge's state manager: creates the main script state with the standard
// libraries, lua-cjson (`cjson`, `cjson.safe`), the LuaSocket core (`socket.core`),
// `print` to the engine log, the bridge's metamethods and metatables (among them the
// one for managed arrays) and the object registry. Scripts come in through one
// process-wide loader hook, used by `require` and by the file runner; `Start` runs
// "System.Global", then "System.Main", then the global `Main`. A watchdog, when one is
// set, ends scripts that run too long through the main state's count hook.
#pragma once

#include <cstdint>
#include <functional>
#include <lua.hpp>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "bridge/ScriptObjectRegistry.h"
#include "bridge/ScriptState.h"

namespace bridge {

class ScriptStateManager {
public:
    // Module name as the script gives it (to `require`, or the file runner's name) ->
    // the script's bytes, or nothing when there is no such script.
    using LoaderHook = std::function<std::optional<std::vector<uint8_t>>(std::string_view name)>;
    // Run by every frame step; the script host installs it.
    using FrameStep = void (*)();
    // Asked every few thousand instructions that the main state or one of its threads
    // runs: a text ends the running script with that text as its error.
    using Watchdog = const char* (*)();

    // Registry name of the metatable of managed arrays.
    static constexpr const char* kArrayMetatable = "System.Array";

    // Throws LuaException when the state cannot be set up.
    ScriptStateManager();
    ScriptStateManager(const ScriptStateManager&) = delete;
    ScriptStateManager& operator=(const ScriptStateManager&) = delete;
    // Closes the main state; its remaining handles are collected first.
    ~ScriptStateManager();

    // The main-state object: the raw state and the error handler of protected calls.
    const std::shared_ptr<ScriptState>& MainState() const { return mState; }
    lua_State* L() const { return mState->L(); }
    ScriptObjectRegistry& Registry() { return *mRegistry; }

    static void SetLoader(LoaderHook hook);
    // The loader hook's answer for `name`; nothing when no hook is installed.
    static std::optional<std::vector<uint8_t>> ReadFile(std::string_view name);

    // Runs "System.Global" and "System.Main" through the loader hook, then calls the
    // global `Main`. A missing script, a script error or a missing `Main` throws
    // LuaException; the stack is left as it was.
    void Start();
    // Runs the script `name` through the loader hook, with the error handler; throws
    // LuaException as `Start` does.
    void DoFile(std::string_view name);

    // The frame step, called every frame on the main thread.
    void Update();
    static void SetFrameStep(FrameStep step);
    // For states made afterwards; without one (the default) no hook is set.
    static void SetWatchdog(Watchdog watchdog);

    // The package loader in front of the standard ones: the loader hook's bytes for the
    // module name, compiled; a message for `require` when there are none.
    static int Loader(lua_State* L);

    // Opens lua-cjson on `L` as the modules "cjson" and "cjson.safe" (package.loaded).
    // Raises a script error when out of memory: run it protected.
    static void OpenJson(lua_State* L);
    // Puts the watchdog's count hook on `L`, a state this manager did not make, so that
    // its scripts end at the run's limit too; nothing while no watchdog is set.
    static void Watch(lua_State* L);

private:
    // Loads the script `name` onto the stack; throws LuaException when missing or bad.
    void LoadScript(lua_State* L, std::string_view name, int top);

    std::shared_ptr<ScriptState> mState;
    std::unique_ptr<ScriptObjectRegistry> mRegistry;
};

}  // namespace bridge
