// Runs a Lua chunk in a test: "" on success, else the error text; the stack is left as it was.
#pragma once

#include <lua.hpp>
#include <string>

namespace testsupport {

inline std::string RunLua(lua_State* L, const std::string& code) {
    const int top = lua_gettop(L);
    std::string error;
    if (luaL_loadbuffer(L, code.data(), code.size(), "=test") != 0 || lua_pcall(L, 0, 0, 0) != 0) {
        const char* msg = lua_tostring(L, -1);
        error = msg ? msg : "(no message)";
    }
    lua_settop(L, top);
    return error;
}

}  // namespace testsupport
