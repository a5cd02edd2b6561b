/*
 * Ties one scene object to a script module by way of a self table kept in the Lua registry. Init
 * finds the module and has ToLua build that table, after which the Call methods pass the table to
 * the module's functions. OnDestroy runs the module's last function first and only then gives the
 * table up. Init therefore has to come before the other calls, since it sets both the module and
 * the reference they use.
 */
#include "script/runtime/LuaToVariables.h"

#include <lua.hpp>

#include "app/FWDebugUtil.h"
#include "engine/GameObject.h"
#include "engine/Type.h"
#include "script/library/LuaToUI.h"
#include "ui/LuaVariableExtensions.h"

namespace quillon {
namespace {

// The script frame class belongs to the UI framework; the binding knows it by name.
bool IsScriptFrame(const engine::Type& type) {
    const engine::Type* frame = engine::Type::Find("LuaCSFrame");
    return frame && type.IsAssignableTo(*frame);
}

}  // namespace

std::string LuaToVariables::ObjectName() const {
    const engine::GameObject* go = gameObject();
    return go ? go->name() : std::string();
}

void LuaToVariables::DescribeFields(engine::FieldList& fields) {
    Behaviour::DescribeFields(fields);
    fields.Field("m_addon", &LuaToVariables::m_addon).Field("m_vars", &LuaToVariables::m_vars);
}

void LuaToVariables::Init() {
    // An empty module name returns before the flag is set, so Init can still work once a name is
    // given. With a name, the flag is set before the lookup, so a failed lookup is logged once and
    // not tried again.
    if (m_addon.empty() || m_ref_IsInit) return;
    m_ref_IsInit = true;
    mLuaModule = LuaToAddonMgr::GetModule(LuaToAddonMgr::m_L, m_addon);
    if (!mLuaModule) {
        FWDebugUtil::LogError("failed init module [{0}] by [{1}]", m_addon, ObjectName());
        return;
    }
    ToLua();
}

void LuaToVariables::ToLua() {
    lua_State* L = LuaToAddonMgr::m_L;
    if (!L) return;
    LuaToAddonMgr::GuardStack guard = LuaToAddonMgr::MakeGuard();
    lua_newtable(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, LuaToAddonMgr::m_ref_gameObject);
    LuaToAddonMgr::PushObject(gameObject());
    // The table sits at -3 below its key and value. The keys are registry values rather than
    // strings, and rawset pops both, leaving the table on top for the next pair and finally for
    // luaL_ref, which pops it.
    lua_rawset(L, -3);
    lua_rawgeti(L, LUA_REGISTRYINDEX, LuaToAddonMgr::m_ref_Component);
    LuaToAddonMgr::PushObject(static_cast<engine::Object*>(this));
    lua_rawset(L, -3);
    m_ref_self = luaL_ref(L, LUA_REGISTRYINDEX);
    LuaVariableExtensions::ToLuaVarible(m_vars, m_ref_self);
}

void LuaToVariables::CallOnLoadFunction() {
    LuaToAddonMgr::CallModuleFunction(mLuaModule.get(), m_ref_self, LuaToAddonMgr::m_ref_OnLoad);
}

void LuaToVariables::CallOnDataFunction() {
    LuaToAddonMgr::CallModuleFunction(mLuaModule.get(), m_ref_self, LuaToAddonMgr::m_ref_OnData);
}

void LuaToVariables::CallOnEvent(std::string_view EventName, std::span<const VarObject> args) {
    if (!LuaToAddonMgr::CallCheck(mLuaModule.get(), LuaToAddonMgr::m_ref_OnEvent)) return;
    lua_State* L = LuaToAddonMgr::m_L;
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_ref_self);
    lua_pushlstring(L, EventName.data(), EventName.size());
    const int count = LuaToAddonMgr::ReadyCall(args);
    // The count covers self, the event name and the pushed arguments, so an event with three
    // arguments calls with 5 values and expects no results.
    LuaToAddonMgr::CallFunction(2 + count, 0);
}

void LuaToVariables::OnDestroy() {
    if (m_addon.empty()) return;
    // Read before the script's OnDestroy runs, so the log and the `ui` entry both use the name the
    // object had on entry.
    const std::string name = ObjectName();
    if (!mLuaModule) {
        FWDebugUtil::LogError("Failed OnDestroy module [{0}] by [{1}]", m_addon, name);
        return;
    }
    LuaToAddonMgr::CallModuleFunction(mLuaModule.get(), m_ref_self, LuaToAddonMgr::m_ref_OnDestroy);
    lua_State* L = LuaToAddonMgr::m_L;
    if (IsScriptFrame(GetType())) LuaToUI::Unref(L, name);
    // luaL_ref gives non-negative numbers for real values, so -2 means there is nothing to
    // release. Setting it back to -2 keeps a second pass from freeing a slot that Lua may have
    // handed out again.
    if (m_ref_self >= 0 && L) {
        luaL_unref(L, LUA_REGISTRYINDEX, m_ref_self);
        m_ref_self = -2;
    }
}

}  // namespace quillon
