/*
 * Reads and writes a script table through the Lua stack. MakeGuard pushes the table at m_index +
 * 1, and the other methods address it by that absolute index while keys and values come and go
 * above it. Values are turned into VarObject before the guard drops them from the stack.
 */
#include "script/runtime/LuaRgsTableX.h"

#include <stdexcept>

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
    // Without a state the reference is 0, which MakeGuard later reports as null data.
    if (!L) return 0;
    lua_newtable(L);
    return luaL_ref(L, LUA_REGISTRYINDEX);
}

}  // namespace

bool LuaRgsTableX::RawSet(int t) {
    lua_State* L = LuaToAddonMgr::m_L;
    if (lua_isnil(L, -2)) return false;
    if (lua_type(L, -2) == LUA_TNUMBER) {
        const lua_Number n = lua_tonumber(L, -2);
        // Only not-a-number differs from itself. On a refusal the key and value stay pushed, and
        // the caller's guard removes them.
        if (n != n) return false;
    }
    lua_rawset(L, t);
    return true;
}

LuaRgsTableX::LuaRgsTableX() : bridge::ScriptHandle(LuaToAddonMgr::mBaseState, NewTable(), MainState()) {}

LuaRgsTableX::LuaRgsTableX(int reference) : bridge::ScriptHandle(LuaToAddonMgr::mBaseState, reference, MainState()) {}

void LuaRgsTableX::Push() const { ScriptHandle::Push(LuaToAddonMgr::m_L); }

LuaRgsTableX::GuardL LuaRgsTableX::MakeGuard() const {
    lua_State* L = LuaToAddonMgr::m_L;
    if (Reference() <= 0 || !L) throw std::runtime_error("[LuaRgsTableX] null data");
    const int top = lua_gettop(L);
    Push();
    if (!lua_istable(L, -1)) {
        // No guard exists yet at this point, so the stack is put back by hand before the throw.
        lua_settop(L, top);
        throw std::runtime_error("[LuaRgsTableX] bad table type");
    }
    return GuardL(top);
}

int LuaRgsTableX::Count() const {
    GuardL guard = MakeGuard();
    lua_State* L = LuaToAddonMgr::m_L;
    const int t = guard.m_index + 1;
    int count = 0;
    lua_pushnil(L);
    while (lua_next(L, t) != 0) {
        ++count;
        // Drops the value but keeps the key, which lua_next needs to find the next pair: with the
        // table at 5, the key is at 6 and the value at 7, so the top goes back to 6.
        lua_settop(L, t + 1);
    }
    return count;
}

VarObject LuaRgsTableX::GetValue(const VarObject& key) const {
    VarObject value;
    TryGetValue(key, value);
    return value;
}

bool LuaRgsTableX::TryGetValue(const VarObject& key, VarObject& value) const {
    GuardL guard = MakeGuard();
    lua_State* L = LuaToAddonMgr::m_L;
    LuaRgsHelper::PutVarObject(key);
    lua_rawget(L, guard.m_index + 1);
    if (lua_isnil(L, -1)) {
        // A miss overwrites whatever the caller had in `value`.
        value = VarObject();
        return false;
    }
    value = LuaRgsHelper::GetVarObject(lua_gettop(L));
    return true;
}

void LuaRgsTableX::Set(const VarObject& key, const VarObject& value) {
    GuardL guard = MakeGuard();
    LuaRgsHelper::PutVarObject(key);
    LuaRgsHelper::PutVarObject(value);
    RawSet(guard.m_index + 1);
}

std::unique_ptr<std::unordered_map<VarObject, VarObject>> LuaRgsTableX::View() const {
    if (Reference() == 0) return nullptr;
    return std::make_unique<std::unordered_map<VarObject, VarObject>>(ToDictionary<VarObject, VarObject>());
}

}  // namespace quillon
