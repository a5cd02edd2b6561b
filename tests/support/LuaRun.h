// Runs Lua in a test: a chunk ("" on success, else the error text), an expression's value
// as text, and a count of the registry references that hold a value. Each leaves the stack
// as it was.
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

// The value of `expr` as text (tostring), or "error: <message>".
inline std::string EvalLua(lua_State* L, const std::string& expr) {
    const int top = lua_gettop(L);
    const std::string code = "return tostring(" + expr + ")";
    std::string out;
    if (luaL_loadbuffer(L, code.data(), code.size(), "=eval") != 0 || lua_pcall(L, 0, 1, 0) != 0) {
        const char* msg = lua_tostring(L, -1);
        out = std::string("error: ") + (msg ? msg : "(no message)");
    } else {
        out = lua_tostring(L, -1);
    }
    lua_settop(L, top);
    return out;
}

// Registry references that hold a value (freed ones hold the next free number).
inline int LiveReferences(lua_State* L) {
    int count = 0;
    lua_pushnil(L);
    while (lua_next(L, LUA_REGISTRYINDEX) != 0) {
        if (lua_type(L, -2) == LUA_TNUMBER && lua_type(L, -1) != LUA_TNUMBER) ++count;
        lua_pop(L, 1);
    }
    return count;
}

// J(...): "<count>:<values joined by |>", for tables of cases.
inline constexpr const char* kJoinFunction = R"(
    function J(...)
        local t = {}
        for i = 1, select('#', ...) do t[i] = tostring((select(i, ...))) end
        return select('#', ...) .. ':' .. table.concat(t, '|')
    end
)";

}  // namespace testsupport
