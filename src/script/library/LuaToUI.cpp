#include "script/library/LuaToUI.h"

#include "script/runtime/LuaRgsHelper.h"

namespace quillon {

void LuaToUI::Register(lua_State* state) { LuaRgsHelper::RgsModule lib = LuaRgsHelper::RgsM("ui"); }

void LuaToUI::Unref(lua_State* L, std::string_view frameName) {
    if (!L || frameName.empty()) return;
    const int top = lua_gettop(L);
    lua_pushliteral(L, "ui");
    lua_rawget(L, LUA_GLOBALSINDEX);
    if (lua_istable(L, -1)) {
        lua_pushlstring(L, frameName.data(), frameName.size());
        lua_pushnil(L);
        lua_rawset(L, -3);
    }
    lua_settop(L, top);
}

}  // namespace quillon
