#include "ui/LuaVariableExtensions.h"

#include <lua.hpp>
#include <string_view>

#include "script/runtime/LuaToAddonMgr.h"

namespace quillon {
namespace {

constexpr std::string_view kPublishedPrefix = "u_";

void PushWidget(const LuaVariable& v) {
    if (v.script == LuaVariable::kGameObject) {
        LuaToAddonMgr::PushObject(v.m_object.get());
        return;
    }
    // The text input, slider, label, toggle and lazy texture come with the widget classes.
    lua_pushnil(LuaToAddonMgr::m_L);
}

}  // namespace

void LuaVariableExtensions::ToLuaVarible(std::span<const LuaVariable> ref_vars, int ref_self) {
    lua_State* L = LuaToAddonMgr::m_L;
    if (!L || ref_self < 0) return;
    const int top = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref_self);
    if (lua_istable(L, -1)) {
        for (const LuaVariable& v : ref_vars) {
            if (!std::string_view(v.m_name).starts_with(kPublishedPrefix)) continue;
            lua_pushlstring(L, v.m_name.data(), v.m_name.size());
            PushWidget(v);
            lua_rawset(L, top + 1);
        }
    }
    lua_settop(L, top);
}

}  // namespace quillon
