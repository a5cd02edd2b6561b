// Companion of the entry point for functions pushed outside the registration API: on the
// host's current state they go through the entry point like every game function; on any
// other state they stay plain native functions. Also the one way a native callback turns
// a caught exception into a script error.
#pragma once

#include <exception>
#include <lua.hpp>
#include <string_view>

namespace quillon {

class LuaRaw {
public:
    static void PushFunction(lua_State* L, std::string_view name, lua_CFunction fn);
    // PushFunction, then a registry reference to the pushed function (which is popped).
    static int CacheFunction(lua_State* L, std::string_view name, lua_CFunction fn);
    // Raises on `L`: name + " : exception " + line feed + the exception's text.
    [[noreturn]] static void Error(std::string_view name, lua_State* L, const std::exception& err);
    // Inside a catch handler: true when the exception in flight is the script runtime's own
    // error unwinding (a script error raised through C++ frames), which must pass on.
    static bool IsScriptError();
};

}  // namespace quillon
