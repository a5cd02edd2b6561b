#include "script/runtime/LuaRgsTableX.h"

#include "script/runtime/LuaToAddonMgr.h"

namespace quillon {
namespace {

lua_State* MainState() {
    const auto& base = LuaToAddonMgr::mBaseState;
    lua_State* L = base ? base->L() : nullptr;
    return L ? L : LuaToAddonMgr::m_L;
}

int NewTable() {
    lua_State* L = LuaToAddonMgr::m_L;
    if (!L) return 0;
    lua_newtable(L);
    return luaL_ref(L, LUA_REGISTRYINDEX);
}

}  // namespace

LuaRgsTableX::LuaRgsTableX() : bridge::ScriptHandle(LuaToAddonMgr::mBaseState, NewTable(), MainState()) {}

LuaRgsTableX::LuaRgsTableX(int reference) : bridge::ScriptHandle(LuaToAddonMgr::mBaseState, reference, MainState()) {}

void LuaRgsTableX::Push() const { ScriptHandle::Push(LuaToAddonMgr::m_L); }

}  // namespace quillon
