#include "script/runtime/LuaRaw.h"

#include <string>

#include "app/FWDebugUtil.h"
#include "script/runtime/LuaRgsHelper.h"
#include "script/runtime/LuaToAddonMgr.h"

namespace quillon {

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

}  // namespace quillon
