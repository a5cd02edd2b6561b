// One script state for the fuzz targets of the script functions: the host's current
// state, with the game functions under test reached through the entry point, as
// scripts reach them.
#pragma once

#include <lua.hpp>
#include <string_view>

#include "script/runtime/LuaRgsHelper.h"
#include "script/runtime/LuaToAddonMgr.h"

namespace fuzzscript {

inline lua_State* State() {
    static lua_State* const L = [] {
        lua_State* s = luaL_newstate();
        luaL_openlibs(s);
        quillon::LuaToAddonMgr::m_L = s;
        return s;
    }();
    return L;
}

// Sets the global `name` to the entry-point closure of `fn`.
inline void Define(const char* name, lua_CFunction fn) {
    lua_State* L = State();
    quillon::LuaRgsHelper::SafeCall::Push(name, fn);
    lua_setglobal(L, name);
}

// Calls the global `name` with the values the caller pushed after it, protected; the
// stack is emptied afterwards and garbage is collected now and then.
inline bool Call(int args, int results) {
    lua_State* L = State();
    const bool ok = lua_pcall(L, args, results, 0) == 0;
    static int calls = 0;
    if (++calls % 256 == 0) lua_gc(L, LUA_GCCOLLECT, 0);
    return ok;
}

inline void PushBytes(std::string_view bytes) { lua_pushlstring(State(), bytes.data(), bytes.size()); }

}  // namespace fuzzscript
