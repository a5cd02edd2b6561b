#include "script/runtime/LuaRaw.h"

#include <cxxabi.h>

#include <string>
#include <typeinfo>

#include "app/FWDebugUtil.h"
#include "script/runtime/LuaRgsHelper.h"
#include "script/runtime/LuaToAddonMgr.h"

namespace quillon {
namespace {

// What the C++ build of the script runtime throws to unwind a script error: learnt once by
// raising one in a state of its own, so that nothing depends on the runtime's internals.
int ProbeScriptError(lua_State* L) {
    auto* seen = static_cast<const std::type_info**>(lua_touserdata(L, 1));
    try {
        lua_pushliteral(L, "probe");
        return lua_error(L);
    } catch (...) {
        *seen = abi::__cxa_current_exception_type();
        throw;
    }
}

const std::type_info* ScriptErrorType() {
    static const std::type_info* const type = [] {
        const std::type_info* seen = nullptr;
        if (lua_State* L = luaL_newstate()) {
            lua_pushcfunction(L, ProbeScriptError);
            lua_pushlightuserdata(L, &seen);
            lua_pcall(L, 1, 0, 0);
            lua_close(L);
        }
        return seen;
    }();
    return type;
}

}  // namespace

void LuaRaw::PushFunction(lua_State* L, std::string_view name, lua_CFunction fn) {
    if (L == LuaToAddonMgr::m_L) {
        LuaRgsHelper::SafeCall::Push(name, fn);
    } else {
        lua_pushcfunction(L, fn);
    }
}

int LuaRaw::CacheFunction(lua_State* L, std::string_view name, lua_CFunction fn) {
    PushFunction(L, name, fn);
    return luaL_ref(L, LUA_REGISTRYINDEX);
}

void LuaRaw::Error(std::string_view name, lua_State* L, const std::exception& err) {
    const std::string text = FWDebugUtil::ExceptionText(err);
    lua_pushlstring(L, name.data(), name.size());
    lua_pushliteral(L, " : exception \n");
    lua_pushlstring(L, text.data(), text.size());
    lua_concat(L, 3);
    lua_error(L);
    std::terminate();  // lua_error does not return
}

bool LuaRaw::IsScriptError() {
    const std::type_info* current = abi::__cxa_current_exception_type();
    const std::type_info* script = ScriptErrorType();
    return current && script && *current == *script;
}

}  // namespace quillon
